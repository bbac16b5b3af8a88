#!/usr/bin/python3
"""Loads a workbook into LibreOffice Calc through UNO, inserts 100 rows before row 10 and
deletes the columns B:AY of the first sheet with automatic calculation off (ours recalculates
nothing during an edit either), timing the two edits alone; RUNS times (default 5) in one office
session, each on the workbook loaded afresh before the clock, the last result stored. Prints
the median of the edits' seconds. The office (tests' lo_uno.py) starts before the clock and is
stopped after.

usage: lo_structedit.py BASE.xlsx EDITED.xlsx WORK_DIR [RUNS]"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "spreadsheet", "schema", "pivot"))

import lo_uno  # noqa: E402
import uno  # noqa: E402
from com.sun.star.beans import PropertyValue  # noqa: E402


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


def edit(desktop, src, dst, store):
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(src), "_blank", 0,
                                       (prop("Hidden", True),))
    try:
        # As ours: the edits move references; nothing is recalculated while they run.
        doc.enableAutomaticCalculation(False)
        sheet = doc.Sheets.getByIndex(0)
        start = time.perf_counter()
        sheet.getRows().insertByIndex(9, 100)
        sheet.getColumns().removeByIndex(1, 50)
        secs = time.perf_counter() - start
        if store:
            doc.storeToURL(uno.systemPathToFileUrl(dst),
                           (prop("FilterName", "Calc MS Excel 2007 XML"),))
    finally:
        doc.close(True)
    return secs


def main():
    src, dst, work = (os.path.abspath(a) for a in sys.argv[1:4])
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    with lo_uno.office(work) as desktop:
        times = [edit(desktop, src, dst, run == runs - 1) for run in range(runs)]
    print("%.6f" % statistics.median(times))


if __name__ == "__main__":
    main()
