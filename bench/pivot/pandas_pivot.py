#!/usr/bin/python3
"""The peer of bench_pivot: pandas pivot_table over the same generated rows (sum and average
of Amount by Region and Product, Quarter across, with margins) and each region's subtotal row
that the report shows above its products, as our report's Make does all of it. The frame holds
the labels as texts, as read from the cells (made before the clock); inside the clock the three
label columns are coded as categories (pandas' fast path, as Make codes the items of each
field), the table is made on them with only the combinations that occur (observed=True), and
the region subtotals beside it. Warm: one report before the clock, then the median of RUNS.
Prints the seconds and the grand total of the sum; with CELLS, writes every cell of the table
there ("row key, column key, value" a line: "Region|Product" or "All", "sum|Q1" ... "mean|All",
the value in 17 digits, empty for no value), the subtotal rows keyed "Region", for
pivot_compare.py.

usage: pandas_pivot.py ROWS [CELLS [RUNS]]"""
import statistics
import sys
import time

import numpy as np
import pandas as pd


def frame(rows):
    """The source rows with their labels as texts (object columns, as read from cells)."""
    i = np.arange(rows, dtype=np.int64)

    def labels(prefix, count, codes):
        return np.array(["%s%d" % (prefix, k) for k in range(count)], dtype=object)[codes]

    return pd.DataFrame({"Region": labels("R", 20, i % 20),
                         "Product": labels("P", 50, (i * 7) % 50),
                         "Quarter": labels("Q", 5, (i * 3) % 4 + 1),
                         "Amount": ((i * 37) % 1000 - 300) / 4.0})


def report(raw):
    """The labels coded as categories, the table with its margins and the region subtotals."""
    df = raw.astype({"Region": "category", "Product": "category", "Quarter": "category"})
    table = pd.pivot_table(df, index=["Region", "Product"], columns="Quarter", values="Amount",
                           aggfunc=["sum", "mean"], margins=True, observed=True)
    regions = pd.pivot_table(df, index="Region", columns="Quarter", values="Amount",
                             aggfunc=["sum", "mean"], margins=False, observed=True)
    totals = df.groupby("Region", observed=True)["Amount"].agg(["sum", "mean"])
    totals.columns = pd.MultiIndex.from_tuples([("sum", "All"), ("mean", "All")])
    return table, regions.join(totals)


def timed(make, raw, runs):
    """One report before the clock, then the median seconds of RUNS and the last report."""
    make(raw)
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        result = make(raw)
        times.append(time.perf_counter() - start)
    return statistics.median(times), result


def main():
    rows = int(sys.argv[1])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    seconds, (p, regions) = timed(report, frame(rows), runs)
    if len(sys.argv) > 2:
        with open(sys.argv[2], "w", encoding="utf-8") as out:
            rows = [(k[0] if k[0] == "All" else "%s|%s" % k, r) for k, r in p.iterrows()]
            rows += list(regions.iterrows())
            for rkey, row in rows:
                for (func, quarter), v in row.items():
                    out.write("%s\t%s|%s\t%s\n" % (rkey, func, quarter,
                                                   "" if np.isnan(v) else repr(float(v))))
    print(seconds, repr(float(p[("sum", "All")].iloc[-1])))


if __name__ == "__main__":
    main()
