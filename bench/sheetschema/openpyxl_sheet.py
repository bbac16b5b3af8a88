# Prints the seconds openpyxl takes to read the package's sheet (read-only mode,
# iter_rows(values_only=True)), the cells and formulas it saw, and the seconds its write-only
# mode takes to write the same values into a package in the folder given second.
import os
import sys
import time

import openpyxl

t0 = time.perf_counter()
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
rows = []
cells = formulas = 0
for row in wb["S"].iter_rows(values_only=True):
    rows.append(row)
    for v in row:
        if v is not None:
            cells += 1
            if isinstance(v, str) and v.startswith("="):
                formulas += 1
read = time.perf_counter() - t0

t0 = time.perf_counter()
out = openpyxl.Workbook(write_only=True)
ws = out.create_sheet("S")
for row in rows:
    ws.append(row)
out.save(os.path.join(sys.argv[2], "openpyxl.xlsx"))
write = time.perf_counter() - t0
print(read, cells, formulas, write)
