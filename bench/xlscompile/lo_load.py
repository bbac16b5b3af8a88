#!/usr/bin/python3
"""Times LibreOffice Calc loading a workbook through python3-uno: the office starts before any
clock, recalculation on load is set to never (it takes the saved values, as ours does), and
each run loads an empty workbook and then the book (`loadComponentFromURL` alone timed, each
document closed after its clock). Prints one line "wall cpu empty_wall empty_cpu": the medians
of the book's load and of the empty workbook's, wall seconds and the CPU seconds of every
process of the office's session. With TEXTS, every formula cell's text of the last load is
written there ("sheet row col text", 0-based, the text in the office's own grammar).

usage: lo_load.py BOOK.xlsx EMPTY.xlsx WORK_DIR RUNS [TEXTS]"""
import os
import statistics
import sys
import time

import uno

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "spreadsheet", "schema", "pivot"))
import lo_uno  # noqa: E402

FORMULA = 16  # com.sun.star.sheet.CellFlags.FORMULA
NEVER = 1     # Formula/Load/OOXMLRecalcMode: 0 always, 1 never, 2 prompt


def set_never_recalc(work):
    """The profile the office starts with takes the saved values of OOXML workbooks."""
    user = os.path.join(work, "profile", "user")
    os.makedirs(user, exist_ok=True)
    with open(os.path.join(user, "registrymodifications.xcu"), "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<oor:items xmlns:oor="http://openoffice.org/2001/registry" '
                'xmlns:xs="http://www.w3.org/2001/XMLSchema" '
                'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">\n'
                '<item oor:path="/org.openoffice.Office.Calc/Formula/Load">'
                '<prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>%d</value></prop></item>\n'
                '</oor:items>\n' % NEVER)


def write_texts(doc, path):
    with open(path, "w", encoding="utf-8") as out:
        for s in range(doc.Sheets.getCount()):
            sheet = doc.Sheets.getByIndex(s)
            for a in sheet.queryContentCells(FORMULA).getRangeAddresses():
                block = sheet.getCellRangeByPosition(a.StartColumn, a.StartRow, a.EndColumn,
                                                     a.EndRow)
                for i, row in enumerate(block.getFormulaArray()):
                    for j, text in enumerate(row):
                        out.write("%d\t%d\t%d\t%s\n" % (s, a.StartRow + i, a.StartColumn + j,
                                                         text))


def main():
    book, empty, work = (os.path.abspath(a) for a in sys.argv[1:4])
    runs = int(sys.argv[4])
    texts = sys.argv[5] if len(sys.argv) > 5 else None
    pid = []
    set_never_recalc(work)
    with lo_uno.office(work, env=dict(os.environ, LC_ALL="C.UTF-8"),
                       started=pid.append) as desktop:

        def load(path):
            c0, t0 = lo_uno.session_cpu(pid[0]), time.perf_counter()
            doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0,
                                               (lo_uno.prop("Hidden", True),))
            return doc, time.perf_counter() - t0, lo_uno.session_cpu(pid[0]) - c0

        walls, cpus, ewalls, ecpus = [], [], [], []
        for run in range(runs):
            doc, w, c = load(empty)
            doc.close(True)
            ewalls.append(w)
            ecpus.append(c)
            doc, w, c = load(book)
            walls.append(w)
            cpus.append(c)
            if texts and run == runs - 1:
                write_texts(doc, texts)
            doc.close(True)
    print("%.4f %.4f %.4f %.4f" % tuple(statistics.median(v) for v in (walls, cpus, ewalls,
                                                                      ecpus)))


if __name__ == "__main__":
    main()
