#!/usr/bin/python3
"""LibreOffice's side of building a cache from cells: a Calc data pilot put over the bench's
cells, driven through UNO (a headless office of its own on a loopback port with a temporary
profile, stopped afterwards).

    libreoffice_datapilot.py TSV WORK_DIR [--row-fields] [--items FILE] [--runs N]

Warm, in one office: a first run before the clock, then N runs (5 by default). Each run loads
the TSV (a header line, then the data rows) before the clock, as the bench's cells are in place
before its clock. Timed: making the data pilot's descriptor over the whole range, setting its
fields and inserting it (`insertNewByName`). LibreOffice builds its cache of the range (every
column's distinct items and each row's item of every column) when the first field of the
descriptor is set, not in the insertion, so the whole stretch is timed. Every column is a page
field and there is no data field, so the table laid out is a line a field: what is timed is the
cache, the work our `AddFields` and `CacheValues` do. With --row-fields every column is a row
field instead, and the whole table of every combination of items is laid out as well. The
document is closed after each run, so no run finds the cache of another.

Prints one line: the median wall seconds, the median CPU seconds of the office's processes over
the same stretch, then the number of items of each field in column order; or, when LibreOffice
or python3-uno is missing, the reason it was not run. FILE gets each field's items (of the last
run), one line a field in LibreOffice's order, tab separated: "n:" and the number ("%.17g") for
an item whose name is a number, "s:" and the name for the others.
"""
import os
import re
import shutil
import statistics
import sys
import time

NUMBER = re.compile(r"^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$")


def item(name):
    return ("n:%.17g" % float(name)) if NUMBER.match(name) else "s:" + name


def option(name, default):
    args = sys.argv[3:]
    return args[args.index(name) + 1] if name in args else default


def main():
    tsv, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    row_fields = "--row-fields" in sys.argv[3:]
    items_file = option("--items", None)
    runs = int(option("--runs", "5"))
    if shutil.which("soffice") is None:
        print("soffice not found (LibreOffice Calc is not installed)")
        return
    try:
        import uno
    except ImportError:
        print("python3-uno is not installed")
        return
    from com.sun.star.table import CellAddress, CellRangeAddress
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                    "tests", "spreadsheet", "schema", "pivot"))
    import lo_uno
    from lo_uno import prop

    orientation = uno.Enum("com.sun.star.sheet.DataPilotFieldOrientation",
                           "ROW" if row_fields else "PAGE")
    with open(tsv, encoding="utf-8") as f:
        names = f.readline().rstrip("\n").split("\t")
        rows = sum(1 for _ in f)
    session = {}
    walls, cpus = [], []
    with lo_uno.office(work, env=dict(os.environ, LC_ALL="C.UTF-8"),
                       started=lambda pid: session.setdefault("pid", pid)) as desktop:
        for run in range(runs + 1):
            # Tab separated, double quotes, UTF-8, from line 1, numbers in English notation.
            doc = desktop.loadComponentFromURL(
                uno.systemPathToFileUrl(tsv), "_blank", 0,
                (prop("Hidden", True), prop("FilterName", "Text - txt - csv (StarCalc)"),
                 prop("FilterOptions", "9,34,76,1,,1033")))
            sheet = doc.Sheets.getByIndex(0)
            tables = sheet.getDataPilotTables()
            # The table goes right of the cells, so it overwrites none of them.
            at = CellAddress(0, len(names) + 1, 0)
            cpu0, start = lo_uno.session_cpu(session["pid"]), time.perf_counter()
            d = tables.createDataPilotDescriptor()
            d.setSourceRange(CellRangeAddress(0, 0, 0, len(names) - 1, rows))
            fields = d.getDataPilotFields()
            for name in names:
                fields.getByName(name).Orientation = orientation
            tables.insertNewByName("Cache", at, d)
            seconds = time.perf_counter() - start
            cpu = lo_uno.session_cpu(session["pid"]) - cpu0
            if run:
                walls.append(seconds)
                cpus.append(cpu)
            if run == runs:
                fields = tables.getByName("Cache").getDataPilotFields()
                found = [fields.getByName(name).getItems().getElementNames() for name in names]
            doc.close(True)
    print(statistics.median(walls), statistics.median(cpus), " ".join(str(len(f)) for f in found))
    if items_file:
        with open(items_file, "w", encoding="utf-8") as f:
            for names_of_field in found:
                f.write("\t".join(item(n) for n in names_of_field) + "\n")


if __name__ == "__main__":
    main()
