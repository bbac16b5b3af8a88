#!/usr/bin/python3
"""Loads an RTF file into LibreOffice Calc with its RTF filter through UNO, RUNS times (default
5) in one office session after a first load before the clock (warm); prints the median load
time in ms (the connection is made before the clock starts), then, of the last load, the number
of non-empty cells, the number of numbers and their sum.
    lo_load.py FILE.rtf PROFILE_DIR [RUNS]"""
import os
import statistics
import sys
import time

import uno

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "spreadsheet", "schema", "pivot"))
import lo_uno  # noqa: E402
from lo_uno import prop  # noqa: E402

path, profile = os.path.abspath(sys.argv[1]), sys.argv[2]
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5


def load(desktop):
    return desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (
        prop("Hidden", True), prop("FilterName", "Rich Text Format (StarCalc)")))


with lo_uno.office(profile, env=dict(os.environ, LC_ALL="C.UTF-8")) as desktop:
    load(desktop).close(True)
    times = []
    for run in range(runs):
        start = time.perf_counter()
        doc = load(desktop)
        times.append((time.perf_counter() - start) * 1000)
        if run < runs - 1:
            doc.close(True)
    ms = statistics.median(times)
    sheet = doc.Sheets.getByIndex(0)
    cursor = sheet.createCursor()
    cursor.gotoEndOfUsedArea(False)
    cols, rows = cursor.RangeAddress.EndColumn + 1, cursor.RangeAddress.EndRow + 1
    data = sheet.getCellRangeByPosition(0, 0, cols - 1, rows - 1).getDataArray()
    cells = sum(1 for row in data for v in row if v != "")
    numbers = [v for row in data for v in row if isinstance(v, float)]
    print("load %.0f ms, %d cells, %d numbers, sum %.2f" % (ms, cells, len(numbers), sum(numbers)))
    doc.close(True)
