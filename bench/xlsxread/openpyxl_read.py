# openpyxl_read.py FILE.xlsx [RUNS [CELLS]]: openpyxl (read-only mode) walking the package's
# first sheet, RUNS times in this interpreter (default 1). Prints the median seconds, the cells,
# formulas (without cached values: openpyxl gives formulas or values, not both), the sum of the
# numbers and the characters of the texts; with CELLS, every value cell (formulas left out) is
# written there after the last run ("row col value": a number in 17 digits, a text after "'").
import statistics
import sys
import time

import openpyxl


def read(path, out):
    wb = openpyxl.load_workbook(path, read_only=True)
    cells = formulas = chars = 0
    total = 0.0
    for r, row in enumerate(wb.worksheets[0].iter_rows(values_only=True)):
        for c, v in enumerate(row):
            if v is None:
                continue
            cells += 1
            if isinstance(v, str) and v.startswith("="):
                formulas += 1
                continue
            if isinstance(v, (int, float)):
                total += v
            elif isinstance(v, str):
                chars += len(v.encode("utf-8"))
            if out is not None:
                out.append((r, c, v))
    wb.close()
    return cells, formulas, total, chars


def main():
    path = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    times = []
    for run in range(runs):
        out = [] if len(sys.argv) > 3 and run == runs - 1 else None
        t0 = time.perf_counter()
        cells, formulas, total, chars = read(path, out)
        times.append(time.perf_counter() - t0)
    if out is not None:
        with open(sys.argv[3], "w", encoding="utf-8") as f:
            for r, c, v in out:
                f.write("%d\t%d\t%s\n" % (r, c, "'" + v if isinstance(v, str) else repr(float(v))))
    print("%.3f %d %d %.6f %d" % (statistics.median(times), cells, formulas, total, chars))


if __name__ == "__main__":
    main()
