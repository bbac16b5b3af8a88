#!/usr/bin/python3
"""The pivot report's layout as other programs read it: tools/pivotmake makes reports of a small
source and openpyxl reads captions, header rows and columns, indents, bold subtotal rows,
header and total fills and subtotal-column fills; with each grand-total flag off, the cells and
the items agree with the layout other programs write; LibreOffice, laying the reports out again
from their definitions (one run), shows the same.

usage: pivot_layout.py PIVOTMAKE"""
import os
import re
import subprocess
import sys
import tempfile
import warnings

SOURCE = [["Region", "Product", "Quarter", "Amount"],
          ["North", "Pens", "Q1", "10"], ["North", "Ink", "Q2", "5"],
          ["South", "Pens", "Q1", "-4"], ["North", "Pens", "Q2", "2"],
          ["South", "Ink", "Q1", "1"]]
HEAD, SUB = "00B9E6FD", "00C0C0C0"

# (arguments, [(cell, value, bold, fill, indent)]); None: not checked.
CASES = [
    ([], [("A1", "Pivot table", None, HEAD, None)]),
    (["--rows", "Region,Product", "--data", "Amount:Sum"],
     [("B1", "Values", True, HEAD, 0), ("A2", "Row Labels", True, HEAD, 0),
      ("B2", "Sum of Amount", True, HEAD, 0), ("A3", "North", True, None, 0),
      ("B3", 17, True, None, None), ("A4", "Ink", False, None, 3), ("B4", 5, False, None, None),
      ("A5", "Pens", False, None, 3), ("A6", "South", True, None, 0),
      ("A9", "Grand Total", True, HEAD, None), ("B9", 14, True, HEAD, None)]),
    (["--rows", "Region", "--cols", "Quarter,Product", "--data", "Amount:Sum"],
     [("A1", "Sum of Amount", True, HEAD, None), ("B1", "Column Labels", True, HEAD, None),
      ("B2", "Q1", True, HEAD, None), ("B3", "Ink", True, HEAD, None),
      ("C3", "Pens", True, HEAD, None), ("D2", "Q1 Total", True, SUB, None),
      ("D4", 10, False, SUB, None), ("D5", -3, False, SUB, None), ("E2", "Q2", True, HEAD, None),
      ("G2", "Q2 Total", True, SUB, None), ("H2", "Grand Total", True, HEAD, None),
      ("H4", 17, False, None, None), ("A6", "Grand Total", True, HEAD, None),
      ("H6", 14, True, HEAD, None)]),
    # South has no Q2 rows: no item row for it.
    (["--rows", "Region,Quarter", "--data", "Amount:Sum"],
     [("A6", "South", True, None, 0), ("A7", "Q1", False, None, 3), ("B7", -3, False, None, None),
      ("A8", "Grand Total", True, HEAD, None), ("B8", 14, True, HEAD, None)]),
    # One field twice: each data field with its own function and caption.
    (["--rows", "Region", "--data", "Amount:Max,Amount:Average"],
     [("B2", "Max of Amount", True, HEAD, None), ("C2", "Average of Amount", True, HEAD, None),
      ("B3", 10, False, None, None), ("C3", 17 / 3, False, None, None),
      ("B4", 1, False, None, None), ("C4", -1.5, False, None, None),
      ("B5", 10, True, HEAD, None), ("C5", 2.8, True, HEAD, None)]),
    (["--rows", "Region", "--cols", "Quarter", "--data", "Amount:Sum,Amount:Count"],
     [("B3", "Sum of Amount", True, HEAD, None), ("C3", "Count of Amount", True, HEAD, None),
      ("B4", 10, False, None, None), ("C4", 1, False, None, None),
      ("F6", 14, True, HEAD, None), ("G6", 5, True, HEAD, None)]),
    (["--rows", "Region", "--data", "Amount:Average,Quarter", "--no-row-grand"],
     [("B2", "Average of Amount", True, HEAD, None), ("C2", "Count of Quarter", True, HEAD, None),
      ("B4", -1.5, False, None, None), ("C4", 2, False, None, None), ("A5", None, None, None,
                                                                      None)]),
    # Without column items the column flag has nothing to leave out: the grand row stays.
    (["--rows", "Region", "--data", "Amount:Sum", "--no-col-grand"],
     [("A5", "Grand Total", True, HEAD, None), ("B5", 14, True, HEAD, None),
      ("C2", None, None, None, None)]),
]

