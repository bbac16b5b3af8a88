#!/usr/bin/python3
"""Compares two edited workbooks as openpyxl reads them: the defined names, every formula of
both sheets (upper case, "$" dropped) and every number of Sheet1. Prints the differences; exits 1 when there are any.

usage: compare.py OURS.xlsx THEIRS.xlsx"""
import sys

import openpyxl


def summary(path):
    wb = openpyxl.load_workbook(path, read_only=True)
    names = sorted((d.name, d.attr_text.replace("$", "").replace("'", ""))
                   for d in wb.defined_names.definedName if not d.name.startswith("_xlnm"))
    cells = {}
    for sheet in ("Sheet1", "Sheet2"):
        for row in wb[sheet].iter_rows():
            for c in row:
                if isinstance(c.value, str) and c.value.startswith("="):
                    cells[sheet + "!" + c.coordinate] = c.value.upper().replace("$", "")
                elif c.value is not None:
                    cells[sheet + "!" + c.coordinate] = repr(c.value)
    return names, cells


def main():
    (n1, c1), (n2, c2) = summary(sys.argv[1]), summary(sys.argv[2])
    faults = ["name %r: ours %r, LibreOffice %r" % (a[0], a, b) for a, b in zip(n1, n2) if a != b]
    if len(n1) != len(n2):
        faults.append("names: ours %d, LibreOffice %d" % (len(n1), len(n2)))
    for k in sorted(set(c1) | set(c2)):
        if c1.get(k) != c2.get(k):
            faults.append("%s: ours %r, LibreOffice %r" % (k, c1.get(k), c2.get(k)))
    for f in faults[:10]:
        print(f)
    print("compared %d names and %d cells, %d differ" % (len(n1), len(c1), len(faults)))
    sys.exit(1 if faults else 0)


main()
