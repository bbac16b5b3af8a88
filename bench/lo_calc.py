#!/usr/bin/python3
"""Loads a workbook into LibreOffice Calc through UNO and times `calculateAll` (every formula of
the loaded document recomputed) RUNS times. Prints one line: the median seconds, the number of
formula cells of the first sheet, the sum of their numbers (booleans count as 1 and 0) and the
characters of their texts. With CELLS, every formula cell's value is written there for
cells_compare.py ("row col value": a number in 17 digits, a text after "'"). The office starts
before the clock, in a session of its own that is ended after. With --fill the timed work is
what a benchmark that fills its formulas into a filled table does: the formulas of the loaded
sheet are taken out before the clock, automatic calculation is off, and each run puts them back
(setFormulaArray over each block) and calculates them once (calculateAll). With --cpu CPUFILE the
median CPU seconds of the office's processes (all its threads) over the timed work are written
there.

usage: lo_calc.py [--fill] [--cpu CPUFILE] FILE.xlsx PROFILE_DIR [RUNS [CELLS]]"""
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
    args = sys.argv[1:]
    fill = args[:1] == ["--fill"]
    if fill:
        args = args[1:]
    cpu_file = None
    if args[:1] == ["--cpu"]:
        cpu_file, args = args[1], args[2:]
    path, profile = os.path.abspath(args[0]), args[1]
    runs = int(args[2]) if len(args) > 2 else 1
    out = open(args[3], "w", encoding="utf-8") if len(args) > 3 else None
    env = dict(os.environ, LC_ALL="C.UTF-8")
    session = []
    with lo_uno.office(profile, env=env, started=session.append) as desktop:
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0,
                                           (lo_uno.prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        blocks = []
        if fill:
            doc.enableAutomaticCalculation(False)
            for a in sheet.queryContentCells(FORMULA).getRangeAddresses():
                block = sheet.getCellRangeByPosition(a.StartColumn, a.StartRow, a.EndColumn,
                                                     a.EndRow)
                blocks.append((block, block.getFormulaArray()))
        times, cpus = [], []
        for _ in range(runs):
            for block, _formulas in blocks:
                block.clearContents(FORMULA)
            cpu = lo_uno.session_cpu(session[0])
            start = time.perf_counter()
            for block, formulas in blocks:
                block.setFormulaArray(formulas)
            doc.calculateAll()
            times.append(time.perf_counter() - start)
            cpus.append(lo_uno.session_cpu(session[0]) - cpu)
        if cpu_file:
            with open(cpu_file, "w", encoding="utf-8") as f:
                f.write("%.3f\n" % statistics.median(cpus))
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