# Each grand-total flag off, laid out as other programs' files have it: rowGrandTotals gives the
# grand-total row below the report (the row items end in a grand item), colGrandTotals the
# grand-total column at its right (the column items end in one). (arguments, cells of the report
# row by row, row items' types, column items' types; "grand" for a grand item, "" otherwise.)
BASE = ["--rows", "Region", "--cols", "Quarter", "--data", "Amount:Sum"]
GRAND_CASES = [
    (BASE,
     [["Sum of Amount", "Column Labels", None, None], ["Row Labels", "Q1", "Q2", "Grand Total"],
      ["North", 10, 7, 17], ["South", -3, None, -3], ["Grand Total", 7, 7, 14]],
     ["", "", "grand"], ["", "", "grand"]),
    (BASE + ["--no-col-grand"],
     [["Sum of Amount", "Column Labels", None], ["Row Labels", "Q1", "Q2"], ["North", 10, 7],
      ["South", -3, None], ["Grand Total", 7, 7]],
     ["", "", "grand"], ["", ""]),
    (BASE + ["--no-row-grand"],
     [["Sum of Amount", "Column Labels", None, None], ["Row Labels", "Q1", "Q2", "Grand Total"],
      ["North", 10, 7, 17], ["South", -3, None, -3]],
     ["", ""], ["", "", "grand"]),
    (BASE + ["--no-row-grand", "--no-col-grand"],
     [["Sum of Amount", "Column Labels", None], ["Row Labels", "Q1", "Q2"], ["North", 10, 7],
      ["South", -3, None]],
     ["", ""], ["", ""]),
]


def definition_faults(path, args):
    """The pivot table part as other programs lay the report out from it: every pivot field
    lists only items with data (showAll="0") and the location's firstDataRow is the offset of
    the first value row (the header rows: 2 without column fields, else one per column field
    and one more, and one for the data captions with several data fields)."""
    import re
    import zipfile
    import xml.etree.ElementTree as ET
    ns = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
    with zipfile.ZipFile(path) as z:
        names = [n for n in z.namelist() if re.match(r"xl/pivotTables/pivotTable\d+\.xml$", n)]
        if len(names) != 1:
            return ["%d pivot table parts" % len(names)]
        root = ET.fromstring(z.read(names[0]))
    faults = []
    for i, f in enumerate(root.iter(ns + "pivotField")):
        if f.get("showAll") != "0":
            faults.append("pivotField %d showAll=%r" % (i, f.get("showAll")))
    if "--rows" not in args and "--cols" not in args:
        return faults
    cols = args[args.index("--cols") + 1].split(",") if "--cols" in args else []
    data = args[args.index("--data") + 1].split(",") if "--data" in args else []
    want = 2 if not cols else len(cols) + 1 + (1 if len(data) > 1 else 0)
    got = root.find(ns + "location").get("firstDataRow")
    if got != str(want):
        faults.append("firstDataRow %r, want %d" % (got, want))
    return faults


def report_cells(ws):
    """The report's cells row by row, as far as it reaches."""
    return [[c.value for c in row] for row in ws.iter_rows(min_row=1, max_row=ws.max_row,
                                                           max_col=ws.max_column)]


def item_types(path):
    """The types of the row items and of the column items of the report's definition."""
    import re
    import zipfile
    import xml.etree.ElementTree as ET
    ns = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
    with zipfile.ZipFile(path) as z:
        name = [n for n in z.namelist() if re.match(r"xl/pivotTables/pivotTable\d+\.xml$", n)][0]
        root = ET.fromstring(z.read(name))

    def types(tag):
        items = root.find(ns + tag)
        return [] if items is None else [i.get("t", "") for i in items.findall(ns + "i")]
    return types("rowItems"), types("colItems")


def grand_reports(tmp, pivotmake, src):
    """Each grand-total flag off: the items and the cells agree with each other and with the
    layout other programs write. Returns the faults and the reports for LibreOffice."""
    import openpyxl
    faults, files = 0, []
    for n, (args, cells, rows, cols) in enumerate(GRAND_CASES):
        out = os.path.join(tmp, "g%d.xlsx" % n)
        r = subprocess.run([pivotmake, src, out] + args, capture_output=True, timeout=60)
        if r.returncode != 0:
            print("FAIL", args, r.stderr.decode()[:200])
            faults += 1
            continue
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            got = report_cells(openpyxl.load_workbook(out)["Report"])
        if got != cells:
            print("FAIL", args, "cells", got, "want", cells)
            faults += 1
        if item_types(out) != (rows, cols):
            print("FAIL", args, "items", item_types(out), "want", (rows, cols))
            faults += 1
        files.append((args, out, cells))
    return faults, files


