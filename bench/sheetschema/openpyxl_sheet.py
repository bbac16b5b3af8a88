# Prints the seconds openpyxl takes to read the package's sheet (read-only mode,
# iter_rows(values_only=True), every row kept), the cells and formulas it saw, and the seconds
# its write-only mode takes to write the same values into a package in the folder given second:
# medians of RUNS (third argument, default 5), warm (a first read of the package before the
# clock loads openpyxl's modules).
import os
import statistics
import sys
import time

import openpyxl


def read(path):
    wb = openpyxl.load_workbook(path, read_only=True)
    rows = []
    cells = formulas = 0
    for row in wb["S"].iter_rows(values_only=True):
        rows.append(row)
        for v in row:
            if v is not None:
                cells += 1
                if isinstance(v, str) and v.startswith("="):
                    formulas += 1
    wb.close()
    return rows, cells, formulas


def write(rows, path):
    out = openpyxl.Workbook(write_only=True)
    ws = out.create_sheet("S")
    for row in rows:
        ws.append(row)
    out.save(path)


def main():
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    rows, cells, formulas = read(sys.argv[1])
    reads, writes = [], []
    for _ in range(runs):
        t0 = time.perf_counter()
        rows, cells, formulas = read(sys.argv[1])
        reads.append(time.perf_counter() - t0)
        t0 = time.perf_counter()
        write(rows, os.path.join(sys.argv[2], "openpyxl.xlsx"))
        writes.append(time.perf_counter() - t0)
    print(statistics.median(reads), cells, formulas, statistics.median(writes))


main()
