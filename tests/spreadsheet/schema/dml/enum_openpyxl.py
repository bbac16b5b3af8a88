#!/usr/bin/python3
"""Compares the DrawingML enumeration table with the value lists openpyxl's drawing and chart
classes check attributes against: each of our types is paired with the openpyxl list that
shares most of its texts, and the texts one side lacks are listed.

    enum_openpyxl.py ENUMS.toml

Fails when a difference appears that KNOWN does not list, or a listed one goes away (so the
list stays true). Skips (exit 77) when openpyxl is missing, unless CI is set.
"""
import importlib
import os
import pkgutil
import sys
import tomllib

# Differences judged and kept: type -> (texts only we have, texts only openpyxl has).
# openpyxl follows a later edition of the schema for preset colours and marker symbols; such
# texts are read, reported, kept and written back. No openpyxl list holds text-tab alignments
# (the best pairing is an axis label alignment without "dec"), nor text shape types.
LATER_COLORS = [
    "darkBlue", "darkCyan", "darkGoldenrod", "darkGray", "darkGreen", "darkGrey", "darkKhaki",
    "darkMagenta", "darkOliveGreen", "darkOrange", "darkOrchid", "darkRed", "darkSalmon",
    "darkSeaGreen", "darkSlateBlue", "darkSlateGray", "darkSlateGrey", "darkTurquoise",
    "darkViolet", "dimGrey", "dkGrey", "dkSlateGrey", "grey", "lightBlue", "lightCoral",
    "lightCyan", "lightGoldenrodYellow", "lightGray", "lightGreen", "lightGrey", "lightPink",
    "lightSalmon", "lightSeaGreen", "lightSkyBlue", "lightSlateGray", "lightSlateGrey",
    "lightSteelBlue", "lightYellow", "ltGrey", "ltSlateGrey", "mediumAquamarine", "mediumBlue",
    "mediumOrchid", "mediumPurple", "mediumSeaGreen", "mediumSlateBlue", "mediumSpringGreen",
    "mediumTurquoise", "mediumVioletRed", "slateGrey"]
KNOWN = {
    "TST_PresetColorVal": ([], LATER_COLORS),
    "TST_MarkerStyle": ([], ["auto"]),
    "TST_TextTabAlignType": (["dec"], []),
    "TST_TextShapeType": None,
}


def openpyxl_lists():
    import openpyxl.chart
    import openpyxl.drawing
    from openpyxl.descriptors.base import NoneSet, Set
    lists = {}
    for pkg in (openpyxl.drawing, openpyxl.chart):
        for mod in pkgutil.iter_modules(pkg.__path__):
            m = importlib.import_module(f"{pkg.__name__}.{mod.name}")
            for cname, cls in vars(m).items():
                if not isinstance(cls, type):
                    continue
                for aname, d in vars(cls).items():
                    if isinstance(d, Set):
                        vals = frozenset(v for v in d.values if isinstance(v, str) and v != "none")
                        if vals:
                            # A NoneSet reads and writes "none" as None: it holds "none" too.
                            lists.setdefault(vals, (f"{m.__name__}.{cname}.{aname}",
                                                    isinstance(d, NoneSet)))
            for name, v in vars(m).items():  # module constants (preset colours and the like)
                if name.isupper() and isinstance(v, (list, tuple)) and v and all(
                        isinstance(x, str) for x in v):
                    lists.setdefault(frozenset(v), (f"{m.__name__}.{name}", False))
    return lists


def main(argv):
    try:
        lists = openpyxl_lists()
    except ImportError:
        print("openpyxl missing" + ("" if os.environ.get("CI") else " (skipped)"))
        return 1 if os.environ.get("CI") else 77
    with open(argv[1], "rb") as f:
        enums = tomllib.load(f)["enum"]
    found, failed = {}, False
    for e in enums:
        ours = set(e["values"])
        best = max(lists, key=lambda vals: (len(ours & vals) / len(ours | vals), -len(vals)))
        if not ours & best:
            print(f"{e['name']}: no openpyxl list")
            found[e["name"]] = None
            continue
        where, none = lists[best]
        if none and "none" in ours:
            best = best | {"none"}
        diff = (sorted(ours - best), sorted(best - ours))
        if diff != ([], []):
            print(f"{e['name']} ~ {where}: only ours {diff[0]}, only openpyxl {diff[1]}")
            found[e["name"]] = diff
        else:
            print(f"{e['name']} = {where}")
    for name, diff in found.items():
        want = KNOWN.get(name, "unlisted")
        if want != (None if diff is None else tuple(diff)):
            print(f"difference not listed as it is: {name}")
            failed = True
    for name in KNOWN:
        if name not in found:
            print(f"listed difference gone: {name}")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
