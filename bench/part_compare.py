#!/usr/bin/python3
"""Compares XML parts written by two sides: each side is a part file, or PACKAGE!NAME for a part
inside a package, or PACKAGE!PATTERN (fnmatch) for every part the pattern matches, in name
order (a pattern must match as many parts on both sides), or a folder of part files: those of
the peer's folder are compared with ours of the same name (a part the peer did not write is
counted, not compared). Every part is flattened to one line an
element: its path of local names with the namespace's short name, its attributes (namespace
resolved, in name order) and its text; numbers compare by value (0.250000 equals 0.25), texts of
white space alone are dropped, so prefixes, attribute order and number spelling do not count.
--only REGEX keeps the lines whose path matches (the content both sides can write); --drop REGEX
leaves out the attributes whose name matches; --by-kind takes the root's children kind by kind
(for a side that keeps each kind in a list of its own). --cells takes each side as a package
instead and compares the cells of its first worksheet one line a cell: reference and value,
shared strings and inline strings alike as their text, a formula cell by its formula (the value
cached beside it left out, as not every writer keeps one), cells holding nothing left out.
Prints the lines compared and the first
differences; fails when any differ.

usage: part_compare.py NAME OURS PEER [--only REGEX] [--drop REGEX] [--by-kind]
       part_compare.py NAME OURS.xlsx PEER.xlsx --cells"""
import argparse
import difflib
import fnmatch
import os
import re
import sys
import xml.etree.ElementTree as ET
import zipfile

SHORT = {
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main": "x",
    "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing": "xdr",
    "http://schemas.openxmlformats.org/drawingml/2006/main": "a",
    "http://schemas.openxmlformats.org/drawingml/2006/chart": "c",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships": "r",
    "http://schemas.openxmlformats.org/package/2006/relationships": "rel",
}
NUMBER = re.compile(r"^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$")


def name(tag):
    if tag.startswith("{"):
        uri, local = tag[1:].split("}", 1)
        return SHORT.get(uri, uri) + ":" + local
    return tag


def value(text):
    return repr(float(text)) if NUMBER.match(text) else text


def parts(side):
    if os.path.isdir(side):
        return [(os.path.join(side, n), None) for n in sorted(os.listdir(side))
                if os.path.isfile(os.path.join(side, n))]
    if "!" not in side:
        with open(side, "rb") as f:
            return [(side, f.read())]
    package, pattern = side.split("!", 1)
    with zipfile.ZipFile(package) as z:
        names = sorted(n for n in z.namelist() if fnmatch.fnmatchcase(n, pattern))
        return [(package + "!" + n, z.read(n)) for n in names]


def lines(data, only, drop, by_kind=False):
    out = []

    def walk(e, path):
        path = path + "/" + name(e.tag)
        if only is None or only.search(path):
            attrs = sorted((name(k), value(v)) for k, v in e.attrib.items()
                           if drop is None or not drop.search(name(k)))
            text = (e.text or "").strip()
            out.append("%s %s %s" % (path, " ".join("%s=%s" % a for a in attrs),
                                     value(text) if text else ""))
        for child in e:
            walk(child, path)

    root = ET.fromstring(data)
    if by_kind:
        root[:] = sorted(root, key=lambda e: e.tag)
    walk(root, "")
    return out


def text_of(e):
    return "".join(t.text or "" for t in e.iter(MAIN + "t"))


MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"


def cells(package):
    with zipfile.ZipFile(package) as z:
        names = set(z.namelist())
        shared = []
        if "xl/sharedStrings.xml" in names:
            shared = [text_of(si) for si in ET.fromstring(z.read("xl/sharedStrings.xml"))
                      if si.tag == MAIN + "si"]
        out = []
        for _, c in ET.iterparse(z.open("xl/worksheets/sheet1.xml")):
            if c.tag != MAIN + "c":
                continue
            f, v, t = c.find(MAIN + "f"), c.find(MAIN + "v"), c.get("t", "n")
            text = v.text if v is not None and v.text is not None else None
            if f is not None and f.text:
                out.append("%s formula %s" % (c.get("r"), f.text.lstrip("=")))
            elif t == "inlineStr":
                out.append("%s text %s" % (c.get("r"), text_of(c)))
            elif text is None:
                pass
            elif t == "s":
                out.append("%s text %s" % (c.get("r"), shared[int(text)]))
            elif t in ("str", "b", "e"):
                out.append("%s %s %s" % (c.get("r"), {"str": "text", "b": "bool", "e": "error"}[t],
                                         text))
            else:
                out.append("%s number %s" % (c.get("r"), value(text)))
            c.clear()
        return [(package, out)]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("name")
    p.add_argument("ours")
    p.add_argument("peer")
    p.add_argument("--only")
    p.add_argument("--drop")
    p.add_argument("--by-kind", action="store_true")
    p.add_argument("--cells", action="store_true")
    a = p.parse_args()
    only = re.compile(a.only) if a.only else None
    drop = re.compile(a.drop) if a.drop else None
    if a.cells:
        ours, peer = cells(a.ours), cells(a.peer)
    else:
        ours, peer = parts(a.ours), parts(a.peer)
    if os.path.isdir(a.peer):  # paired by name; read as they are compared
        mine = dict((os.path.basename(n), n) for n, _ in ours)
        left = len(ours) - len(peer)
        ours = [(mine.get(os.path.basename(n), n + " (missing on our side)"), None) for n, _ in peer]
        if left:
            print("%s: %d parts the peer did not write, left out" % (a.name, left))
    if len(ours) != len(peer) or not ours:
        print("%s: %d parts on our side, %d on the peer's" % (a.name, len(ours), len(peer)))
        sys.exit(1)
    compared = differ = 0
    for (oname, odata), (pname, pdata) in zip(ours, peer):
        if odata is None:  # part files of two folders
            if not os.path.exists(oname):
                print("%s: %s" % (a.name, oname))
                differ += 1
                continue
            odata, pdata = parts(oname)[0][1], parts(pname)[0][1]
        if a.cells:
            o, q = odata, pdata
        else:
            o, q = lines(odata, only, drop, a.by_kind), lines(pdata, only, drop, a.by_kind)
        compared += max(len(o), len(q))
        if o == q:
            continue
        diff = [d for d in difflib.unified_diff(o, q, "ours", "peer", n=0, lineterm="")
                if d[:1] in "+-" and d[:3] not in ("---", "+++")]
        differ += len(diff)
        print("%s: %s and %s differ (%d and %d %s; lines ours -, peer +)" % (
            a.name, oname, pname, len(o), len(q), "cells" if a.cells else "elements"))
        for d in diff[:12]:
            print("  " + d)
    print("%s: %d %s, %d %s compared one by one, %d lines differ" % (
        a.name, len(ours), "packages" if a.cells else "parts", compared,
        "cells" if a.cells else "elements", differ))
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()
