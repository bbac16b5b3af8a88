#!/usr/bin/python3
"""Loads an RTF file into LibreOffice Calc with its RTF filter through UNO; prints the load time
in ms (the connection is made before the clock starts), the number of non-empty cells, the sum
of the numbers and the number of date-formatted cells.   lo_load.py FILE.rtf PROFILE_DIR"""
import os
import sys
import time

import uno

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "spreadsheet", "schema", "pivot"))
import lo_uno  # noqa: E402
from lo_uno import prop  # noqa: E402

path, profile = os.path.abspath(sys.argv[1]), sys.argv[2]
with lo_uno.office(profile, env=dict(os.environ, LC_ALL="C.UTF-8")) as desktop:
    start = time.perf_counter()
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (
        prop("Hidden", True), prop("FilterName", "Rich Text Format (StarCalc)")))
    ms = (time.perf_counter() - start) * 1000
    sheet = doc.Sheets.getByIndex(0)
    cursor = sheet.createCursor()
    cursor.gotoEndOfUsedArea(False)
    cols, rows = cursor.RangeAddress.EndColumn + 1, cursor.RangeAddress.EndRow + 1
    data = sheet.getCellRangeByPosition(0, 0, cols - 1, rows - 1).getDataArray()
    cells = sum(1 for row in data for v in row if v != "")
    numbers = [v for row in data for v in row if isinstance(v, float)]
    print("load %.0f ms, %d cells, %d numbers, sum %.2f" % (ms, cells, len(numbers), sum(numbers)))
    doc.close(True)
