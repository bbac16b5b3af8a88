#!/usr/bin/python3
"""The peer of bench_pivot: pandas pivot_table over the same generated rows (sum and average
of Amount by Region and Product, Quarter across, with margins). Prints the seconds of the pivot
alone and the grand total of the sum, which the bench compares with its own.

usage: pandas_pivot.py ROWS"""
import sys
import time

import numpy as np
import pandas as pd


def main():
    rows = int(sys.argv[1])
    i = np.arange(rows, dtype=np.int64)
    df = pd.DataFrame({"Region": np.array(["R%d" % k for k in range(20)])[i % 20],
                       "Product": np.array(["P%d" % k for k in range(50)])[(i * 7) % 50],
                       "Quarter": np.array(["Q1", "Q2", "Q3", "Q4"])[(i * 3) % 4],
                       "Amount": ((i * 37) % 1000 - 300) / 4.0})
    start = time.perf_counter()
    p = pd.pivot_table(df, index=["Region", "Product"], columns="Quarter", values="Amount",
                       aggfunc=["sum", "mean"], margins=True)
    seconds = time.perf_counter() - start
    print(seconds, repr(float(p[("sum", "All")].iloc[-1])))


if __name__ == "__main__":
    main()
