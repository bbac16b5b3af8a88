#!/usr/bin/python3
"""The peer of bench_xlinkschema: openpyxl reading the external-link part (as its package
reader does: fromstring, ExternalLink.from_tree) and writing it back (to_tree, tostring) into
a part file, the same input and output as ours. Warm: one read and write before the clock, then
RUNS of each; prints the median seconds of the read and of the write, then the cached cells
read and how many of them are texts.

usage: openpyxl_links.py PART OUT RUNS"""
import statistics
import sys
import time

from openpyxl.workbook.external_link.external import ExternalLink
from openpyxl.xml.functions import fromstring, tostring


def once(path, out):
    t0 = time.perf_counter()
    with open(path, "rb") as f:
        link = ExternalLink.from_tree(fromstring(f.read()))
    t1 = time.perf_counter()
    with open(out, "wb") as f:
        f.write(tostring(link.to_tree()))
    return link, t1 - t0, time.perf_counter() - t1


def main():
    path, out, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    once(path, out)
    reads, writes = [], []
    for _ in range(runs):
        link, read, write = once(path, out)
        reads.append(read)
        writes.append(write)
    cells = texts = 0
    for data in link.externalBook.sheetDataSet.sheetData:
        for row in data.row:
            for c in row.cell:
                cells += 1
                texts += c.t == "str"
    print(statistics.median(reads), statistics.median(writes), cells, texts)


if __name__ == "__main__":
    main()
