# Prints the CPU seconds openpyxl's TableDefinition.from_tree and to_tree take over a pivot
# table part, the number of items of its first field and of row items.
import sys
import time

from openpyxl.pivot.table import TableDefinition
from openpyxl.xml.functions import fromstring, tostring

data = open(sys.argv[1], "rb").read()
t0 = time.process_time()
table = TableDefinition.from_tree(fromstring(data))
out = tostring(table.to_tree())
t = time.process_time() - t0
print(t, len(table.pivotFields[0].items), len(table.rowItems))