def libreoffice_reports(tmp, files):
    """The Report sheet of each file as LibreOffice lays it out again from its definition (CSV
    rows), all in one run; a file it did not convert gives None. None when it is missing."""
    import csv
    import glob
    import shutil
    if not shutil.which("soffice"):
        return None
    out = os.path.join(tmp, "lo")
    subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + tmp + "/profile",
                    "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,"
                    "false,false,false,-1", "--outdir", out] + files,
                   capture_output=True, timeout=300)
    reports = {}
    for f in files:
        name = os.path.splitext(os.path.basename(f))[0]
        found = glob.glob(os.path.join(out, name + "-Report.csv"))
        reports[f] = None
        if found:
            with open(found[0], newline="") as fh:
                reports[f] = list(csv.reader(fh))
    return reports


def libreoffice_grand_faults(files, reports):
    """LibreOffice lays each report with a grand-total flag off out again from its items and
    flags: the same grand-total rows and columns, the same values."""
    faults = 0
    for args, path, cells in files:
        if reports[path] is None:
            print("FAIL LibreOffice did not convert", args)
            faults += 1
            continue
        shown = [[float(v) if re.fullmatch(r"-?\d+(\.\d+)?", v) else (v or None) for v in row]
                 for row in reports[path]]
        want = [[float(v) if isinstance(v, (int, float)) else v for v in row] for row in cells]
        # LibreOffice writes its own captions: the field names where the report names its row
        # and column labels, "Total Result" for "Grand Total".
        shown = [["Grand Total" if v == "Total Result" else v for v in row] for row in shown]
        for r, c in ((0, 1), (1, 0)):
            if r < len(shown) and c < len(shown[r]) and r < len(want) and c < len(want[r]):
                shown[r][c] = want[r][c]
        if shown != want:
            print("FAIL LibreOffice lays", args, "out as", shown, "want", want)
            faults += 1
    return faults


def libreoffice_faults(files, reports):
    """LibreOffice lays the reports with row fields only out again from their definitions:
    every item row it shows has a value, as ours (no rows for items without data)."""
    faults = 0
    for f in files:
        if reports[f] is None:
            print("FAIL LibreOffice did not convert", f)
            faults += 1
            continue
        for row in reports[f][1:]:
            if any(row[:-1]) and not row[-1]:
                print("FAIL LibreOffice shows an item row without a value in", f, row)
                faults += 1
    return faults


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    import openpyxl
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src.tsv")
        with open(src, "w") as f:
            f.write("".join("\t".join(r) + "\n" for r in SOURCE))
        for n, (args, want) in enumerate(CASES):
            out = os.path.join(tmp, "r%d.xlsx" % n)
            r = subprocess.run([sys.argv[1], src, out] + args, capture_output=True, timeout=60)
            if r.returncode != 0:
                failed += 1
                print("FAIL", args, r.stderr.decode()[:200])
                continue
            with warnings.catch_warnings():
                warnings.simplefilter("ignore")
                ws = openpyxl.load_workbook(out)["Report"]
            faults = definition_faults(out, args)
            for fault in faults:
                failed += 1
                print("FAIL", args, fault)
            for ref, value, bold, fill, indent in want:
                c = ws[ref]
                got = (c.value, bool(c.font.b),
                       c.fill.fgColor.rgb if c.fill.fill_type == "solid" else None,
                       c.alignment.indent)
                exp = (value, bold, fill, indent)
                if any(e is not None and e != g for e, g in zip(exp[1:], got[1:])) or \
                        exp[0] != got[0]:
                    failed += 1
                    print("FAIL", args, ref, "got", got, "want", exp)
        grand_failed, grand = grand_reports(tmp, sys.argv[1], src)
        failed += grand_failed
        rows_only = [os.path.join(tmp, "r%d.xlsx" % n) for n, (args, _) in enumerate(CASES)
                     if "--rows" in args and "--cols" not in args and "--data" in args]
        reports = libreoffice_reports(tmp, rows_only + [f for _, f, _ in grand])
        if reports is None:
            print("LibreOffice missing: its layout of the reports" +
                  (" is not judged: FAIL under CI" if os.environ.get("CI") else " is not judged (skipped)"))
            failed += 1 if os.environ.get("CI") else 0
        else:
            failed += libreoffice_faults(rows_only, reports)
            failed += libreoffice_grand_faults(grand, reports)
    print("%d layout cases, %d faults" % (len(CASES), failed))
    return 1 if failed else 77 if reports is None else 0


if __name__ == "__main__":
    sys.exit(main())
