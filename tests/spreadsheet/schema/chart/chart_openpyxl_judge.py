#!/usr/bin/python3
"""Judges written chart parts by openpyxl: ChartSpace.from_tree of each part written back by
xlsxschema gives the same chart groups (kinds in order), the same axes (kinds and ids in order)
and, per group, the same series with the same c:f of values, categories, x and y values, bubble
sizes and names, the same data labels, trendlines and error bars as the input.

    chart_openpyxl_judge.py XLSXSCHEMA CORPUS_DIR [--every N]
    chart_openpyxl_judge.py --parts IN.xml OUT.xml ...   (pairs already written)

Parts openpyxl itself does not load are counted apart. Fails when a pair differs or a loadable
input's output does not load. Skips (exit 77 with a message) when the corpus is missing, unless
CI is set.
"""
import os
import subprocess
import sys
import tempfile
import warnings

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import xmlcanon  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chart_corpus_roundtrip  # noqa: E402

from openpyxl.chart.chartspace import ChartSpace  # noqa: E402
from openpyxl.xml.functions import fromstring  # noqa: E402

warnings.simplefilter("ignore")


def ref(source, *names):
    """The c:f of the first of the named references a data source holds."""
    if source is None:
        return None
    for n in names:
        r = getattr(source, n, None)
        if r is not None:
            return r.f
    return None


def labels(d):
    """What a data-labels element shows: its own labels, position, flags, format, separator."""
    if d is None:
        return None
    fmt = getattr(d, "numFmt", None)
    fmt = getattr(fmt, "formatCode", fmt)
    return (len(d.dLbl or []), [(x.idx, getattr(x, "showVal", None)) for x in d.dLbl or []],
            getattr(d, "delete", None), d.dLblPos,
            d.showVal, d.showCatName, d.showSerName, d.showPercent, d.showLegendKey,
            d.showLeaderLines, fmt, d.separator)


def decorations(s):
    """A series' labels, trendline and error bars as openpyxl reads them."""
    t = getattr(s, "trendline", None)
    trend = None if t is None else (t.name, t.trendlineType, t.order, t.period, t.forward,
                                     t.backward, t.intercept, t.dispRSqr, t.dispEq)
    e = getattr(s, "errBars", None)
    err = None if e is None else (e.errDir, e.errBarType, e.errValType, e.noEndCap, e.val,
                                  ref(e.plus, "numRef"), ref(e.minus, "numRef"))
    return labels(getattr(s, "dLbls", None)), trend, err, len(getattr(s, "dPt", None) or [])


def summary(data):
    space = ChartSpace.from_tree(fromstring(data))
    plot = space.chart.plotArea
    groups = []
    for chart in plot._charts:
        series = []
        for s in chart.ser:
            tx = ref(s.tx, "strRef")
            cat = ref(getattr(s, "cat", None), "numRef", "strRef", "multiLvlStrRef")
            val = ref(getattr(s, "val", None), "numRef")
            x = ref(getattr(s, "xVal", None), "numRef", "strRef", "multiLvlStrRef")
            y = ref(getattr(s, "yVal", None), "numRef")
            size = ref(getattr(s, "bubbleSize", None), "numRef")
            series.append((s.idx, s.order, tx, cat, val, x, y, size, decorations(s)))
        groups.append((chart.tagname, series, labels(getattr(chart, "dLbls", None))))
    axes = [(a.tagname, a.axId) for a in plot._axes]
    return groups, axes


def judge(pairs):
    equal, skipped, bad = 0, 0, []
    for src, out in pairs:
        with open(src, "rb") as h:
            a = h.read()
        try:
            want = summary(a)
        except Exception:  # openpyxl does not load the input itself
            skipped += 1
            continue
        try:
            with open(out, "rb") as h:
                got = summary(h.read())
        except Exception as e:
            bad.append((src, f"output does not load: {e}"))
            continue
        if got != want:
            bad.append((src, f"{want} against {got}"))
        else:
            equal += 1
    return equal, skipped, bad


def main(argv):
    if argv[1] == "--parts":
        pairs = list(zip(argv[2::2], argv[3::2]))
        equal, skipped, bad = judge(pairs)
    else:
        tool, corpus = argv[1], argv[2]
        every = int(argv[argv.index("--every") + 1]) if "--every" in argv else 1
        files, status = xmlcanon.corpus_packages(corpus)
        if status is not None:
            return status
        with tempfile.TemporaryDirectory() as tmp:
            pairs = []
            for _, _, data in chart_corpus_roundtrip.chart_parts(files)[::every]:
                src = os.path.join(tmp, f"{len(pairs)}.xml")
                with open(src, "wb") as h:
                    h.write(data)
                pairs.append((src, src + ".out"))
            with open(os.path.join(tmp, "list"), "w") as h:
                h.writelines(f"{a}\t{b}\n" for a, b in pairs)
            subprocess.run([tool, "--batch", os.path.join(tmp, "list")], capture_output=True,
                           timeout=500, check=True)
            equal, skipped, bad = judge(pairs)
    for src, why in bad:
        print(f"DIFF {src}: {why}")
    print(f"openpyxl: {equal} equal, {len(bad)} differ, {skipped} inputs openpyxl does not load")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
