#!/usr/bin/python3
"""The judge of bench_chartbuild's parts: chart_compare.py NAME OURS PEER.

Each chart part is read by lxml into what the chart shows, with the schema's defaults for what
a writer leaves out: every chart group (kind, bar direction, grouping), every series (index,
order, the references of its name, categories and values, quotes and "$" dropped, as writers
spell the same reference either way), every axis (kind, orientation, whether deleted, the kind
of the axis it crosses; the ids themselves are each writer's own numbers), the legend's
position, whether a title shows and whether only visible cells are plotted. Caches of cell
values, print settings, language, layouts and shape properties are left out: a writer adds them
or not without changing the chart. Prints the items compared; exits 1 when they differ."""
import sys

from lxml import etree

C = "{http://schemas.openxmlformats.org/drawingml/2006/chart}"


def val(element, tag, default=None):
    e = element.find(C + tag)
    if e is None:
        return default
    return e.get("val", "1")  # a Boolean element without val is true


def boolean(text):
    return text in ("1", "true")


def ref(element, path):
    text = element.findtext("/".join(C + p for p in path.split("/")))
    return text.replace("'", "").replace("$", "") if text else None


def describe(path):
    root = etree.parse(path).getroot()
    chart = root.find(C + "chart")
    plot = chart.find(C + "plotArea")
    items = []
    kinds = {}
    for axis in plot:
        name = etree.QName(axis).localname
        if name in ("catAx", "valAx", "dateAx", "serAx"):
            kinds[val(axis, "axId")] = name
    for group in plot:
        name = etree.QName(group).localname
        if name.endswith("Chart"):
            items.append(("chart", name, val(group, "barDir"),
                          val(group, "grouping", "clustered") if name == "barChart" else None))
            for s in group.findall(C + "ser"):
                cat = ref(s, "cat/numRef/f") or ref(s, "cat/strRef/f")
                items.append(("series", int(val(s, "idx")), int(val(s, "order")),
                              ref(s, "tx/strRef/f"), cat, ref(s, "val/numRef/f")))
            items.append(("axes of the group",
                          sorted(kinds.get(a.get("val")) for a in group.findall(C + "axId"))))
        elif name in kinds.values():
            scaling = group.find(C + "scaling")
            items.append(("axis", name,
                          val(scaling, "orientation", "minMax") if scaling is not None else "minMax",
                          boolean(val(group, "delete", "0")), kinds.get(val(group, "crossAx"))))
    legend = chart.find(C + "legend")
    items.append(("legend", val(legend, "legendPos", "r") if legend is not None else None))
    items.append(("title", chart.find(C + "title") is not None and
                  not boolean(val(chart, "autoTitleDeleted", "0"))))
    items.append(("plot visible cells only", boolean(val(chart, "plotVisOnly", "1"))))
    return items


def main():
    name, ours, peer = sys.argv[1:4]
    a, b = describe(ours), describe(peer)
    differ = [(x, y) for x, y in zip(a, b) if x != y] + [(x, None) for x in a[len(b):]] + \
        [(None, y) for y in b[len(a):]]
    print("%s: %d items compared (chart groups, series with their references, axes, legend, "
          "title, visible cells), %d differ" % (name, max(len(a), len(b)), len(differ)))
    for x, y in differ[:10]:
        print("  ours %s\n  peer %s" % (x, y))
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()
