#!/usr/bin/python3
"""Loads a workbook into LibreOffice Calc through UNO and times `calculateAll` (every formula of
the loaded document recomputed) RUNS times. Prints one line: the median seconds, the number of
formula cells of the first sheet, the sum of their numbers (booleans count as 1 and 0) and the
characters of their texts. The office starts before the clock, in a session of its own that is
ended after.

usage: lo_calc.py FILE.xlsx PROFILE_DIR [RUNS]"""
import os
import signal
import statistics
import subprocess
import sys
import time

import uno
from com.sun.star.beans import PropertyValue

FORMULA = 16  # com.sun.star.sheet.CellFlags.FORMULA


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


def main():
    path, profile = os.path.abspath(sys.argv[1]), sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    pipe = "zv_lo_calc_%d" % os.getpid()
    office = subprocess.Popen(["soffice", "--headless", "--invisible", "--norestore",
                               "-env:UserInstallation=file://" + os.path.abspath(profile),
                               "--accept=pipe,name=%s;urp;" % pipe],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              env=dict(os.environ, LC_ALL="C.UTF-8"), start_new_session=True)
    desktop = None
    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        ctx = None
        for _ in range(3000):  # up to 5 minutes on a loaded machine
            try:
                ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                time.sleep(0.1)
        if ctx is None:
            sys.exit("LibreOffice did not answer")
        desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0,
                                           (prop("Hidden", True),))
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
            for row in data:
                for v in row:
                    cells += 1
                    if isinstance(v, float):
                        total += v
                    else:
                        chars += len(v)
        print("%.3f %d %.6f %d" % (statistics.median(times), cells, total, chars))
        doc.close(True)
    finally:
        try:
            if desktop is not None:
                desktop.terminate()
        except Exception:
            pass
        try:
            office.wait(timeout=60)
        except subprocess.TimeoutExpired:
            pass
        try:  # the office's own processes, which it started in its session
            os.killpg(office.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


if __name__ == "__main__":
    main()
