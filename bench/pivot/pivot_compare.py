#!/usr/bin/python3
"""Compares bench_pivot's laid-out report with pandas' table cell by cell. OURS holds the
report's cells ("row col value" from its corner: a text after "'", a number); PANDAS holds
"row key, column key, value" lines (pandas_pivot.py). Our report is read back into the same
keys: the first row holding data captions ("Sum of ...": sum, "Average of ...": mean) ends
the header, the row above it holds the quarters (a quarter's label over its first column);
below, a region's row is its subtotal, a product's row is keyed by its region, "Grand Total"
is "All", as is the grand total's column. Every cell must match: numbers within 1e-9
relative, and a cell pandas leaves empty empty in ours. Prints the cells compared; exits 1
on a difference.

usage: pivot_compare.py OURS PANDAS"""
import sys


def ours_cells(path):
    grid = {}
    for line in open(path, encoding="utf-8"):
        r, c, v = line.rstrip("\n").split("\t", 2)
        grid[(int(r), int(c))] = v[1:] if v.startswith("'") else float(v)
    caption = min(r for (r, c), v in grid.items()
                  if c > 0 and isinstance(v, str) and v.startswith(("Sum of", "Average of")))
    width = max(c for _, c in grid) + 1
    columns, quarter = {}, None
    for c in range(1, width):
        above = grid.get((caption - 1, c))
        if isinstance(above, str):
            quarter = above
        text = grid.get((caption, c), "")
        func = "sum" if text.startswith(("Sum", "Total Sum")) else \
            "mean" if text.startswith(("Average", "Total Average")) else None
        if func is None:
            continue
        q = "All" if quarter == "Grand Total" or text.startswith("Total") else quarter
        columns[c] = "%s|%s" % (func, q)
    cells, region = {}, None
    last = max(r for r, _ in grid)
    for r in range(caption + 1, last + 1):
        label = grid.get((r, 0))
        if label == "Grand Total":
            key = "All"
        elif isinstance(label, str) and label.startswith("R"):
            region = key = label
        elif isinstance(label, str):
            key = "%s|%s" % (region, label)
        else:
            continue
        for c, column in columns.items():
            cells[(key, column)] = grid.get((r, c))
    return cells


def main():
    ours = ours_cells(sys.argv[1])
    theirs = {}
    for line in open(sys.argv[2], encoding="utf-8"):
        row, col, v = line.rstrip("\n").split("\t")
        theirs[(row, col)] = float(v) if v else None
    differ = []
    for key in sorted(set(ours) | set(theirs)):
        a, b = ours.get(key), theirs.get(key)
        same = (a is None and b is None) or (
            isinstance(a, float) and b is not None and abs(a - b) <= 1e-9 * max(1.0, abs(b)))
        if not same:
            differ.append((key, a, b))
    print("pivot: %d cells compared one by one (%d with a value), %d differ" % (
        len(theirs), sum(v is not None for v in theirs.values()), len(differ)))
    for key, a, b in differ[:10]:
        print("  %s %s: ours %r, pandas %r" % (key[0], key[1], a, b))
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()
