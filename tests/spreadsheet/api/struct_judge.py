#!/usr/bin/python3
"""Judges structure edits against LibreOffice: the same edit made by LibreOffice headless
(python3-uno) on the same workbook, both results read by openpyxl and compared cell by cell.

usage: struct_judge.py DIR

DIR holds base.xlsx and, per edit, ours_<edit>.xlsx written after our edit. Edits: rows (2
rows inserted before row 5 of Sheet1), cols (columns B:C of Sheet1 deleted). Compared: every
formula and value of every sheet, the defined names (quotes around sheet names dropped),
merged areas, validation ranges, hyperlink cells, note cells and the autofilter's area. Prints one line per fault and exits 1 when there is one; 77 when openpyxl or
LibreOffice is missing."""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "schema", "pivot"))

try:
    import openpyxl
    import uno  # noqa: F401
    import lo_uno
except ImportError:
    sys.exit(77)
if not shutil.which("soffice"):
    sys.exit(77)

from com.sun.star.beans import PropertyValue  # noqa: E402

EDITS = {
    "rows": lambda sheet: sheet.getRows().insertByIndex(4, 2),
    "cols": lambda sheet: sheet.getColumns().removeByIndex(1, 2),
}


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


def lo_edit(desktop, src, dst, edit):
    doc = desktop.loadComponentFromURL("file://" + src, "_blank", 0, (prop("Hidden", True),))
    try:
        edit(doc.Sheets.getByIndex(0))
        doc.storeToURL("file://" + dst, (prop("FilterName", "Calc MS Excel 2007 XML"),))
    finally:
        doc.close(True)


def summary(path):
    wb = openpyxl.load_workbook(path)
    s = {"names": sorted((d.name, d.attr_text.replace("'", "")) for d in wb.defined_names.definedName)}
    for ws in wb.worksheets:
        cells = {}
        for row in ws.iter_rows():
            for c in row:
                if c.value is not None:
                    v = c.value
                    cells[c.coordinate] = v.upper().replace("$", "") if isinstance(v, str) and v.startswith("=") else v
        s[ws.title + " cells"] = cells
        s[ws.title + " merged"] = sorted(str(r) for r in ws.merged_cells.ranges)
        s[ws.title + " validations"] = sorted(str(v.sqref) for v in ws.data_validations.dataValidation)
        s[ws.title + " links"] = sorted(c.coordinate for row in ws.iter_rows() for c in row if c.hyperlink)
        s[ws.title + " notes"] = sorted(c.coordinate for row in ws.iter_rows() for c in row if c.comment)
        s[ws.title + " filter"] = ws.auto_filter.ref
    return s


def main():
    d = os.path.abspath(sys.argv[1])
    faults = []
    with tempfile.TemporaryDirectory() as tmp:
        with lo_uno.office(tmp) as desktop:
            for name, edit in EDITS.items():
                lo = os.path.join(tmp, "lo_%s.xlsx" % name)
                lo_edit(desktop, os.path.join(d, "base.xlsx"), lo, edit)
                ours, theirs = summary(os.path.join(d, "ours_%s.xlsx" % name)), summary(lo)
                for key in sorted(set(ours) | set(theirs)):
                    if ours.get(key) != theirs.get(key):
                        faults.append("%s %s: ours %r, LibreOffice %r" % (name, key, ours.get(key), theirs.get(key)))
    for f in faults:
        print(f)
    sys.exit(1 if faults else 0)


main()
