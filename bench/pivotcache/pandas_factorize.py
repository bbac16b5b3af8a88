# Prints the CPU seconds pandas takes to factorize each column of the TSV's data rows (the header
# line left out; the file read and the columns of numbers made numeric before the clock), warm in
# one interpreter: a first run before the clock, then the median of RUNS. ITEMS gets each
# column's distinct values in the order factorize gives them (first met), one line a column,
# tab separated: "n:" and a number ("%.17g"), "s:" and a text.
#   pandas_factorize.py TSV ITEMS [RUNS]
import statistics
import sys
import time

import pandas as pd

tsv, items = sys.argv[1], sys.argv[2]
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
df = pd.read_csv(tsv, sep="\t", dtype=str, keep_default_na=False)
cols = []
for c in df.columns:
    num = pd.to_numeric(df[c], errors="coerce")
    cols.append(num if num.notna().all() else df[c])
times = []
for run in range(runs + 1):
    t0 = time.process_time()
    found = [pd.factorize(s)[1] for s in cols]
    if run:
        times.append(time.process_time() - t0)
with open(items, "w", encoding="utf-8") as f:
    for s, uniques in zip(cols, found):
        numeric = pd.api.types.is_numeric_dtype(s)
        f.write("\t".join(("n:%.17g" % float(v)) if numeric else "s:" + str(v)
                          for v in uniques) + "\n")
print(statistics.median(times))
