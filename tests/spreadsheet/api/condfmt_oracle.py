#!/usr/bin/python3
"""LibreOffice Calc answers, through python3-uno, what each conditional-format rule of the
evaluator test does to every cell of a generated 200-cell column, by recalculating the
equivalent helper formulas (AND(A1>=10,A1<=20), A1>=LARGE(...), COUNTIF(...)>1, PERCENTILE(...)).

usage: condfmt_oracle.py OUT.tsv          write the answers (the committed fixture)
       condfmt_oracle.py --check FIXTURE  recompute and compare with the committed fixture

The TSV has a header line "row kind value RULE...", then one line per cell: the kind (n number,
s text, b blank), the value, and per rule its answer: 1/0 for the rules that hold or not, the
colour "RRGGBB" for colour scales, the bar fraction for data bars, the icon number for icon
sets; "-" where the rule leaves the cell alone. Exits 77 when LibreOffice or python3-uno is
missing."""
import contextlib
import os
import random
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "schema",
                                "pivot"))
import lo_uno  # noqa: E402

ROWS = 200
RNG = "$A$1:$A$%d" % ROWS

# Rule name -> helper formula for row {r} (cell A{r}); ";" separates arguments.
NUM = "ISNUMBER(A{r})"
MIN, MAX = "MIN(%s)" % RNG, "MAX(%s)" % RNG


def lerp(t0, t1, c0, c1, shift):
    """One channel of the colour between c0 at t0 and c1 at t1 for A{r}, clamped."""
    a, b = (c0 >> shift) & 255, (c1 >> shift) & 255
    f = "MAX(0;MIN(1;IF(%s=%s;0;(A{r}-(%s))/((%s)-(%s)))))" % (t1, t0, t0, t1, t0)
    return "ROUND(%d+%s*(%d))" % (a, f, b - a)


def scale3(t0, t1, t2, c0, c1, c2):
    parts = []
    for shift in (16, 8, 0):
        parts.append("IF(A{r}<=%s;%d;IF(A{r}>=%s;%d;IF(A{r}<=%s;%s;%s)))" % (
            t0, (c0 >> shift) & 255, t2, (c2 >> shift) & 255, t1,
            lerp(t0, t1, c0, c1, shift), lerp(t1, t2, c1, c2, shift)))
    return "IF(%s;%s;\"-\")" % (NUM, "&\",\"&".join(parts))


def scale2(t0, t1, c0, c1):
    parts = []
    for shift in (16, 8, 0):
        parts.append("IF(A{r}<=%s;%d;IF(A{r}>=%s;%d;%s))" % (
            t0, (c0 >> shift) & 255, t1, (c1 >> shift) & 255, lerp(t0, t1, c0, c1, shift)))
    return "IF(%s;%s;\"-\")" % (NUM, "&\",\"&".join(parts))


def bar(t1, t2):
    return ("IF(%s;IF(A{r}>=%s;1;IF(OR(A{r}<=%s;%s<=%s);0;(A{r}-(%s))/((%s)-(%s))));\"-\")"
            % (NUM, t2, t1, t2, t1, t1, t2, t1))


def pct(p):
    return "(%s+%s*(%s-%s))" % (MIN, p, MAX, MIN)


def ptile(p):
    return "PERCENTILE(%s;%s)" % (RNG, p)


