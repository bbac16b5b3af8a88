#!/usr/bin/python3
"""Loads a workbook into LibreOffice Calc through UNO and times `calculateAll` (every formula of
the loaded document recomputed) RUNS times. Prints one line: the median seconds, the number of
formula cells of the first sheet, the sum of their numbers (booleans count as 1 and 0) and the
characters of their texts. With CELLS, every formula cell's value is written there for
cells_compare.py ("row col value": a number in 17 digits, a text after "'"). The office starts
before the clock, in a session of its own that is ended after.

usage: lo_calc.py FILE.xlsx PROFILE_DIR [RUNS [CELLS]]"""
import os
import statistics
import sys
import time

import uno

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "spreadsheet", "schema", "pivot"))
import lo_uno  # noqa: E402

FORMULA = 16  # com.sun.star.sheet.CellFlags.FORMULA


def main():
    path, profile = os.path.abspath(sys.argv[1]), sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    out = open(sys.argv[4], "w", encoding="utf-8") if len(sys.argv) > 4 else None
    env = dict(os.environ, LC_ALL="C.UTF-8")
    with lo_uno.office(profile, env=env) as desktop:
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0,
                                           (lo_uno.prop("Hidden", True),))
        times = []
        for _ in range(runs):
            start = time.perf_counter()
            doc.calculateAll()
            times.append(time.perf_counter() - start)
        sheet = doc.Sheets.getByIndex(0)
        cells, total, chars = 0, 0.0, 0
        ranges = sheet.queryContentCells(FORMULA)
        for address in ranges.getRangeAddresses():
            data = sheet.getCellRangeByPosition(address.StartColumn, address.StartRow,
                                                address.EndColumn, address.EndRow).getDataArray()
            for i, row in enumerate(data):
                for j, v in enumerate(row):
                    cells += 1
                    if isinstance(v, float):
                        total += v
                    else:
                        chars += len(v)
                    if out:
                        out.write("%d\t%d\t%s\n" % (address.StartRow + i, address.StartColumn + j,
                                                     repr(v) if isinstance(v, float) else "'" + v))
        if out:
            out.close()
        print("%.3f %d %.6f %d" % (statistics.median(times), cells, total, chars))
        doc.close(True)


if __name__ == "__main__":
    main()
