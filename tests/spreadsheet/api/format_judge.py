#!/usr/bin/python3
"""Judges workbooks the formatting tests wrote, with openpyxl, xmllint and LibreOffice.

usage: format_judge.py DIR

DIR holds shown.xlsx (the formatted sheet), alike.xlsx (10,000 cells formatted alike),
column.xlsx (a column font) and columns.xlsx (then bold over the whole sheet). Prints one line per fault and
exits 1 when there is one; exits 77 when openpyxl is missing."""
import csv
import io
import os
import shutil
import subprocess
import sys
import tempfile
import warnings
import zipfile

try:
    import openpyxl
except ImportError:
    sys.exit(77)

faults = []


def check(cond, what):
    if not cond:
        faults.append(what)


def shown(path, tmp):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        wb = openpyxl.load_workbook(path)
    ws = wb.active
    b2 = ws["B2"].font
    check(b2.b and b2.name == "Arial" and b2.sz == 14, "B2 font %s %s %s" % (b2.b, b2.name, b2.sz))
    check(b2.color is not None and b2.color.rgb.endswith("FF0000"), "B2 colour %s" % b2.color)
    c3 = ws["C3"].fill
    check(c3.fill_type == "solid" and c3.fgColor.rgb.endswith("FFFF00"), "C3 fill %s" % c3)
    expect = {(2, 5): "TL", (3, 5): "T", (4, 5): "TR", (2, 6): "L", (3, 6): "", (4, 6): "R",
              (2, 7): "LB", (3, 7): "B", (4, 7): "RB"}
    for (col, row), sides in expect.items():
        b = ws.cell(row=row, column=col).border
        got = "".join(k for k, s in (("T", b.top), ("L", b.left), ("R", b.right), ("B", b.bottom))
                      if s is not None and s.style == "thick")
        other = [s.style for s in (b.top, b.left, b.right, b.bottom)
                 if s is not None and s.style not in (None, "thick")]
        check(got == sides and not other, "border %s%d %s %s" % ("ABCDE"[col - 1], row, got, other))
    check(ws["D4"].number_format == "#,##0.00;[Red]#,##0.00", "D4 format " + ws["D4"].number_format)
    check(ws["D4"].value == -1234.5, "D4 value %r" % ws["D4"].value)
    e5 = ws["E5"].alignment
    check(e5.wrap_text and e5.textRotation == 45, "E5 %s %s" % (e5.wrap_text, e5.textRotation))
    check(ws["E6"].alignment.textRotation == 120, "E6 %s" % ws["E6"].alignment.textRotation)
    cd = ws.column_dimensions["C"]
    check(cd.width is not None and abs(cd.width - 20) < 1e-9, "column C width %s" % cd.width)
    check(ws.row_dimensions[5].height == 30, "row 5 height %s" % ws.row_dimensions[5].height)
    soffice = shutil.which("soffice")
    if not soffice:
        print("LibreOffice missing: csv not judged")
        return
    r = subprocess.run([soffice, "--headless", "-env:UserInstallation=file://" + tmp + "/lo",
                        "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir",
                        tmp, path], capture_output=True, timeout=180)
    out = os.path.join(tmp, "shown.csv")
    if not os.path.exists(out):
        faults.append("LibreOffice wrote no csv: " + r.stderr.decode(errors="replace")[:200])
        return
    with open(out, encoding="utf-8") as f:
        rows = list(csv.reader(f))
    check(len(rows) >= 4 and len(rows[3]) >= 4 and rows[3][3] == "1,234.50",
          "LibreOffice shows D4 as %r" % (rows[3][3] if len(rows) >= 4 and len(rows[3]) >= 4 else None))


def alike(path, tmp):
    with zipfile.ZipFile(path) as z:
        styles = z.read("xl/styles.xml")
    part = os.path.join(tmp, "styles.xml")
    with open(part, "wb") as f:
        f.write(styles)
    r = subprocess.run(["xmllint", "--xpath", 'count(//*[local-name()="cellXfs"]/*)', part],
                       capture_output=True, timeout=60)
    n = r.stdout.decode().strip()
    check(r.returncode == 0 and n.isdigit() and int(n) <= 3, "cellXfs entries: %r" % n)
    wb = openpyxl.load_workbook(path, read_only=True)
    bold = sum(1 for row in wb.active.iter_rows() for c in row if c.font.b)
    check(bold == 10000, "bold cells %d" % bold)


def columns(first, path):
    with zipfile.ZipFile(first) as z:
        sheet = z.read("xl/worksheets/sheet1.xml").decode()
    cols = sheet.count("<col ")
    check(cols == 1, "col elements %d" % cols)
    cd = openpyxl.load_workbook(first).active.column_dimensions["C"]
    check(cd.font is not None and cd.font.name == "Arial", "column C font %s" % cd.font)
    wb = openpyxl.load_workbook(path)
    ws = wb.active
    cd = ws.column_dimensions["C"]
    check(cd.font is not None and cd.font.name == "Arial" and cd.font.b, "column C font %s" % cd.font)
    count = 0
    for row in ws.iter_rows():
        for c in row:
            count += 1
            if not c.font.b:
                faults.append("%s is not bold" % c.coordinate)
                return
    check(count == 20000, "cells %d" % count)


def main():
    d = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        shown(os.path.join(d, "shown.xlsx"), tmp)
        alike(os.path.join(d, "alike.xlsx"), tmp)
        columns(os.path.join(d, "column.xlsx"), os.path.join(d, "columns.xlsx"))
    for f in faults:
        print(f)
    sys.exit(1 if faults else 0)


main()
