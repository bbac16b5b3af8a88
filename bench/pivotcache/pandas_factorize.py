# Prints the CPU seconds pandas takes to factorize each column of the TSV's data rows (the header
# line left out, read untimed) and the number of distinct values per column, summed.
import sys
import time

import pandas as pd

df = pd.read_csv(sys.argv[1], sep="\t", dtype=str, keep_default_na=False)
cols = []
for c in df.columns:
    num = pd.to_numeric(df[c], errors="coerce")
    cols.append(num if num.notna().all() else df[c])
t0 = time.process_time()
distinct = 0
for s in cols:
    codes, uniques = pd.factorize(s)
    distinct += len(uniques)
t = time.process_time() - t0
print(t, distinct)
