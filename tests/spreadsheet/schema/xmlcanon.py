#!/usr/bin/python3
"""Compares two XML documents the way a part written back is judged.

    xmlcanon.py A.xml B.xml      exit 0 when equal, 1 with the first difference printed

Equal means: names compared by namespace URI and local name (prefixes ignored); attribute order
and whitespace-only text between elements ignored; attribute values that both read as numbers
compared as numbers, booleans ("1"/"true", "0"/"false") by value; the text of an element
without children compared as text, character for character ("007" is not "7", " " is not ""),
except that line breaks with their indentation alone are layout;
elements and attributes of the
namespaces that mc:Ignorable lists, and mc:AlternateContent elements, left out of both sides.
compare() can keep markup-compatibility elements (a family that keeps them whole) and compare
hexadecimal texts without letter case. corpus_packages() lists the corpus the judges walk.
Standard library only.
"""
import glob
import os
import re
import sys
import xml.etree.ElementTree as ET

MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
BOOLS = {"true": "1", "false": "0", "1": "1", "0": "0"}


HEX = re.compile(r"[0-9A-Fa-f]+")


def value(v, hex_nocase=False):
    if hex_nocase and HEX.fullmatch(v) and not v.isdigit():
        return ("s", v.upper())
    if v in BOOLS:
        return ("b", BOOLS[v])
    try:
        f = float(v)
        if f == f and v.strip() and v.strip().lower() not in ("inf", "-inf", "nan", "infinity"):
            return ("n", f)
    except ValueError:
        pass
    return ("s", v)


def ignorable_uris(path):
    """The namespace URIs that an mc:Ignorable attribute of the document lists."""
    uris, prefixes, ns_map = set(), set(), {}
    for event, item in ET.iterparse(path, events=("start-ns", "start")):
        if event == "start-ns":
            ns_map.setdefault(item[0], item[1])
        else:
            v = item.get(f"{{{MC}}}Ignorable")
            if v:
                prefixes.update(v.split())
    for p in prefixes:
        if p in ns_map:
            uris.add(ns_map[p])
    return uris


def ns_of(name):
    return name[1:].split("}")[0] if name.startswith("{") else ""


def canon(el, ignorable, keep_mc=False, hex_nocase=False):
    # Markup-compatibility attributes always go; its elements stay when keep_mc is set.
    drop = set(ignorable) if keep_mc else set(ignorable) | {MC}
    attrs = tuple(sorted((k, value(v, hex_nocase)) for k, v in el.attrib.items()
                         if ns_of(k) not in ignorable and ns_of(k) != MC))
    kids = [k for k in el if ns_of(k.tag) not in drop]
    text = el.text or ""
    # Text between elements (also of elements left out above) and line breaks with their
    # indentation inside an empty element are layout, not text.
    if len(el) or (not text.strip() and "\n" in text):
        text = text.strip()
    if hex_nocase and HEX.fullmatch(text) and not text.isdigit():
        text = text.upper()
    return (el.tag, attrs, ("s", text),
            [canon(k, ignorable, keep_mc, hex_nocase) for k in kids])


def first_diff(a, b, path):
    if a[0] != b[0]:
        return f"{path}: element {a[0]} against {b[0]}"
    here = f"{path}/{a[0].split('}')[-1]}"
    if a[1] != b[1]:
        da, db = dict(a[1]), dict(b[1])
        for k in sorted(set(da) | set(db)):
            if da.get(k) != db.get(k):
                return f"{here}: attribute {k}: {da.get(k)} against {db.get(k)}"
    if a[2] != b[2]:
        return f"{here}: text {a[2]!r} against {b[2]!r}"
    for i, (x, y) in enumerate(zip(a[3], b[3])):
        d = first_diff(x, y, f"{here}[{i}]")
        if d:
            return d
    if len(a[3]) != len(b[3]):
        return f"{here}: {len(a[3])} children against {len(b[3])}"
    return None


def compare(path_a, path_b, keep_mc=False, hex_nocase=False):
    """None when equal, else the first difference."""
    ign = ignorable_uris(path_a) | ignorable_uris(path_b)
    a = canon(ET.parse(path_a).getroot(), ign, keep_mc, hex_nocase)
    b = canon(ET.parse(path_b).getroot(), ign, keep_mc, hex_nocase)
    return first_diff(a, b, "")


# The exit status ctest reads as "skipped" (SKIP_RETURN_CODE on the entry).
SKIPPED = 77


def skip(msg):
    """The status to exit with when something the judge needs is missing: a failure under CI,
    skipped elsewhere, said in one line."""
    if os.environ.get("CI"):
        print(msg)
        return 1
    print(msg + " (skipped)")
    return SKIPPED


def corpus_packages(corpus):
    """The corpus's packages, sorted, and None; with no package, the status to exit with (see
    skip())."""
    files = sorted(glob.glob(os.path.join(corpus, "files", "*.xlsx")))
    if files:
        return files, None
    return files, skip(f"corpus missing: {corpus}")


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    d = compare(argv[1], argv[2])
    if d:
        print(d)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
