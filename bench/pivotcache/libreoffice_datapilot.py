#!/usr/bin/python3
"""LibreOffice's side of building a cache from cells: a Calc data pilot put over the bench's
cells, driven through UNO (a headless office of its own on a loopback port with a temporary
profile, stopped afterwards).

    libreoffice_datapilot.py TSV WORK_DIR [--row-fields]

The TSV (a header line, then the data rows) is loaded before the clock. Timed: making the
data pilot's descriptor over the whole range, setting its fields and inserting it
(`insertNewByName`). LibreOffice builds its cache of the range (every column's distinct items
and each row's item of every column) when the first field of the descriptor is set, not in
the insertion, so the whole stretch is timed. Every column is a page field and there is no
data field, so the table laid out is a line a field: what is timed is the cache, the work our
`AddFields` and `CacheValues` do. With --row-fields every column is a row field instead, and
the whole table of every combination of items is laid out as well.

Prints one line: the wall seconds, the CPU seconds of the office's processes over the same
stretch, then the number of items of each field in column order; or, when LibreOffice or
python3-uno is missing, the reason it was not run.
"""
import os
import shutil
import sys
import time


def main():
    tsv, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    row_fields = "--row-fields" in sys.argv[3:]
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
    with lo_uno.office(work, env=dict(os.environ, LC_ALL="C.UTF-8"),
                       started=lambda pid: session.setdefault("pid", pid)) as desktop:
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
        fields = tables.getByName("Cache").getDataPilotFields()
        items = [fields.getByName(name).getItems().getCount() for name in names]
        print(seconds, cpu, " ".join(map(str, items)))
        doc.close(True)


if __name__ == "__main__":
    main()
