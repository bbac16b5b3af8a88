#!/usr/bin/python3
"""Compares XML parts written by two sides. A side is a part file; PACKAGE!NAME, a part inside a
package; PACKAGE!PATTERN (fnmatch), every part the pattern matches in name order, parts whose
root holds nothing left out (a writer may drop an empty part), as many on both sides; or a
folder of part files, those of the peer's folder compared with ours of the same name (a part
the peer did not write is counted, not compared).

Every part is flattened to one line an element: its path of local names with the namespace's
short name, its attributes (namespace resolved, in name order) and its text. Numbers compare by
value (0.250000 equals 0.25) and texts of white space alone are dropped, so prefixes, attribute
order and number spelling do not count; in a package, a relationship id is replaced by what it
points at (the relationship's type; a binary target's digest; a target outside the package as
written), as writers
renumber ids and rename parts (when both sides are packages).

--only REGEX keeps the lines whose path matches (the content both sides can write); --drop REGEX
leaves out the attributes whose name matches; --by-kind takes the root's children kind by kind
(for a side that keeps each kind in a list of its own), --unordered in any order; --children
REGEX keeps the root's children with a line whose path matches (parts left holding nothing are
left out: the objects both sides write); --alias REGEX writes the elements whose name matches as
"*" in paths (sides that choose another kind of element for the same thing). --cells takes
each side as a package and compares the cells of its first worksheet one line a cell: reference
and value, shared and inline strings alike as their text, a formula cell by its formula (the
value cached beside it left out, as not every writer keeps one), cells holding nothing left
out. --pairs FILE compares every pair of sides FILE gives, one "OURS<TAB>PEER" a line.

Prints the elements or cells compared and the first differences; fails when any differ.

usage: part_compare.py NAME OURS PEER [--only REGEX] [--drop REGEX] [--by-kind|--unordered]
       part_compare.py NAME --pairs FILE [options]
       part_compare.py NAME OURS.xlsx PEER.xlsx --cells"""
import argparse
import difflib
import fnmatch
import hashlib
import os
import posixpath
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
ALIAS = None  # --alias: element names written as "*" in paths


def name(tag):
    if tag.startswith("{"):
        uri, local = tag[1:].split("}", 1)
        return SHORT.get(uri, uri) + ":" + local
    return tag


def value(text):
    return repr(float(text)) if NUMBER.match(text) else text


def relations(z, part):
    """The part's relationship ids resolved to what they point at: the relationship's type and,
    for a binary target, a digest of its bytes (writers renumber ids and rename parts)."""
    folder, base = posixpath.split(part)
    rels = posixpath.join(folder, "_rels", base + ".rels")
    out = {}
    if rels not in z.namelist():
        return out
    for r in ET.fromstring(z.read(rels)):
        kind, target = r.get("Type", "").rsplit("/", 1)[-1], r.get("Target", "")
        path = target[1:] if target.startswith("/") else posixpath.normpath(
            posixpath.join(folder, target))
        if r.get("TargetMode") == "External" or path not in z.namelist():
            out[r.get("Id")] = "%s:%s" % (kind, target)  # outside the package: as written
        elif path.endswith(".xml"):
            out[r.get("Id")] = kind
        else:
            out[r.get("Id")] = "%s:%s" % (kind, hashlib.sha1(z.read(path)).hexdigest()[:12])
    return out


def parts(side):
    """(name, bytes, relationships) of each part of a side; a folder's parts are read later."""
    if os.path.isdir(side):
        return [(os.path.join(side, n), None, None) for n in sorted(os.listdir(side))
                if os.path.isfile(os.path.join(side, n))]
    if "!" not in side:
        with open(side, "rb") as f:
            return [(side, f.read(), None)]
    package, pattern = side.split("!", 1)
    with zipfile.ZipFile(package) as z:
        names = sorted(n for n in z.namelist() if fnmatch.fnmatchcase(n, pattern))
        out = []
        for n in names:
            data = z.read(n)
            if len(ET.fromstring(data)):  # a part holding nothing may be left out by a writer
                out.append((package + "!" + n, data, relations(z, n)))
        return out


