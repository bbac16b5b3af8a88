#!/usr/bin/python3
"""Reads every chart part of the corpus (xl/charts/chartN.xml) through xlsxschema and compares
what it writes back with the input under xmlcanon.py (markup-compatibility content kept). The
elements that the chart unit does not hold yet (data labels, markers, data points, trendlines,
error bars, up/down bars, 3-D view, walls and floor, data table, colour mapping, print settings,
protection, external data, pivot source and formats, picture options, band formats, custom
split) are removed from both sides first.

    chart_corpus_roundtrip.py XLSXSCHEMA CORPUS_DIR [--every N]

Fails when a part crashes the tool, a part listed as differing comes back equal (the list is to
shrink), or the share of equal parts among those not listed falls below the floor. Skips (exit 0
with a message) when the corpus is missing, unless CI is set.
"""
import os
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import xmlcanon  # noqa: E402

C = "http://schemas.openxmlformats.org/drawingml/2006/chart"
LATER = {"dLbls", "dLbl", "marker", "dPt", "trendline", "errBars", "upDownBars", "view3D",
         "floor", "sideWall", "backWall", "dTable", "clrMapOvr", "printSettings", "protection",
         "externalData", "pivotSource", "pivotFmts", "pictureOptions", "bandFmts", "custSplit"}
FLOOR = 0.98  # "--floor F" for another set (fixtures: 1)
# Parts that differ, with the reason (package, part).
KNOWN = {
    # The part holds c:extLst before c:showDLblsOverMax, against the schema's order; written
    # back in the schema's order.
    ("c-Other__PivotTableReferenceFiles__ChartsheetAndPivotTable.xlsx", "xl/charts/chart1.xml"),
    # The openpyxl fixture holds c:ofPieType after the pie group's children, against the
    # schema's order; written back in the schema's order.
    ("kind-ofpie.xlsx", "xl/charts/chart1.xml"),
}


def strip(path, out):
    """The part without the later elements (by local name in the chart namespace)."""
    for prefix, uri in {(p, u) for _, (p, u) in ET.iterparse(path, events=("start-ns",))}:
        ET.register_namespace(prefix, uri)
    tree = ET.parse(path)
    for parent in tree.iter():
        for child in list(parent):
            if child.tag.startswith("{%s}" % C) and child.tag.split("}")[1] in LATER:
                parent.remove(child)
    tree.write(out, xml_declaration=True, encoding="UTF-8")


def chart_parts(files):
    """(package name, part name, bytes) of every chart part of the packages, in order."""
    parts = []
    for f in files:
        try:
            z = zipfile.ZipFile(f)
        except zipfile.BadZipFile:
            continue
        for name in sorted(z.namelist()):
            if name.startswith("xl/charts/chart") and name.endswith(".xml"):
                parts.append((os.path.basename(f), name, z.read(name)))
    return parts


def main(argv):
    tool, corpus = argv[1], argv[2]
    every = int(argv[argv.index("--every") + 1]) if "--every" in argv else 1
    floor = float(argv[argv.index("--floor") + 1]) if "--floor" in argv else FLOOR
    files, status = xmlcanon.corpus_packages(corpus)
    if status is not None:
        return status
    with tempfile.TemporaryDirectory() as tmp:
        jobs = chart_parts(files)[::every]
        lines = []
        for i, (_, _, data) in enumerate(jobs):
            src = os.path.join(tmp, f"{i}.xml")
            with open(src, "wb") as h:
                h.write(data)
            lines.append(f"{src}\t{src}.out\n")
        with open(os.path.join(tmp, "list"), "w") as h:
            h.writelines(lines)
        run = subprocess.run([tool, "--batch", os.path.join(tmp, "list")], capture_output=True,
                             text=True, timeout=500)
        if run.returncode != 0:
            print(f"xlsxschema failed ({run.returncode}): {run.stderr[-500:]}")
            return 1
        results = run.stdout.splitlines()
        equal, failed, newly = 0, [], []
        for i, (pkg, name, _) in enumerate(jobs):
            res = results[i] if i < len(results) else "crash"
            src = os.path.join(tmp, f"{i}.xml")
            if not res.startswith("ok"):
                failed.append((pkg, name, res))
                continue
            strip(src, src + ".a")
            try:
                strip(src + ".out", src + ".b")
                d = xmlcanon.compare(src + ".a", src + ".b", keep_mc=True)
            except ET.ParseError as e:
                d = f"error: the part written is not XML: {e}"
            if d is None:
                equal += 1
                if (pkg, name) in KNOWN:
                    newly.append((pkg, name))
            elif (pkg, name) not in KNOWN:
                failed.append((pkg, name, d))
        for pkg, name, why in failed:
            print(f"DIFF {pkg} {name}: {why}")
        for pkg, name in newly:
            print(f"NOW EQUAL (take it off the list) {pkg} {name}")
        listed = sum(1 for pkg, name, _ in jobs if (pkg, name) in KNOWN)
        share = equal / len(jobs) if jobs else 1.0
        print(f"chart parts equal: {equal}/{len(jobs)} ({share:.1%}), {listed} listed")
        # The floor holds for the parts not listed.
        share = equal / (len(jobs) - listed) if len(jobs) > listed else 1.0
        return 0 if share >= floor and not newly and not [f for f in failed if f[2] == "crash"
                                                            or f[2].startswith("error")] \
            else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