RULES = [
    ("between", "AND(A{r}>=10;A{r}<=20)"),  # written with swapped bounds 20, 10
    ("notBetween", "NOT(AND(A{r}>=-5;A{r}<=5))"),
    ("greaterThan", "A{r}>0"),
    ("equalText", "A{r}=\"north\""),
    ("exprRelative", "A{r}<0"),
    ("exprNumber", "IF(ISNUMBER(A{r});A{r};0)<>0"),
    ("top10", "AND(%s;A{r}>=LARGE(%s;10))" % (NUM, RNG)),
    ("top10Percent", "AND(%s;A{r}>=LARGE(%s;MAX(1;INT(COUNT(%s)*10/100))))" % (NUM, RNG, RNG)),
    ("bottom5", "AND(%s;A{r}<=SMALL(%s;5))" % (NUM, RNG)),
    ("aboveAverage", "AND(%s;A{r}>AVERAGE(%s))" % (NUM, RNG)),
    ("belowAverageStdDev", "AND(%s;A{r}<AVERAGE(%s)-STDEVP(%s))" % (NUM, RNG, RNG)),
    ("duplicates", "AND(NOT(ISBLANK(A{r}));COUNTIF(%s;A{r})>1)" % RNG),
    ("unique", "OR(ISBLANK(A{r});COUNTIF(%s;A{r})=1)" % RNG),
    ("containsText", "ISNUMBER(SEARCH(\"ab\";A{r}))"),
    ("notContainsText", "ISERROR(SEARCH(\"ab\";A{r}))"),
    ("beginsWith", "AND(ISTEXT(A{r});LEFT(A{r};1)=\"n\")"),
    ("endsWith", "AND(ISTEXT(A{r});RIGHT(A{r};1)=\"h\")"),
    ("containsBlanks", "LEN(TRIM(A{r}))=0"),
    ("notContainsBlanks", "LEN(TRIM(A{r}))>0"),
    ("colorScale3", scale3(MIN, ptile(0.5), MAX, 0xF8696B, 0xFFEB84, 0x63BE7B)),
    ("colorScale2", scale2(pct(0.1), "40", 0xFFFFFF, 0x5A8AC6)),
    ("dataBar", bar(MIN, MAX)),
    ("dataBarPercentile", bar(ptile(0.1), ptile(0.9))),
    ("iconSet", "IF(%s;2-(A{r}>=%s)-(A{r}>%s);\"-\")" % (NUM, pct(0.33), pct(0.67))),
]

WORDS = ["North", "north", "NORTH", "abc", "Abd", "cab", "bx", "Öst", "south", "neigh",
         "zab", "  ", "h"]


def make_cells():
    """200 cells: numbers (negatives, zeros, decimals, many repeated), texts, blanks."""
    rnd = random.Random(81)
    cells = []
    for _ in range(ROWS):
        x = rnd.random()
        if x < 0.12:
            cells.append(("b", ""))
        elif x < 0.27:
            cells.append(("s", rnd.choice(WORDS)))
        elif x < 0.35:
            cells.append(("n", 0.0))
        elif x < 0.75:
            cells.append(("n", float(rnd.randint(-30, 60))))
        else:
            cells.append(("n", round(rnd.uniform(-40, 80), 2)))
    return cells


def answer(name, v):
    """The calculated helper value as the fixture writes it."""
    if isinstance(v, str):
        if v == "-" or v == "":
            return "-"
        if "," in v:
            return "%02X%02X%02X" % tuple(int(float(c)) for c in v.split(","))
        return v
    if name.startswith("dataBar"):
        return "%.12g" % v
    if name == "iconSet":
        return "%d" % v
    return "1" if v else "0"


@contextlib.contextmanager
def office():
    """A LibreOffice desktop of a session of its own (a fresh profile), ended afterwards.
    Exits 77 when LibreOffice or python3-uno is missing."""
    try:
        import uno  # noqa: F401
    except ImportError:
        sys.exit(77)
    if not shutil.which("soffice"):
        sys.exit(77)
    with tempfile.TemporaryDirectory() as tmp, lo_uno.office(tmp) as desktop:
        yield desktop


def compute():
    cells = make_cells()
    with office() as desktop:
        doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0,
                                           (lo_uno.prop("Hidden", True),))
        doc.setPropertyValue("IgnoreCase", True)  # as spreadsheet files compare texts
        sheet = doc.Sheets.getByIndex(0)
        for r, (kind, value) in enumerate(cells):
            cell = sheet.getCellByPosition(0, r)
            if kind == "n":
                cell.setValue(value)
            elif kind == "s":
                cell.setString(value)
        block = sheet.getCellRangeByPosition(1, 0, len(RULES), ROWS - 1)
        block.setFormulaArray(tuple(tuple("=" + f.format(r=r + 1) for _, f in RULES)
                                    for r in range(ROWS)))
        doc.calculateAll()
        data = block.getDataArray()
        doc.close(True)
    lines = ["\t".join(["row", "kind", "value"] + [n for n, _ in RULES])]
    for r, (kind, value) in enumerate(cells):
        shown = repr(value) if kind == "n" else value
        lines.append("\t".join([str(r), kind, shown] +
                               [answer(n, v) for (n, _), v in zip(RULES, data[r])]))
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        text = compute()
        with open(sys.argv[2], encoding="utf-8") as f:
            if f.read() != text:
                print("LibreOffice's answers differ from the committed fixture")
                return 1
        print("LibreOffice agrees with the committed fixture")
        return 0
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    with open(sys.argv[1], "w", encoding="utf-8") as f:
        f.write(compute())
    return 0


if __name__ == "__main__":
    sys.exit(main())
