#!/usr/bin/python3
"""The peer of bench_pivotparts: openpyxl's TableDefinition.from_tree and to_tree over a pivot
table part, the part read and written back into OUT. Warm: one run before the clock, then RUNS;
prints the median CPU seconds of one run, the number of items of its first field and of row
items. With --same, the judge: openpyxl reads OURS (the part ours wrote back) and writes it
again; it must give the bytes it wrote from the part read (PEER_OUT), as openpyxl writes every
default out (a comparison element by element would see them all). Exits 1 when not.

usage: openpyxl_table.py PART OUT RUNS
       openpyxl_table.py --same OURS PEER_OUT"""
import statistics
import sys
import time

from openpyxl.pivot.table import TableDefinition
from openpyxl.xml.functions import fromstring, tostring


def once(data):
    t0 = time.process_time()
    table = TableDefinition.from_tree(fromstring(data))
    out = tostring(table.to_tree())
    return table, out, time.process_time() - t0


def main():
    if sys.argv[1] == "--same":
        table, out, _ = once(open(sys.argv[2], "rb").read())
        same = out == open(sys.argv[3], "rb").read()
        print("table written back, read and written by openpyxl: %d items, %d row items, %s" % (
            len(table.pivotFields[0].items), len(table.rowItems),
            "the same bytes as from the part read" if same else "DIFFERENT bytes"))
        sys.exit(0 if same else 1)
    data = open(sys.argv[1], "rb").read()
    once(data)
    times = []
    for _ in range(int(sys.argv[3])):
        table, out, t = once(data)
        times.append(t)
    with open(sys.argv[2], "wb") as f:
        f.write(out)
    print(statistics.median(times), len(table.pivotFields[0].items), len(table.rowItems))


if __name__ == "__main__":
    main()
