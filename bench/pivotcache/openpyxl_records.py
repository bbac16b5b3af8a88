# Prints the CPU seconds openpyxl's RecordList.from_tree and to_tree take over a records part, the
# number of records and of values.
import sys
import time

from openpyxl.pivot.record import RecordList
from openpyxl.xml.functions import fromstring, tostring

data = open(sys.argv[1], "rb").read()
t0 = time.process_time()
rl = RecordList.from_tree(fromstring(data))
out = tostring(rl.to_tree())
t = time.process_time() - t0
values = sum(len(list(r.to_tree())) for r in rl.r)
print(t, len(rl.r), values)
