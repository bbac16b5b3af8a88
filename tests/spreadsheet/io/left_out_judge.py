#!/usr/bin/python3
"""Cells the model cannot compute keep their values through xlsxcopy --recalc: a formula over
65,535 bytes and a formula naming the 299th of 300 sheets. The copy exits 0, says on stderr
(warning 2002, no option needed) what it kept as read, and openpyxl reads the formula text as
written and the cached value from the copy.

usage: left_out_judge.py XLSXCOPY"""
import os
import subprocess
import sys
import tempfile
import zipfile

try:
    import openpyxl
except ImportError:
    openpyxl = None

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
TYPES = "http://schemas.openxmlformats.org/package/2006/content-types"
CT = "application/vnd.openxmlformats-officedocument.spreadsheetml."


def package(path, sheets):
    """sheets: (name, sheetData XML) pairs."""
    rels = "".join('<Relationship Id="rId%d" Type="%s/worksheet" Target="worksheets/sheet%d.xml"/>'
                   % (i + 1, REL, i + 1) for i in range(len(sheets)))
    book = "".join('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (n, i + 1, i + 1)
                   for i, (n, _) in enumerate(sheets))
    overrides = "".join('<Override PartName="/xl/worksheets/sheet%d.xml" ContentType="%s'
                        'worksheet+xml"/>' % (i + 1, CT) for i in range(len(sheets)))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<Types xmlns="%s"><Default Extension="rels" ContentType="application/'
                   'vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" '
                   'ContentType="application/xml"/><Override PartName="/xl/workbook.xml" '
                   'ContentType="%ssheet.main+xml"/>%s</Types>' % (TYPES, CT, overrides))
        z.writestr("_rels/.rels",
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
                   'relationships"><Relationship Id="rId1" Type="%s/officeDocument" '
                   'Target="xl/workbook.xml"/></Relationships>' % REL)
        z.writestr("xl/workbook.xml", '<workbook xmlns="%s" xmlns:r="%s"><sheets>%s</sheets>'
                   '</workbook>' % (MAIN, REL, book))
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
                   'relationships">%s</Relationships>' % rels)
        for i, (_, data) in enumerate(sheets):
            z.writestr("xl/worksheets/sheet%d.xml" % (i + 1),
                       '<worksheet xmlns="%s"><sheetData>%s</sheetData></worksheet>' % (MAIN, data))


def cell(ref, formula, value):
    return '<row r="1"><c r="%s"><f>%s</f><v>%s</v></c></row>' % (ref, formula, value)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if openpyxl is None:
        print("openpyxl missing" + ("" if os.environ.get("CI") else " (skipped)"))
        return 1 if os.environ.get("CI") else 77
    tool = sys.argv[1]
    big = "1+" + "0" * 70000 + "1"
    far = [("S1", cell("A1", "S299!A1+0", "299"))]
    far += [("S%d" % i, '<row r="1"><c r="A1"><v>%d</v></c></row>' % i) for i in range(2, 301)]
    cases = [
        ("long-formula", [("S1", cell("A1", big, "2"))], big, 2,
         'Sheet "S1", cell A1: a formula of 70003 bytes is too large'),
        ("sheet-past-256", far, "S299!A1+0", 299,
         'Sheet "S1", cell A1: the formula refers to a sheet past the 256th'),
    ]
    failed = 0
    with tempfile.TemporaryDirectory() as work:
        for name, sheets, formula, value, said in cases:
            src = os.path.join(work, name + ".xlsx")
            out = os.path.join(work, name + "-copy.xlsx")
            package(src, sheets)
            p = subprocess.run([tool, "--recalc", src, out], capture_output=True, text=True)
            problems = []
            if p.returncode != 0:
                problems.append("exit %d: %s" % (p.returncode, p.stderr.strip()))
            if "W2002: " + said not in p.stderr:
                problems.append("stderr lacks %r: %r" % (said, p.stderr[:300]))
            if not problems:
                text = openpyxl.load_workbook(out).worksheets[0]["A1"].value
                cached = openpyxl.load_workbook(out, data_only=True).worksheets[0]["A1"].value
                if text != "=" + formula:
                    problems.append("formula %r" % (text[:60] if text else text))
                if cached != value:
                    problems.append("cached value %r, wanted %r" % (cached, value))
            print("%-16s %s" % (name, "ok" if not problems else "FAILED: " + "; ".join(problems)))
            failed += bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
