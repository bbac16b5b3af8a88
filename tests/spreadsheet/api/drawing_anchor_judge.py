#!/usr/bin/python3
"""Prints the anchors of the first sheet's pictures and charts as openpyxl reads them.

    drawing_anchor_judge.py BOOK.xlsx

One line per object, "image" or "chart" and the From and To corners as col,colOff,row,rowOff,
sorted. Prints "SKIP ..." (exit 0) when openpyxl is missing outside CI.
"""
import os
import sys


def main():
    try:
        import openpyxl
    except ImportError:
        print(("FAIL " if os.environ.get("CI") else "SKIP ") + "no openpyxl")
        return 1 if os.environ.get("CI") else 0
    ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
    lines = []
    for kind, objects in (("image", ws._images), ("chart", ws._charts)):
        for o in objects:
            a = o.anchor
            corners = [a._from]
            if hasattr(a, "to") and a.to is not None:
                corners.append(a.to)
            text = " ".join(f"{m.col},{m.colOff},{m.row},{m.rowOff}" for m in corners)
            lines.append(f"{kind} {text}")
    print("\n".join(sorted(lines)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
