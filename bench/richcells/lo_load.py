#!/usr/bin/python3
"""Loads an RTF file into LibreOffice Calc with its RTF filter through UNO; prints the load time
in ms (the connection is made before the clock starts), the number of non-empty cells, the sum
of the numbers and the number of date-formatted cells.   lo_load.py FILE.rtf PROFILE_DIR"""
import os
import subprocess
import sys
import time

import uno
from com.sun.star.beans import PropertyValue


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


path, profile = os.path.abspath(sys.argv[1]), sys.argv[2]
pipe = "zv_richcells_%d" % os.getpid()
office = subprocess.Popen(["soffice", "--headless", "--invisible", "--norestore",
                           "-env:UserInstallation=file://" + profile,
                           "--accept=pipe,name=%s;urp;" % pipe],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          env=dict(os.environ, LC_ALL="C.UTF-8"))
try:
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(600):
        try:
            ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            break
        except Exception:
            time.sleep(0.1)
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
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
finally:
    try:
        desktop.terminate()
    except Exception:
        pass
    office.wait(timeout=60)
