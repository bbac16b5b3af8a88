#!/usr/bin/python3
"""openpyxl_check.py OURS.xlsx PEER.xlsx: openpyxl reads both written files and compares every
cell of the 1,000 x 100 block: its value, bold, number format and four border lines. Prints
the number of cells that differ (and the first few on stderr)."""
import sys

import openpyxl

ROWS, COLS = 1000, 100


def cells(path):
    ws = openpyxl.load_workbook(path).worksheets[0]
    out = {}
    for row in ws.iter_rows(min_row=1, max_row=ROWS, max_col=COLS):
        for c in row:
            b = c.border
            out[(c.row, c.column)] = (c.value, bool(c.font.b), c.number_format,
                                      b.top.style, b.left.style, b.right.style, b.bottom.style)
    return out


ours, peer = cells(sys.argv[1]), cells(sys.argv[2])
differ = [k for k in ours if ours[k] != peer.get(k)]
for k in differ[:5]:
    print("cell %s: ours %s, openpyxl's %s" % (k, ours[k], peer.get(k)), file=sys.stderr)
print(len(differ))
