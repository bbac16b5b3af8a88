#!/usr/bin/python3
"""The peer of bench_condfmt: LibreOffice Calc, through python3-uno, loads the same 100,000
numbers and works out the five rules with its own sort and formulas. The thresholds MIN,
PERCENTILE, MAX and LARGE are helper cells; per cell AND(A1>=10,A1<=20), A1>=LARGE(...), the
colour and the bar fraction are formulas filled down the column. Duplicates: COUNTIF(...)>1 per
cell scans the whole column for every cell (16.5 s for 20,000 cells on this office, so about
7 minutes for 100,000), so the office instead sorts a copy of the column, marks each sorted value
equal to a neighbour, and every cell finds its mark by a binary-search MATCH. Timed: the sort
and `calculateAll`; filling the formulas is not. Each answer is compared with ours (colours
within one unit per channel, bars within 1e-9). Prints the seconds; exits 1 on a difference,
77 without LibreOffice or python3-uno.

usage: peer.py BOOK.xlsx OURS.tsv"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "tests", "spreadsheet", "api"))
try:
    import uno
    import condfmt_oracle as oracle
    from com.sun.star.sheet.FillDirection import TO_BOTTOM
    from com.sun.star.table import CellRangeAddress, TableSortField
except ImportError:
    sys.exit(77)

ROWS = 100000
RNG = "$A$1:$A$%d" % ROWS
# The sorted copy of column A in G2:G{ROWS+1}, text sentinels in G1 and below the last value
# (a number never equals a text, so the ends have one neighbour); H marks runs of equal values.
SORTED = "$G$2:$G$%d" % (ROWS + 1)
MARKS = "$H$2:$H$%d" % (ROWS + 1)


def formulas():
    """Helper thresholds in J1:J4, then the formula of row 1 per rule in B..F."""
    scale = oracle.scale3("$J$1", "$J$2", "$J$3", 0xF8696B, 0xFFEB84, 0x63BE7B)
    bar = oracle.bar("$J$1", "$J$3")
    per_row = ["AND(A{r}>=10;A{r}<=20)", "A{r}>=$J$4",
               "INDEX(%s;MATCH(A{r};%s;1))" % (MARKS, SORTED), scale, bar]
    return [f.format(r=1) for f in per_row], [
        "MIN(%s)" % RNG, "PERCENTILE(%s;0.5)" % RNG, "MAX(%s)" % RNG,
        "LARGE(%s;MAX(1;INT(COUNT(%s)*10/100)))" % (RNG, RNG)]


def fill_down(sheet, col, first, last, formula):
    sheet.getCellByPosition(col, first).setFormula("=" + formula)
    sheet.getCellRangeByPosition(col, first, col, last).fillAuto(TO_BOTTOM, 1)


def sort_copy(doc, sheet):
    """Copies column A to G2 and sorts it ascending: the office's own work for duplicates."""
    source = CellRangeAddress(Sheet=0, StartColumn=0, StartRow=0, EndColumn=0, EndRow=ROWS - 1)
    sheet.copyRange(sheet.getCellByPosition(6, 1).getCellAddress(), source)
    block = sheet.getCellRangeByPosition(6, 1, 6, ROWS)
    key = TableSortField()
    key.Field, key.IsAscending = 0, True
    block.sort((oracle.lo_uno.prop("ContainsHeader", False),
                oracle.lo_uno.prop("SortFields", uno.Any("[]com.sun.star.table.TableSortField",
                                                         (key,)))))


def same(col, ours, theirs):
    if col < 3:
        return ours == ("1" if theirs else "0")
    if col == 3:
        parts = [int(float(c)) for c in theirs.split(",")]
        o = int(ours, 16)
        return all(abs(((o >> s) & 255) - p) <= 1 for s, p in zip((16, 8, 0), parts))
    return abs(float(ours) - theirs) < 1e-9


def compute(book):
    """The office's answers: a row of five per cell, and the seconds of its work."""
    with oracle.office() as desktop:
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(book), "_blank", 0,
                                           (oracle.lo_uno.prop("Hidden", True),))
        doc.enableAutomaticCalculation(False)
        sheet = doc.Sheets.getByIndex(0)
        per_row, helpers = formulas()
        sheet.getCellRangeByName("J1:J4").setFormulaArray(tuple(("=" + h,) for h in helpers))
        sheet.getCellByPosition(6, 0).setString("<")
        sheet.getCellByPosition(6, ROWS + 1).setString(">")
        fill_down(sheet, 7, 1, ROWS, "OR(G2=G1;G2=G3)")
        for col, f in enumerate(per_row):
            fill_down(sheet, col + 1, 0, ROWS - 1, f)
        start = time.perf_counter()
        sort_copy(doc, sheet)
        doc.calculateAll()
        seconds = time.perf_counter() - start
        data = sheet.getCellRangeByPosition(1, 0, len(per_row), ROWS - 1).getDataArray()
        doc.close(True)
    return data, seconds


def main():
    book, ours_path = os.path.abspath(sys.argv[1]), sys.argv[2]
    data, seconds = compute(book)
    bad = 0
    with open(ours_path, encoding="utf-8") as f:
        for r, line in enumerate(f):
            for col, ours in enumerate(line.rstrip("\n").split("\t")):
                if not same(col, ours, data[r][col]):
                    if bad < 5:
                        print("row %d rule %d: ours %s, LibreOffice %r" % (r, col, ours,
                                                                           data[r][col]))
                    bad += 1
    if bad:
        print("MISMATCH: %d answers differ" % bad)
        return 1
    print("%.6f" % seconds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
