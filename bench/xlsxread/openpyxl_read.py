# Prints the seconds openpyxl (read-only mode) takes to walk the package's first sheet, the
# cells, formulas (without cached values: openpyxl gives formulas or values, not both), the sum
# of the numbers and the characters of the texts.
import sys
import time

import openpyxl

t0 = time.perf_counter()
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
cells = formulas = chars = 0
total = 0.0
for row in wb.worksheets[0].iter_rows(values_only=True):
    for v in row:
        if v is None:
            continue
        cells += 1
        if isinstance(v, str) and v.startswith("="):
            formulas += 1
        elif isinstance(v, (int, float)):
            total += v
        elif isinstance(v, str):
            chars += len(v.encode("utf-8"))
print(time.perf_counter() - t0, cells, formulas, "%.6f" % total, chars)
