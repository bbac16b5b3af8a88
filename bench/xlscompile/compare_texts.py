#!/usr/bin/python3
"""Compares every formula cell's text of two sides ("sheet row col text" lines, 0-based), ours
decoded from the stored tokens, the other side's in LibreOffice's own grammar, which is brought
to ours first: no "=", "," between arguments, "'Sheet'!A1" for "$'Sheet'.A1", TRUE and FALSE
without brackets (";" and "." inside string constants are left alone). Prints the cells
compared and the first differences; fails when any cell differs or is on one side only.

usage: compare_texts.py OURS.tsv PEER.tsv"""
import re
import sys

SHEET = re.compile(r"\$?('(?:[^']|'')+'|[A-Za-z_][\w.]*)\.(?=\$?[A-Z])")


def from_office(text):
    text = text[1:] if text.startswith("=") else text
    parts = text.split('"')
    for i in range(0, len(parts), 2):  # outside string constants
        p = parts[i].replace(";", ",")
        p = SHEET.sub(lambda m: m.group(1) + "!", p)
        parts[i] = re.sub(r"\b(TRUE|FALSE)\(\)", r"\1", p)
    return '"'.join(parts)


def read(path, convert):
    cells = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            sheet, row, col, text = line.rstrip("\n").split("\t", 3)
            cells[(int(sheet), int(row), int(col))] = convert(text)
    return cells


def main():
    ours = read(sys.argv[1], lambda t: t)
    peer = read(sys.argv[2], from_office)
    differ = [k for k in sorted(set(ours) | set(peer)) if ours.get(k) != peer.get(k)]
    print("formula texts: %d cells of ours, %d of the peer, %d differ" % (len(ours), len(peer),
                                                                         len(differ)))
    for k in differ[:10]:
        print("  %s: ours %r, peer %r" % (k, ours.get(k), peer.get(k)))
    sys.exit(1 if differ or not ours else 0)


if __name__ == "__main__":
    main()
