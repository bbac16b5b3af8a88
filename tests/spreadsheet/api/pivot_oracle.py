#!/usr/bin/python3
"""Compares pivot reports made by tools/pivotmake with pandas pivot_table.

usage: pivot_oracle.py PIVOTMAKE [--seed N] [--lo]

Sources are generated (region, product, quarter, amount and units with negatives, zeros,
blanks and a few texts, and a region whose values are only texts and blanks; 50 to 5,000
rows); each configuration places one to three row fields, zero or one column field and one or
two data fields, some of them the same source field with two functions. openpyxl reads the
written report and every value cell, subtotal and grand total is matched by its items (not by
position) with pandas pivot_table with margins over the same data, within 1e-9 relative: count
as the count of values (texts included, blanks not), the other functions over the numbers
alone; a group without a value to count or a number to aggregate is empty (NaN) and its cell
must be empty. With --lo, LibreOffice headless converts one report without an error."""
import argparse
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import warnings

FIELDS = {"Region": ["North", "South", "East", "West"],
          "Product": ["Pens", "Ink", "Paper", "Clips", "Tape"],
          "Quarter": ["Q1", "Q2", "Q3", "Q4"]}
NAMES = {"Sum": "Sum", "Count": "Count", "Average": "Average", "Max": "Max", "Min": "Min",
         "Product": "Product", "CountNumbers": "Count numbers", "StdDev": "StdDev",
         "StdDevp": "StdDevp", "Var": "Var", "Varp": "Varp"}
OTHER = {"Sum": "Count", "Count": "Sum", "Average": "Max", "Max": "Min", "Min": "Max",
         "Product": "Sum", "CountNumbers": "Count", "StdDev": "Average", "StdDevp": "Var",
         "Var": "Varp", "Varp": "StdDev"}


# A region whose amounts and units are only texts and blanks: its sums are empty.
VOID = "Void"


def pandas_func(name):
    import numpy as np

    def counted(s):
        return s.count() if s.count() else np.nan
    return {"Sum": lambda s: s.sum(min_count=1), "Count": counted, "Average": "mean",
            "Max": "max", "Min": "min", "Product": lambda s: s.prod() if s.count() else np.nan,
            "CountNumbers": counted, "StdDev": "std", "StdDevp": lambda s: s.std(ddof=0),
            "Var": "var", "Varp": lambda s: s.var(ddof=0)}[name]


def make_source(rng, rows, path):
    data = []
    for _ in range(rows):
        row = {k: rng.choice(v) for k, v in FIELDS.items()}
        for col in ("Amount", "Units"):
            r = rng.random()
            row[col] = None if r < 0.08 else 0.0 if r < 0.15 else "n/a" if r < 0.18 else \
                round(rng.uniform(-500, 900), 2)
        data.append(row)
    for k in range(5):
        row = {k2: rng.choice(v) for k2, v in FIELDS.items()}
        row["Region"] = VOID
        row["Amount"] = "n/a" if k % 2 else None
        row["Units"] = "none"
        data.append(row)
    cols = list(FIELDS) + ["Amount", "Units"]
    with open(path, "w") as f:
        f.write("\t".join(cols) + "\n")
        for row in data:
            f.write("\t".join("" if row[c] is None else repr(row[c]) if isinstance(row[c], float)
                              else row[c] for c in cols) + "\n")
    return data


def read_report(path, rows, col, data):
    """{(row path, column item or None, data index): value} from the written report."""
    import openpyxl
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        ws = openpyxl.load_workbook(path)["Report"]
    grid = [[c.value for c in r] for r in ws.iter_rows()]
    n = len(data)
    header_rows = 2 if col is None else 2 + (1 if n > 1 else 0)
    # Columns: (column item or None for the grand total, data index) by sheet column.
    columns = {}
    if col is None:
        for j in range(n):
            columns[1 + j] = (None, j)
    else:
        item = None
        for c in range(1, len(grid[1])):
            label = grid[1][c]
            if label is not None:
                item = None if label == "Grand Total" else label
            j = 0 if n == 1 else data.index(grid[header_rows - 1][c])
            columns[c] = (item, j)
    level_of = {v: i for i, f in enumerate(rows) for v in FIELDS[f] + ([VOID] if f == "Region"
                                                                          else [])}
    cells, path = {}, []
    for r in range(header_rows, len(grid)):
        label = grid[r][0]
        if label is None:
            continue
        if label == "Grand Total":
            key = ()
        else:
            lvl = level_of[label]
            path = path[:lvl] + [label]
            key = tuple(path)
        for c, (item, j) in columns.items():
            v = grid[r][c] if c < len(grid[r]) else None
            cells[(key, item, j)] = v
    return cells


