#!/usr/bin/python3
"""The pivot report's layout as other programs read it: tools/pivotmake makes reports of a small
source and openpyxl reads captions, header rows and columns, indents, bold subtotal rows,
header and total fills and subtotal-column fills.

usage: pivot_layout.py PIVOTMAKE"""
import os
import subprocess
import sys
import tempfile
import warnings

SOURCE = [["Region", "Product", "Quarter", "Amount"],
          ["North", "Pens", "Q1", "10"], ["North", "Ink", "Q2", "5"],
          ["South", "Pens", "Q1", "-4"], ["North", "Pens", "Q2", "2"],
          ["South", "Ink", "Q1", "1"]]
HEAD, SUB = "00B9E6FD", "00C0C0C0"

# (arguments, [(cell, value, bold, fill, indent)]); None: not checked.
CASES = [
    ([], [("A1", "Pivot table", None, HEAD, None)]),
    (["--rows", "Region,Product", "--data", "Amount:Sum"],
     [("B1", "Values", True, HEAD, 0), ("A2", "Row Labels", True, HEAD, 0),
      ("B2", "Sum of Amount", True, HEAD, 0), ("A3", "North", True, None, 0),
      ("B3", 17, True, None, None), ("A4", "Ink", False, None, 3), ("B4", 5, False, None, None),
      ("A5", "Pens", False, None, 3), ("A6", "South", True, None, 0),
      ("A9", "Grand Total", True, HEAD, None), ("B9", 14, True, HEAD, None)]),
    (["--rows", "Region", "--cols", "Quarter,Product", "--data", "Amount:Sum"],
     [("A1", "Sum of Amount", True, HEAD, None), ("B1", "Column Labels", True, HEAD, None),
      ("B2", "Q1", True, HEAD, None), ("B3", "Ink", True, HEAD, None),
      ("C3", "Pens", True, HEAD, None), ("D2", "Q1 Total", True, SUB, None),
      ("D4", 10, False, SUB, None), ("D5", -3, False, SUB, None), ("E2", "Q2", True, HEAD, None),
      ("G2", "Q2 Total", True, SUB, None), ("H2", "Grand Total", True, HEAD, None),
      ("H4", 17, False, None, None), ("A6", "Grand Total", True, HEAD, None),
      ("H6", 14, True, HEAD, None)]),
    (["--rows", "Region", "--data", "Amount:Average,Quarter", "--no-col-grand"],
     [("B2", "Average of Amount", True, HEAD, None), ("C2", "Count of Quarter", True, HEAD, None),
      ("B4", -1.5, False, None, None), ("C4", 2, False, None, None), ("A5", None, None, None,
                                                                      None)]),
]


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    import openpyxl
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src.tsv")
        with open(src, "w") as f:
            f.write("".join("\t".join(r) + "\n" for r in SOURCE))
        for n, (args, want) in enumerate(CASES):
            out = os.path.join(tmp, "r%d.xlsx" % n)
            r = subprocess.run([sys.argv[1], src, out] + args, capture_output=True, timeout=60)
            if r.returncode != 0:
                failed += 1
                print("FAIL", args, r.stderr.decode()[:200])
                continue
            with warnings.catch_warnings():
                warnings.simplefilter("ignore")
                ws = openpyxl.load_workbook(out)["Report"]
            for ref, value, bold, fill, indent in want:
                c = ws[ref]
                got = (c.value, bool(c.font.b),
                       c.fill.fgColor.rgb if c.fill.fill_type == "solid" else None,
                       c.alignment.indent)
                exp = (value, bold, fill, indent)
                if any(e is not None and e != g for e, g in zip(exp[1:], got[1:])) or \
                        exp[0] != got[0]:
                    failed += 1
                    print("FAIL", args, ref, "got", got, "want", exp)
    print("%d layout cases, %d faults" % (len(CASES), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
