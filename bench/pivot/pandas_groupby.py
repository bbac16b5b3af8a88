#!/usr/bin/python3
"""The first peer of bench_pivot: pandas' fast path to the same report. Over the same generated
rows as pandas_pivot.py (labels held as texts, as read from cells, made before the clock), the
clock takes the coding of the three label columns as categories and one group-by of the sum
and the count of Amount on their codes (the combinations that occur); every cell of the report
(each product's, each region's subtotal and the grand totals, per quarter and over all, sum and
average) is then made from those groups' sums and counts. Warm: one report before the clock,
then the median of RUNS. Prints the seconds and the grand total of the sum; with CELLS, writes
every cell as pandas_pivot.py does, for pivot_compare.py.

usage: pandas_groupby.py ROWS [CELLS [RUNS]]"""
import sys

from pandas_pivot import frame, timed


def report(raw):
    """The cells, keyed as pandas_pivot.py writes them: {(row key, "func|quarter"): value}."""
    coded = [raw[c].astype("category") for c in ("Region", "Product", "Quarter")]
    groups = raw["Amount"].groupby([c.cat.codes for c in coded], sort=True).agg(["sum", "count"])
    names = [c.cat.categories for c in coded]
    region, product, quarter = (groups.index.get_level_values(k).to_numpy() for k in range(3))
    sums, counts = groups["sum"].to_numpy(), groups["count"].to_numpy()
    # Each group's sum and count into the cells of its row keys and column keys.
    acc = {}
    for r, p, q, s, n in zip(region, product, quarter, sums, counts):
        rn, pn, qn = names[0][r], names[1][p], names[2][q]
        for row in ("%s|%s" % (rn, pn), rn, "All"):
            for col in (qn, "All"):
                cell = acc.setdefault((row, col), [0.0, 0])
                cell[0] += s
                cell[1] += n
    cells = {}
    for (row, col), (s, n) in acc.items():
        cells[(row, "sum|" + col)] = s
        cells[(row, "mean|" + col)] = s / n
    # The cells of the table without a group: empty.
    rows = {row for row, _ in acc}
    for row in rows:
        for q in list(names[2]) + ["All"]:
            for func in ("sum", "mean"):
                cells.setdefault((row, "%s|%s" % (func, q)), None)
    return cells


def main():
    rows = int(sys.argv[1])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    seconds, cells = timed(report, frame(rows), runs)
    if len(sys.argv) > 2:
        with open(sys.argv[2], "w", encoding="utf-8") as out:
            for (row, col), v in sorted(cells.items()):
                out.write("%s\t%s\t%s\n" % (row, col, "" if v is None else repr(float(v))))
    print(seconds, repr(float(cells[("All", "sum|All")])))


if __name__ == "__main__":
    main()