def lines(data, rels, only, drop, by_kind=False, unordered=False, children_of=None):
    alias = ALIAS
    def walk(e, path, out):
        tag = name(e.tag)
        path = path + "/" + ("*" if alias is not None and alias.fullmatch(tag) else tag)
        if only is None or only.search(path):
            attrs = sorted((k, rels.get(v, v) if k.startswith("r:") else value(v))
                           for k, v in ((name(k), v) for k, v in e.attrib.items())
                           if drop is None or not drop.search(k))
            text = (e.text or "").strip()
            out.append("%s %s %s" % (path, " ".join("%s=%s" % a for a in attrs),
                                     value(text) if text else ""))
        for child in e:
            walk(child, path, out)
        return out

    root = ET.fromstring(data)
    if by_kind:
        root[:] = sorted(root, key=lambda e: e.tag)
    children = [walk(child, "/" + name(root.tag), []) for child in root]
    if children_of is not None:
        children = [c for c in children if any(children_of.search(l) for l in c)]
    if unordered:
        children.sort()
    root[:] = []
    out = walk(root, "", [])
    for c in children:
        out += c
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
        return [(package, out, None)]


def compare(label, ours_side, peer_side, a, only, drop, children_of):
    """Compares one pair of sides; returns (parts, elements compared, lines that differ)."""
    if a.cells:
        ours, peer = cells(ours_side), cells(peer_side)
    else:
        ours, peer = parts(ours_side), parts(peer_side)
        if children_of is not None:  # flattened now: parts left holding nothing are left out
            ours, peer = ([(n, l, None) for n, l in ((n, lines(d, r or {}, only, drop, a.by_kind,
                                                                  a.unordered, children_of))
                                                       for n, d, r in side) if len(l) > 1]
                          for side in (ours, peer))
    if os.path.isdir(peer_side):  # paired by name; read as they are compared
        mine = dict((os.path.basename(n), n) for n, _, _ in ours)
        left = len(ours) - len(peer)
        ours = [(mine.get(os.path.basename(n), n + " (missing on our side)"), None, None)
                for n, _, _ in peer]
        if left:
            print("%s: %d parts the peer did not write, left out" % (label, left))
    if len(ours) != len(peer):
        print("%s: %d parts on our side (%s), %d on the peer's (%s)" % (
            label, len(ours), ours_side, len(peer), peer_side))
        return len(ours), 0, 1
    compared = differ = 0
    for (oname, odata, orels), (pname, pdata, prels) in zip(ours, peer):
        if odata is None:  # part files of two folders
            if not os.path.exists(oname):
                print("%s: %s" % (label, oname))
                differ += 1
                continue
            odata, pdata = parts(oname)[0][1], parts(pname)[0][1]
        if orels is None or prels is None:  # ids resolved only where both sides have packages
            orels = prels = {}
        if a.cells or children_of is not None:
            o, q = odata, pdata
        else:
            o = lines(odata, orels, only, drop, a.by_kind, a.unordered)
            q = lines(pdata, prels, only, drop, a.by_kind, a.unordered)
        compared += max(len(o), len(q))
        if o == q:
            continue
        diff = [d for d in difflib.unified_diff(o, q, "ours", "peer", n=0, lineterm="")
                if d[:1] in "+-" and d[:3] not in ("---", "+++")]
        differ += len(diff)
        print("%s: %s and %s differ (%d and %d %s; lines ours -, peer +)" % (
            label, oname, pname, len(o), len(q), "cells" if a.cells else "elements"))
        for d in diff[:12]:
            print("  " + d)
    return len(ours), compared, differ


def main():
    p = argparse.ArgumentParser()
    p.add_argument("name")
    p.add_argument("ours", nargs="?")
    p.add_argument("peer", nargs="?")
    p.add_argument("--only")
    p.add_argument("--drop")
    p.add_argument("--by-kind", action="store_true")
    p.add_argument("--unordered", action="store_true")
    p.add_argument("--cells", action="store_true")
    p.add_argument("--pairs")
    p.add_argument("--children")
    p.add_argument("--alias")
    a = p.parse_args()
    only = re.compile(a.only) if a.only else None
    drop = re.compile(a.drop) if a.drop else None
    children_of = re.compile(a.children) if a.children else None
    global ALIAS
    ALIAS = re.compile(a.alias) if a.alias else None
    if a.pairs:
        with open(a.pairs, encoding="utf-8") as f:
            pairs = [l.rstrip("\n").split("\t") for l in f if l.strip()]
    else:
        pairs = [(a.ours, a.peer)]
    total = compared = differ = 0
    differing = []
    for i, (ours_side, peer_side) in enumerate(pairs):
        n, c, d = compare(a.name, ours_side, peer_side, a, only, drop, children_of)
        total, compared, differ = total + n, compared + c, differ + d
        if d:
            differing.append(str(i))
    if a.pairs:
        print("%s: pairs that differ (from 0): %s" % (a.name, " ".join(differing) or "none"))
    print("%s: %d %s, %d %s compared one by one, %d lines differ" % (
        a.name, total, "packages" if a.cells else "parts", compared,
        "cells" if a.cells else "elements", differ))
    sys.exit(1 if differ or not total else 0)


if __name__ == "__main__":
    main()
