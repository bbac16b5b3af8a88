#!/usr/bin/python3
"""Makes structref_libreoffice.txt: two tables of one sheet written by openpyxl, their
definitions as openpyxl reads them back, the data cells, and the values LibreOffice computes
for structured references over them. TabB's column ids are not 1..n and both tables have a column
"Amount", so a look-up that answers a position in the wrong table, or adds an id, sums the wrong
column. Run once by hand: /usr/bin/python3 make_structref_table.py
"""
import csv
import os
import subprocess
import tempfile

from openpyxl import Workbook, load_workbook
from openpyxl.worksheet.table import Table, TableColumn, TableStyleInfo
from openpyxl.utils import range_boundaries

# The tables are named TabA and TabB: names such as T1 or Tbl1 read as cell references.
FORMULAS = [("J2", "TabB", "Amount"), ("J3", "TabA", "Amount"), ("J4", "TabB", "Price"),
            ("J5", "TabB", "Item"), ("J6", "TabA", "Qty")]

def build(path):
    wb = Workbook()
    ws = wb.active
    ws.title = "Data"
    for c, h in zip("BCD", ("Item", "Qty", "Amount")):
        ws[c + "2"] = h
    for c, h in zip("FGH", ("Amount", "Item", "Price")):
        ws[c + "2"] = h
    # Every column sums differently.
    for i, r in enumerate(range(3, 7)):
        ws["B%d" % r] = 1 + i          # 10
        ws["C%d" % r] = 20 + i         # 86
        ws["D%d" % r] = 300 + 7 * i    # 1242
        ws["F%d" % r] = 4000 + 11 * i  # 16066
        ws["G%d" % r] = 50 + 3 * i     # 218
        ws["H%d" % r] = 600 + 13 * i   # 2478
    t1 = Table(displayName="TabA", ref="B2:D6")
    t1.tableStyleInfo = TableStyleInfo(name="TableStyleMedium2")
    t2 = Table(displayName="TabB", ref="F2:H6")
    t2.tableColumns = [TableColumn(id=3, name="Amount"), TableColumn(id=1, name="Item"),
                       TableColumn(id=2, name="Price")]
    ws.add_table(t1)
    ws.add_table(t2)
    for cell, table, col in FORMULAS:
        ws[cell] = "=SUM(%s[%s])" % (table, col)
    wb.save(path)

def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as tmp:
        book = os.path.join(tmp, "structref.xlsx")
        build(book)
        ws = load_workbook(book)["Data"]
        lines = []
        for t in ws.tables.values():
            cols = " ".join("%d:%s" % (c.id, c.name) for c in t.tableColumns)
            lines.append("table %s %s %s" % (t.name, t.ref, cols))
        for row in ws.iter_rows():
            for c in row:
                if isinstance(c.value, (int, float)):
                    lines.append("cell %s %s" % (c.coordinate, c.value))
        profile = "file://" + os.path.join(tmp, "profile")
        subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless",
                        "--convert-to", "csv", "--outdir", tmp, book],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(tmp, "structref.csv"), newline="") as f:
            grid = list(csv.reader(f))
        for cell, table, col in FORMULAS:
            c0, r0, _, _ = range_boundaries(cell + ":" + cell)
            lines.append("sum %s %s %s %s" % (cell, table, col, grid[r0 - 1][c0 - 1]))
    with open(os.path.join(here, "structref_libreoffice.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")

if __name__ == "__main__":
    main()