def expected(df, rows, col, data):
    """The same keys from pandas: leaves and grand totals from one pivot_table with margins,
    group subtotals from pivot tables over the leading row fields."""
    import pandas as pd
    want = {}
    for j, (field, func) in enumerate(data):
        # Count takes every value; the other functions the numbers alone.
        src = df if func == "Count" else df.assign(
            **{field: pd.to_numeric(df[field], errors="coerce")})
        for depth in range(1, len(rows) + 1):
            idx = rows[:depth]
            p = pd.pivot_table(src, index=idx, columns=[col] if col else None, values=field,
                               aggfunc=pandas_func(func), margins=True, margins_name="__all__",
                               dropna=False)
            if col is None and isinstance(p, pd.DataFrame):
                p = p[field] if field in p.columns else p.iloc[:, 0]
            for key, row in (p.iterrows() if col else p.items()):
                key = key if isinstance(key, tuple) else (key,)
                if key[0] == "__all__":
                    key = ()
                elif depth < len(rows) and len(key) != depth:
                    continue
                if col:
                    for item, v in row.items():
                        item = item[-1] if isinstance(item, tuple) else item
                        want[(key, None if item == "__all__" else item, j)] = v
                else:
                    want[(key, None, j)] = row
    return want


def compare(got, want):
    faults = []
    for key, v in want.items():
        g = got.get(key)
        empty = v is None or (isinstance(v, float) and math.isnan(v))
        if empty:
            if g is not None:
                faults.append("%r: got %r, pandas empty" % (key, g))
        elif g is None or abs(float(g) - float(v)) > 1e-9 * max(1.0, abs(float(v))):
            faults.append("%r: got %r, pandas %r" % (key, g, v))
    return faults


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("pivotmake")
    ap.add_argument("--seed", type=int, default=90)
    ap.add_argument("--lo", action="store_true")
    a = ap.parse_args()
    try:
        import pandas as pd
    except ImportError:
        print("pandas missing" + ("" if os.environ.get("CI") else " (skipped)"))
        return 1 if os.environ.get("CI") else 77
    rng = random.Random(a.seed)
    layouts = [(["Region"], None), (["Region", "Product"], None), (["Region"], "Quarter"),
               (["Region", "Product", "Quarter"], None), (["Product", "Region"], "Quarter")]
    failed = 0
    done = 0
    with tempfile.TemporaryDirectory() as tmp:
        for k, func in enumerate(NAMES):
            for l, (rows, col) in enumerate(layouts):
                nrows = 5000 if (k + l) % 11 == 0 else rng.choice([50, 200, 1000])
                data = [("Amount", func)] + ([("Units", func)] if (k + l) % 2 else [])
                if (k + l) % 3 == 0:
                    # The same field twice, each data field with its own function.
                    data = [("Amount", func), ("Amount", OTHER[func])]
                src = os.path.join(tmp, "src.tsv")
                df = pd.DataFrame(make_source(rng, nrows, src))
                out = os.path.join(tmp, "report-%s-%d.xlsx" % (func, l))
                cmd = [a.pivotmake, src, out, "--rows", ",".join(rows),
                       "--data", ",".join("%s:%s" % d for d in data)]
                if col:
                    cmd += ["--cols", col]
                r = subprocess.run(cmd, capture_output=True, timeout=120)
                if r.returncode != 0:
                    failed += 1
                    print("FAIL", func, rows, col, r.stderr.decode()[:200])
                    continue
                captions = ["%s of %s" % (NAMES[fn], f) for f, fn in data]
                got = read_report(out, rows, col, captions)
                faults = compare(got, expected(df, rows, col, data))
                done += 1
                if faults:
                    failed += 1
                    print("FAIL", func, rows, col, nrows, len(faults), faults[:3])
        if a.lo and shutil.which("soffice"):
            r = subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + tmp +
                                "/lo", "--convert-to", "csv", "--outdir", tmp, out],
                               capture_output=True, timeout=180)
            if not os.path.exists(os.path.splitext(out)[0] + ".csv"):
                failed += 1
                print("FAIL LibreOffice did not convert the report", r.stderr.decode()[:200])
    print("%d reports compared, %d failed" % (done, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
