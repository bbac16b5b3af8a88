#!/usr/bin/python3
"""Counts what a read -> save through xlsxcopy keeps of a folder of spreadsheet packages.

usage: keep_counts.py XLSXCOPY FOLDER [--list]

Prints, over every .xlsx of FOLDER: packages read and saved (xlsxcopy exits 0), the copies
openpyxl loads (of those whose original it loads), the parts of the originals and of the
copies (relationship parts and the content-type part left out), the SpreadsheetML extension
elements (ext at any depth of any part: a workbook's, a sheet's, a table's, a conditional
format rule's ...) before and after, the rows with a height, the dialog sheets,
and the parts of the copies without a content type. --list names each package that lost
something counted here."""
import os
import subprocess
import sys
import tempfile
import warnings
import xml.etree.ElementTree as ET
import zipfile

NS_MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
NS_CT = "http://schemas.openxmlformats.org/package/2006/content-types"


def openpyxl_loads(path):
    import openpyxl
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            openpyxl.load_workbook(path)
        return True
    except Exception:
        return False


def package_facts(path):
    """(parts, extensions, rows with ht, dialog sheets, parts without a type)."""
    z = zipfile.ZipFile(path)
    names = [n for n in z.namelist() if not n.endswith("/")]
    parts = [n for n in names if not n.endswith(".rels") and n != "[Content_Types].xml"]
    exts = rows = dialogs = 0
    for n in parts:
        if not n.endswith(".xml") or not n.startswith("xl/"):
            continue
        try:
            root = ET.fromstring(z.read(n))
        except ET.ParseError:
            continue
        exts += sum(1 for _ in root.iter("{%s}ext" % NS_MAIN))
        if root.tag == "{%s}dialogsheet" % NS_MAIN:
            dialogs += 1
        if root.tag != "{%s}worksheet" % NS_MAIN:
            continue
        rows += sum(1 for r in root.iter("{%s}row" % NS_MAIN) if r.get("ht") is not None)
    untyped = 0
    try:
        types = ET.fromstring(z.read("[Content_Types].xml"))
        defaults = {d.get("Extension", "").lower() for d in types.findall("{%s}Default" % NS_CT)}
        overrides = {o.get("PartName", "").lower() for o in types.findall("{%s}Override" % NS_CT)}
        for n in parts:
            ext = n.rsplit(".", 1)[-1].lower() if "." in n.rsplit("/", 1)[-1] else ""
            if ("/" + n).lower() not in overrides and ext not in defaults:
                untyped += 1
    except (KeyError, ET.ParseError):
        untyped = len(parts)
    return len(parts), exts, rows, dialogs, untyped


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    copy, folder = sys.argv[1], sys.argv[2]
    listing = "--list" in sys.argv[3:]
    files = sorted(f for f in os.listdir(folder) if f.endswith(".xlsx"))
    total = dict(files=0, saved=0, px_orig=0, px_copy=0)
    before = [0] * 5
    after = [0] * 5
    with tempfile.TemporaryDirectory() as tmp:
        for f in files:
            src = os.path.join(folder, f)
            try:
                orig = package_facts(src)
            except (zipfile.BadZipFile, OSError):
                continue
            total["files"] += 1
            out = os.path.join(tmp, "copy.xlsx")
            if os.path.exists(out):
                os.remove(out)
            r = subprocess.run([copy, src, out], capture_output=True, timeout=120)
            if r.returncode != 0 or not os.path.exists(out):
                continue
            total["saved"] += 1
            got = package_facts(out)
            for i in range(5):
                before[i] += orig[i]
                after[i] += got[i]
            loads = None
            if openpyxl_loads(src):
                total["px_orig"] += 1
                loads = openpyxl_loads(out)
                total["px_copy"] += loads
            lost = [k for k, i in (("parts", 0), ("ext", 1), ("ht", 2), ("dialog", 3))
                    if got[i] < orig[i]] + (["untyped"] if got[4] > 0 else []) + (
                        ["openpyxl"] if loads is False else [])
            if listing and lost:
                print("%s\t%s\t%s -> %s" % (f, ",".join(lost), orig, got))
    print("packages %d, read and saved %d, openpyxl loads %d of %d copies" %
          (total["files"], total["saved"], total["px_copy"], total["px_orig"]))
    print("parts %d -> %d, extensions %d -> %d, rows with a height %d -> %d, "
          "dialog sheets %d -> %d, parts without a content type %d -> %d" %
          (before[0], after[0], before[1], after[1], before[2], after[2], before[3], after[3],
           before[4], after[4]))


if __name__ == "__main__":
    main()
