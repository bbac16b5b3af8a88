#!/usr/bin/python3
"""Judges the pivot caches and tables of written packages with other programs.

usage: pivot_corpus_judge.py XLSXCOPY CORPUS_DIR [--lo-every N] [--made XLSX ...]

1. Every package of the xlsx-read conformance set that holds pivot parts is copied by xlsxcopy
   (read into the workbook model, written back from it). openpyxl loads the copy with the same
   number of pivot tables on every sheet and the same number of caches those tables use as
   it finds in the original; the copy's workbook names exactly the caches its tables use
   (an unused cache is not written) and each table relates to the definition of its cache.
2. Every Nth copy (and every package given with --made) is converted by LibreOffice headless to
   csv without an error."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import warnings
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "schema"))
import xmlcanon  # noqa: E402

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"


def has_pivots(path):
    if not zipfile.is_zipfile(path):
        return False
    with zipfile.ZipFile(path) as z:
        return any(re.search(r"pivotTables/[^/]*\.xml$", n) for n in z.namelist())


def openpyxl_counts(path):
    import openpyxl
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        wb = openpyxl.load_workbook(path)
    per_sheet = [len(ws._pivots) for ws in wb.worksheets]
    caches = {id(p.cache) for ws in wb.worksheets for p in ws._pivots}
    return per_sheet, len(caches)


def package_faults(path):
    """The copy's workbook names exactly the caches of its tables, and every table part has a
    relationship to a cache definition part of the package."""
    faults = []
    with zipfile.ZipFile(path) as z:
        names = set(z.namelist())
        book = z.read("xl/workbook.xml").decode("utf-8")
        listed = set(re.findall(r'<pivotCache cacheId="(\d+)"', book))
        used = set()
        for n in sorted(names):
            m = re.fullmatch(r"xl/pivotTables/(pivotTable\d+\.xml)", n)
            if not m:
                continue
            used.update(re.findall(r'cacheId="(\d+)"', z.read(n).decode("utf-8"))[:1])
            rels = "xl/pivotTables/_rels/" + m.group(1) + ".rels"
            text = z.read(rels).decode("utf-8") if rels in names else ""
            target = re.search(r'Target="\.\./(pivotCache/pivotCacheDefinition\d+\.xml)"', text)
            if not target or "xl/" + target.group(1) not in names:
                faults.append(n + ": no cache definition related")
        if listed != used:
            faults.append("caches listed %s, used %s" % (sorted(listed), sorted(used)))
    return faults


def lo_converts(path, tmp):
    if not shutil.which("soffice"):
        return None
    out = os.path.join(tmp, "lo-out")
    os.makedirs(out, exist_ok=True)
    r = subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + tmp + "/lo",
                        "--convert-to", "csv", "--outdir", out, path],
                       capture_output=True, timeout=180)
    csv = os.path.join(out, os.path.splitext(os.path.basename(path))[0] + ".csv")
    if not os.path.exists(csv):
        return "LibreOffice did not convert: " + r.stderr.decode(errors="replace")[:200]
    os.remove(csv)
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("xlsxcopy")
    ap.add_argument("corpus")
    ap.add_argument("--lo-every", type=int, default=0)
    ap.add_argument("--made", nargs="*", default=[])
    a = ap.parse_args()
    # Without the corpus the status is 77, a skip (a failure when CI is set).
    files, status = xmlcanon.corpus_packages(a.corpus)
    if status is not None:
        return status
    files = [f for f in files if has_pivots(f)]
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for i, src in enumerate(files):
            name = os.path.basename(src)
            dst = os.path.join(tmp, "copy-%d.xlsx" % i)
            r = subprocess.run([a.xlsxcopy, src, dst], capture_output=True, timeout=120)
            faults = []
            if r.returncode != 0:
                faults.append("xlsxcopy: " + r.stderr.decode(errors="replace")[:200])
            else:
                try:
                    want = openpyxl_counts(src)
                except Exception:  # openpyxl cannot read the original: nothing to compare
                    want = None
                try:
                    got = openpyxl_counts(dst)
                    if want is not None and got != want:
                        faults.append("openpyxl counts %r, original %r" % (got, want))
                except Exception as e:
                    faults.append("openpyxl: %s %s" % (type(e).__name__, str(e)[:120]))
                faults += package_faults(dst)
                if a.lo_every and i % a.lo_every == 0:
                    fault = lo_converts(dst, tmp)
                    if fault:
                        faults.append(fault)
            if faults:
                failed += 1
                print("FAIL", name, "; ".join(faults))
        for made in a.made:
            fault = lo_converts(made, tmp)
            if fault:
                failed += 1
                print("FAIL", made, fault)
    print("%d packages with pivot tables, %d failed" % (len(files), failed))
    return 1 if failed or not files else 0


if __name__ == "__main__":
    sys.exit(main())
