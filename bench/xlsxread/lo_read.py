#!/usr/bin/python3
"""LibreOffice Calc loading the package through python3-uno, RUNS times in one office started
before any clock (its start-up stays out): each run times `loadComponentFromURL` alone (the
package read into a document holding every cell) and closes the document. Prints the median
seconds, the cells, formulas, the sum of the numbers and the characters of the texts of the
first sheet (read after the clock); with CELLS, every cell's value is written there ("row col
value": a number in 17 digits, a text after "'").

usage: lo_read.py FILE.xlsx PROFILE_DIR [RUNS [CELLS]]"""
import os
import statistics
import sys
import time

import uno

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "spreadsheet", "schema", "pivot"))
import lo_uno  # noqa: E402

FORMULA = 16  # com.sun.star.sheet.CellFlags.FORMULA


def walk(doc, out):
    sheet = doc.Sheets.getByIndex(0)
    cursor = sheet.createCursor()
    cursor.gotoEndOfUsedArea(False)
    end = cursor.RangeAddress
    data = sheet.getCellRangeByPosition(0, 0, end.EndColumn, end.EndRow).getDataArray()
    cells, total, chars = 0, 0.0, 0
    for r, row in enumerate(data):
        for c, v in enumerate(row):
            if v == "":
                continue
            cells += 1
            if isinstance(v, float):
                total += v
            else:
                chars += len(v.encode("utf-8"))
            if out:
                out.write("%d\t%d\t%s\n" % (r, c, repr(v) if isinstance(v, float) else "'" + v))
    formulas = 0
    for a in sheet.queryContentCells(FORMULA).getRangeAddresses():
        formulas += (a.EndRow - a.StartRow + 1) * (a.EndColumn - a.StartColumn + 1)
    return cells, formulas, total, chars


def main():
    path, profile = os.path.abspath(sys.argv[1]), sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    cells_path = sys.argv[4] if len(sys.argv) > 4 else None
    url = uno.systemPathToFileUrl(path)
    times = []
    with lo_uno.office(profile, env=dict(os.environ, LC_ALL="C.UTF-8")) as desktop:
        for run in range(runs):
            start = time.perf_counter()
            doc = desktop.loadComponentFromURL(url, "_blank", 0, (lo_uno.prop("Hidden", True),))
            times.append(time.perf_counter() - start)
            if run == runs - 1:
                with open(cells_path or os.devnull, "w", encoding="utf-8") as out:
                    cells, formulas, total, chars = walk(doc, out if cells_path else None)
            doc.close(True)
    print("%.3f %d %d %.6f %d" % (statistics.median(times), cells, formulas, total, chars))


if __name__ == "__main__":
    main()
