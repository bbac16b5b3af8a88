#!/usr/bin/python3
"""openpyxl_format.py OUT.xlsx: the same 1,000 x 100 numbers styled bold, a thin outline per
10 x 10 block and "0.00%", then saved, five times over a fresh workbook filled before the clock;
prints the median seconds the styling and the save took."""
import statistics
import sys
import time

import openpyxl
from openpyxl.styles import Border, Font, Side

ROWS, COLS, RUNS = 1000, 100, 5


def once(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    for r in range(ROWS):
        ws.append([r * COLS + c for c in range(COLS)])
    t0 = time.perf_counter()
    bold = Font(bold=True)
    thin = Side(style="thin")
    borders = {}
    for row in ws.iter_rows(min_row=1, max_row=ROWS, max_col=COLS):
        for cell in row:
            r, c = cell.row - 1, cell.column - 1
            key = (r % 10 == 0, c % 10 == 0, c % 10 == 9, r % 10 == 9)
            if key not in borders:
                borders[key] = Border(top=thin if key[0] else Side(),
                                      left=thin if key[1] else Side(),
                                      right=thin if key[2] else Side(),
                                      bottom=thin if key[3] else Side())
            cell.font = bold
            cell.border = borders[key]
            cell.number_format = "0.00%"
    wb.save(path)
    return time.perf_counter() - t0


print("%.3f" % statistics.median(once(sys.argv[1]) for _ in range(RUNS)))
