# Prints the CPU seconds openpyxl's RecordList.from_tree and to_tree take over a records part read
# from a package (the package opened before the clock, the part inflated inside it), warm in one
# interpreter: a first run before the clock, then the median of RUNS; then the number of records
# and of values. The part it wrote last goes to OUT, to be compared with the part read.
#   openpyxl_records.py PACKAGE PART OUT [RUNS]
import statistics
import sys
import time
import zipfile

from openpyxl.pivot.record import RecordList
from openpyxl.xml.functions import fromstring, tostring

package, part, out = sys.argv[1:4]
runs = int(sys.argv[4]) if len(sys.argv) > 4 else 5
times = []
with zipfile.ZipFile(package) as z:
    for run in range(runs + 1):
        t0 = time.process_time()
        rl = RecordList.from_tree(fromstring(z.read(part)))
        written = tostring(rl.to_tree())
        if run:
            times.append(time.process_time() - t0)
with open(out, "wb") as f:
    f.write(written)
values = sum(len(list(r.to_tree())) for r in rl.r)
print(statistics.median(times), len(rl.r), values)
