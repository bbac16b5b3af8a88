#!/usr/bin/python3
"""Runs pivotpart over every corpus package holding pivot tables and judges the output:

- every pivot table part, cache definition part and records part written back equals its input
  under xmlcanon.py (floor below; the known differences are listed with their reason);
- openpyxl loads the output with the same tables per sheet and, per table,
  the same cacheId, location ref, field names, data fields and cache recordCount;
- pivotpart --dump runs on each package;
- pivotpart --rules (every element read through the element rules, none straight from the
  bytes) writes the same pivot parts with the same reports;
- xlsxcells (given with --cells) dumps each output as the reference dump in expected/ (where
  the input's own dump differs from it, a reading matter, as the input's);
- with --lo N (instead of the above): LibreOffice converts the input and the output of every
  N-th package to ods (the same number of data pilot tables) and each sheet to CSV (the same
  text).

    pivot_table_corpus.py PIVOTPART CORPUS_DIR [--cells XLSXCELLS | --lo N]

Skips (exit 77 with a message) when the corpus is missing, and when openpyxl or (with --lo)
LibreOffice is missing, after judging what it can, naming what it did not judge; under CI each of
those fails.
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import warnings
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import xmlcanon  # noqa: E402

FLOOR = 1.0  # share of parts equal, known differences left out
# Parts whose input states a count that disagrees with its items: written with the number of
# items, as every wrapper is.
KNOWN = {
    ("c-Other__PivotTableReferenceFiles__TwoPivotTablesWithSingleSource__input.xlsx",
     "xl/pivotTables/pivotTable1.xml"): "formats count 0 over one format",
    ("c-Other__PivotTableReferenceFiles__TwoPivotTablesWithSingleSource__input.xlsx",
     "xl/pivotTables/pivotTable2.xml"): "formats count 9 over one format",
}
CSV_FILTER = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"


def pivot_parts(z):
    return [n for n in z.namelist()
            if n.endswith(".xml") and ("pivotTables/pivotTable" in n or "pivotCache/" in n)]


def openpyxl_view(path):
    import openpyxl
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        wb = openpyxl.load_workbook(path)
    out = []
    for ws in wb.worksheets:
        tables = []
        for p in sorted(ws._pivots, key=lambda p: (p.name or "", p.location.ref)):
            tables.append((p.name, p.cacheId, p.location.ref, [f.name for f in p.pivotFields],
                           [(d.name, d.fld, d.subtotal) for d in p.dataFields],
                           p.cache.recordCount if p.cache else None))
        out.append((ws.title, tables))
    return out


def lo_views(paths, tmp):
    """Per package: the number of data pilot tables in its ods and the CSV of every sheet (None
    when LibreOffice converts nothing). One LibreOffice run per target format for all."""
    out = os.path.join(tmp, "lo")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    env = dict(os.environ, HOME=tmp)
    for conv in ("ods", CSV_FILTER):
        subprocess.run(["soffice", "--headless", f"-env:UserInstallation=file://{tmp}/profile",
                        "--convert-to", conv, "--outdir", out] + paths,
                       capture_output=True, timeout=300, env=env)
    views = []
    for path in paths:
        base = os.path.splitext(os.path.basename(path))[0]
        ods = os.path.join(out, base + ".ods")
        if not os.path.exists(ods):
            views.append(None)
            continue
        content = zipfile.ZipFile(ods).read("content.xml").decode()
        csvs = {}
        for f in sorted(glob.glob(os.path.join(out, base + "*.csv"))):
            csvs[os.path.basename(f)[len(base):]] = open(f, "rb").read()
        views.append((content.count("<table:data-pilot-table "), csvs))
    return views


def main(argv):
    tool, corpus = argv[1], argv[2]
    lo_every = int(argv[4]) if len(argv) > 4 and argv[3] == "--lo" else 0
    cells = argv[4] if len(argv) > 4 and argv[3] == "--cells" else None
    files = os.path.join(corpus, "files")
    if not os.path.isdir(files):
        msg = f"corpus {files} missing"
        if os.environ.get("CI"):
            print(msg)
            return 1
        print(msg + ", skipped")
        return 77
    skipped = []
    try:
        import openpyxl  # noqa: F401
        have_openpyxl = True
    except ImportError:
        have_openpyxl = False
        skipped.append("openpyxl missing: its reading of the tables is not compared")
    if lo_every and not shutil.which("soffice"):
        ci = bool(os.environ.get("CI"))
        print(("FAIL under CI: " if ci else "skipped: ") +
              "LibreOffice (soffice) missing: no conversion is compared")
        return 1 if ci else 77
    failed = False
    total = equal = known = packages = 0
    dumps = [0, 0]  # cell dumps equal to the reference, equal to the input's own
    with tempfile.TemporaryDirectory() as tmp:
        for path in sorted(glob.glob(os.path.join(files, "*.xlsx"))):
            name = os.path.basename(path)
            try:
                zin = zipfile.ZipFile(path)
                parts = pivot_parts(zin)
            except zipfile.BadZipFile:
                continue
            if not any("pivotTables/" in p for p in parts):
                continue
            packages += 1
            if lo_every and (packages - 1) % lo_every != 0:
                continue
            out = os.path.join(tmp, "out.xlsx")
            r = subprocess.run([tool, path, out], capture_output=True, text=True, timeout=120)
            if r.returncode != 0:
                print(f"{name}: pivotpart failed: {r.stderr.strip()}")
                failed = True
                continue
            if lo_every:
                src = os.path.join(tmp, "in-" + name)
                shutil.copy(path, src)
                want, got = lo_views([src, out], tmp)
                if want is None or want != got:
                    print(f"{name}: LibreOffice converts the output differently")
                    failed = True
                else:
                    print(f"{name}: {want[0]} data pilot tables, {len(want[1])} sheets alike")
                continue
            out_rules = os.path.join(tmp, "out-rules.xlsx")
            r2 = subprocess.run([tool, "--rules", path, out_rules], capture_output=True,
                                text=True, timeout=120)
            if r2.returncode != 0 or r2.stderr != r.stderr or any(
                    zipfile.ZipFile(out).read(p) != zipfile.ZipFile(out_rules).read(p)
                    for p in parts):
                print(f"{name}: other pivot parts or reports read through the rules")
                failed = True
            d = subprocess.run([tool, "--dump", path], capture_output=True, text=True, timeout=120)
            if d.returncode != 0 or "table " not in d.stdout:
                print(f"{name}: --dump failed: {d.stderr.strip()}")
                failed = True
            zout = zipfile.ZipFile(out)
            for p in parts:
                a, b = os.path.join(tmp, "a.xml"), os.path.join(tmp, "b.xml")
                open(a, "wb").write(zin.read(p))
                open(b, "wb").write(zout.read(p))
                diff = xmlcanon.compare(a, b)
                if (name, p) in KNOWN:
                    known += 1
                    if diff is None:
                        print(f"{name} {p}: listed as different ({KNOWN[(name, p)]}) but equal")
                        failed = True
                    continue
                total += 1
                if diff is None:
                    equal += 1
                else:
                    print(f"{name} {p}: {diff}")
            ref = os.path.join(corpus, "expected", name + ".tsv")
            if cells and os.path.exists(ref):
                want = open(ref, "rb").read()
                got = subprocess.run([cells, out], capture_output=True).stdout
                if got == want:
                    dumps[0] += 1
                else:
                    own = subprocess.run([cells, path], capture_output=True).stdout
                    if got != own:
                        print(f"{name}: xlsxcells dumps the output differently")
                        failed = True
                    dumps[1] += 1
            if have_openpyxl:
                try:
                    want = openpyxl_view(path)
                except Exception as e:  # openpyxl cannot read the input: nothing to compare
                    want = f"unreadable: {type(e).__name__}"
                try:
                    got = openpyxl_view(out)
                except Exception as e:
                    got = f"unreadable: {type(e).__name__}"
                if want != got:
                    print(f"{name}: openpyxl reads\n  {got}\nagainst the input's\n  {want}")
                    failed = True
    share = equal / total if total else 0.0
    print(f"{packages} packages, {equal} / {total} pivot parts equal ({share:.3f}, floor {FLOOR}),"
          f" {known} listed")
    if cells:
        print(f"cell dumps: {dumps[0]} equal the reference, {dumps[1]} the input's own")
    if share < FLOOR and not lo_every:
        failed = True
    ci = bool(os.environ.get("CI"))
    for why in skipped:
        print(("FAIL under CI: " if ci else "skipped: ") + why)
    return 1 if failed or (skipped and ci) else 77 if skipped else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
