# Prints the seconds openpyxl's read_string_table takes over the package's shared strings (the
# package opened before the clock, its part inflated as it is read), warm in one process (a first
# read before the clock), the median of RUNS (second argument, default 5); then the number of
# strings and their total length in bytes of UTF-8.
import statistics
import sys
import time
import zipfile

from openpyxl.reader.strings import read_string_table

runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
times = []
with zipfile.ZipFile(sys.argv[1]) as z:
    for run in range(runs + 1):
        t0 = time.perf_counter()
        with z.open("xl/sharedStrings.xml") as f:
            strings = read_string_table(f)
        if run:
            times.append(time.perf_counter() - t0)
print(statistics.median(times), len(strings), sum(len(str(s).encode("utf-8")) for s in strings))
