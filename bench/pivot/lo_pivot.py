#!/usr/bin/python3
"""The second peer of bench_pivot: a LibreOffice Calc data pilot over the same generated rows
(Region and Product down, Quarter across, the sum of Amount and the average of Amount2), driven
through UNO. The rows are loaded from a CSV file before the clock; the clock times the data
pilot's creation alone (its results computed and laid out into cells). Prints the seconds and
the grand total of the sum, which the bench compares with its own.

usage: lo_pivot.py ROWS WORK_DIR"""
import os
import sys
import time

import numpy as np
import uno
from com.sun.star.table import CellAddress, CellRangeAddress

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "spreadsheet", "schema", "pivot"))
import lo_uno  # noqa: E402
from lo_uno import prop  # noqa: E402

ROW, COLUMN, DATA = (uno.Enum("com.sun.star.sheet.DataPilotFieldOrientation", name)
                     for name in ("ROW", "COLUMN", "DATA"))
SUM, AVERAGE = (uno.Enum("com.sun.star.sheet.GeneralFunction", name)
                for name in ("SUM", "AVERAGE"))


def write_source(rows, path):
    i = np.arange(rows, dtype=np.int64)
    region = np.array(["R%d" % k for k in range(20)])[i % 20]
    product = np.array(["P%d" % k for k in range(50)])[(i * 7) % 50]
    quarter = np.array(["Q1", "Q2", "Q3", "Q4"])[(i * 3) % 4]
    amount = ((i * 37) % 1000 - 300) / 4.0
    with open(path, "w") as f:
        f.write("Region,Product,Quarter,Amount,Amount2\n")
        for r, p, q, a in zip(region, product, quarter, amount):
            f.write("%s,%s,%s,%r,%r\n" % (r, p, q, a, a))


def grand_total_of_sum(sheet, out):
    """The last row of the data pilot's output holds the grand totals; the column whose header
    names the total of the sum holds the one compared."""
    data = sheet.getCellRangeByPosition(out.StartColumn, out.StartRow, out.EndColumn,
                                        out.EndRow).getDataArray()
    for row in data[:-1]:
        for c, v in enumerate(row):
            if isinstance(v, str) and v.startswith("Total Sum"):
                return float(data[-1][c])
    sys.exit("no grand total of the sum in the data pilot's output")


def main():
    rows, work = int(sys.argv[1]), os.path.abspath(sys.argv[2])
    csv = os.path.join(work, "pivot_source.csv")
    write_source(rows, csv)
    with lo_uno.office(work, env=dict(os.environ, LC_ALL="C.UTF-8")) as desktop:
        # Comma separated, double quotes, UTF-8, from line 1, numbers in English notation.
        doc = desktop.loadComponentFromURL(
            uno.systemPathToFileUrl(csv), "_blank", 0,
            (prop("Hidden", True), prop("FilterName", "Text - txt - csv (StarCalc)"),
             prop("FilterOptions", "44,34,76,1,,1033")))
        sheet = doc.Sheets.getByIndex(0)
        source = CellRangeAddress(0, 0, 0, 4, rows)
        tables = sheet.getDataPilotTables()
        d = tables.createDataPilotDescriptor()
        d.setSourceRange(source)
        fields = d.getDataPilotFields()
        for index, orientation in ((0, ROW), (1, ROW), (2, COLUMN)):
            fields.getByIndex(index).Orientation = orientation
        for index, function in ((3, SUM), (4, AVERAGE)):
            f = fields.getByIndex(index)
            f.Orientation = DATA
            f.Function = function
        # The data fields side by side under each quarter, as in the bench's own report: the
        # layout field "Data" exists once there are two data fields.
        fields.getByName("Data").Orientation = COLUMN
        start = time.perf_counter()
        tables.insertNewByName("Report", CellAddress(0, 7, 0), d)
        seconds = time.perf_counter() - start
        out = tables.getByName("Report").getOutputRange()
        print(seconds, repr(grand_total_of_sum(sheet, out)))
        doc.close(True)


if __name__ == "__main__":
    main()
