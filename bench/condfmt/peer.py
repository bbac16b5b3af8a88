#!/usr/bin/python3
"""The peer of bench_condfmt: LibreOffice Calc, through python3-uno, loads the same 100,000
numbers and recalculates the equivalent helper formulas of the five rules (the thresholds
MIN, PERCENTILE, MAX and LARGE once in helper cells, then per cell AND(A1>=10,A1<=20),
A1>=LARGE(...), COUNTIF(...)>1, the colour and the bar fraction); `calculateAll` alone is timed.
Each answer is compared with ours (colours within one unit per channel, bars within 1e-9).
Prints the seconds; exits 1 on a difference, 77 without LibreOffice or python3-uno.

usage: peer.py BOOK.xlsx OURS.tsv"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "tests", "spreadsheet", "api"))
try:
    import uno
    import condfmt_oracle as oracle
except ImportError:
    sys.exit(77)

ROWS = 100000
RNG = "$A$1:$A$%d" % ROWS


def formulas():
    """Helper thresholds in H1:H4, then one formula per rule and row in B..F."""
    scale = oracle.scale3("$H$1", "$H$2", "$H$3", 0xF8696B, 0xFFEB84, 0x63BE7B)
    bar = oracle.bar("$H$1", "$H$3")
    per_row = ["AND(A{r}>=10;A{r}<=20)", "A{r}>=$H$4", "COUNTIF(%s;A{r})>1" % RNG, scale, bar]
    return per_row, ["MIN(%s)" % RNG, "PERCENTILE(%s;0.5)" % RNG, "MAX(%s)" % RNG,
                     "LARGE(%s;MAX(1;INT(COUNT(%s)*10/100)))" % (RNG, RNG)]


def same(col, ours, theirs):
    if col < 3:
        return ours == ("1" if theirs else "0")
    if col == 3:
        parts = [int(float(c)) for c in theirs.split(",")]
        o = int(ours, 16)
        return all(abs(((o >> s) & 255) - p) <= 1 for s, p in zip((16, 8, 0), parts))
    return abs(float(ours) - theirs) < 1e-9


def main():
    book, ours_path = os.path.abspath(sys.argv[1]), sys.argv[2]
    with oracle.office() as desktop:
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(book), "_blank", 0,
                                           (oracle.lo_uno.prop("Hidden", True),))
        doc.enableAutomaticCalculation(False)
        doc.setPropertyValue("IgnoreCase", True)
        sheet = doc.Sheets.getByIndex(0)
        per_row, helpers = formulas()
        sheet.getCellRangeByName("H1:H4").setFormulaArray(tuple(("=" + h,) for h in helpers))
        block = sheet.getCellRangeByPosition(1, 0, len(per_row), ROWS - 1)
        block.setFormulaArray(tuple(tuple("=" + f.format(r=r + 1) for f in per_row)
                                    for r in range(ROWS)))
        start = time.perf_counter()
        doc.calculateAll()
        seconds = time.perf_counter() - start
        data = block.getDataArray()
        doc.close(True)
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
