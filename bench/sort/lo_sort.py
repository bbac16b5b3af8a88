#!/usr/bin/python3
"""The peer of bench_sort: LibreOffice Calc through python3-uno sorting the block A1:E{ROWS} of
the package's first sheet by its first column, ascending, case-insensitively, without a header
row, RUNS times in one office session: each run loads the package (before the clock, as
bench_sort reads it) and times the sort alone. OUT.tsv gets the last sorted block, one line a
row, cells joined by tabs (numbers "%.15g"). Prints the median of the sorts' seconds.

usage: lo_sort.py BOOK.xlsx OUT.tsv AREA [RUNS]"""
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "spreadsheet", "schema", "pivot"))
import uno  # noqa: E402
from com.sun.star.table import TableSortField  # noqa: E402

import lo_uno  # noqa: E402


def sort_once(desktop, book, area):
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(book)), "_blank",
                                       0, (lo_uno.prop("Hidden", True),))
    block = doc.Sheets.getByIndex(0).getCellRangeByName(area)
    field = TableSortField()
    field.Field = 0
    field.IsAscending = True
    field.IsCaseSensitive = False
    desc = list(block.createSortDescriptor())
    for p in desc:
        if p.Name == "SortFields":
            p.Value = uno.Any("[]com.sun.star.table.TableSortField", (field,))
        elif p.Name == "ContainsHeader":
            p.Value = False
    start = time.perf_counter()
    uno.invoke(block, "sort", (tuple(desc),))
    seconds = time.perf_counter() - start
    rows = block.getDataArray()
    doc.close(True)
    return seconds, rows


def main():
    book, out, area = sys.argv[1], sys.argv[2], sys.argv[3]
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    times = []
    with tempfile.TemporaryDirectory() as tmp, lo_uno.office(tmp) as desktop:
        for _ in range(runs):
            seconds, rows = sort_once(desktop, book, area)
            times.append(seconds)
    with open(out, "w", encoding="utf-8") as f:
        for row in rows:
            f.write("\t".join(("%.15g" % v) if isinstance(v, float) else v for v in row) + "\n")
    print("%.6f" % statistics.median(times))
    return 0


if __name__ == "__main__":
    sys.exit(main())
