#!/usr/bin/python3
"""Reads every chart part of the corpus (xl/charts/chartN.xml) through xlsxschema and compares
what it writes back with the input under xmlcanon.py (markup-compatibility content kept),
nothing removed. With "--parts theme" the same for every theme part (xl/theme/themeN.xml, read
as the theme style sheet).

    chart_corpus_roundtrip.py XLSXSCHEMA CORPUS_DIR [--every N] [--parts theme]

Fails when a part crashes the tool, a part listed as differing comes back equal (the list is to
shrink), or the share of equal parts among those not listed falls below the floor. Skips (exit 77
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

FLOOR = {"chart": 1.0, "theme": 1.0}  # today's shares; "--floor F" for another set
PARTS = {"chart": "xl/charts/chart", "theme": "xl/theme/theme"}
# Parts that differ, with the reason (package, part).
KNOWN = {
    # The part holds c:extLst before c:showDLblsOverMax, against the schema's order; written
    # back in the schema's order.
    ("c-Other__PivotTableReferenceFiles__ChartsheetAndPivotTable.xlsx", "xl/charts/chart1.xml"),
    # The openpyxl fixture holds c:ofPieType after the pie group's children, against the
    # schema's order; written back in the schema's order.
    ("kind-ofpie.xlsx", "xl/charts/chart1.xml"),
    ("ofpie-custom-split.xlsx", "xl/charts/chart1.xml"),
    # A strict part writes the gradient stops' positions as percentages ("0%"); the DrawingML
    # unit writes them back as numbers of 1000ths of a percent ("0").
    ("c-TryToLoad__LO__xlsx__universal-content-strict.xlsx", "xl/theme/theme1.xml"),
}


def chart_parts(files, prefix=PARTS["chart"]):
    """(package name, part name, bytes) of every chart (or other) part of the packages."""
    parts = []
    for f in files:
        try:
            z = zipfile.ZipFile(f)
        except zipfile.BadZipFile:
            continue
        for name in sorted(z.namelist()):
            if name.startswith(prefix) and name.endswith(".xml"):
                parts.append((os.path.basename(f), name, z.read(name)))
    return parts


def main(argv):
    tool, corpus = argv[1], argv[2]
    every = int(argv[argv.index("--every") + 1]) if "--every" in argv else 1
    kind = argv[argv.index("--parts") + 1] if "--parts" in argv else "chart"
    floor = float(argv[argv.index("--floor") + 1]) if "--floor" in argv else FLOOR[kind]
    files, status = xmlcanon.corpus_packages(corpus)
    if status is not None:
        return status
    with tempfile.TemporaryDirectory() as tmp:
        jobs = chart_parts(files, PARTS[kind])[::every]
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
            try:
                d = xmlcanon.compare(src, src + ".out", keep_mc=True)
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
        print(f"{kind} parts equal: {equal}/{len(jobs)} ({share:.1%}), {listed} listed")
        # The floor holds for the parts not listed.
        share = equal / (len(jobs) - listed) if len(jobs) > listed else 1.0
        return 0 if share >= floor and not newly and not [f for f in failed if f[2] == "crash"
                                                            or f[2].startswith("error")] \
            else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
