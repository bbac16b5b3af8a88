#!/usr/bin/python3
"""Counts what tools/xlsxcopy keeps of the public spreadsheet corpus.

usage: keep_corpus.py XLSXCOPY XLSXCELLS CORPUS_DIR [--every N] [--lo-every N] [--list]

For every Nth package: read (xlsxcells reads it), written (xlsxcopy writes a copy that passes
`unzip -t`), openpyxl-equal (openpyxl loads the copy when it loads the original, with the same
cell values, merged areas, defined names (a quoted plain sheet name taken as unquoted), print
areas and titles, pictures, charts, tables and notes) and LibreOffice-equal (LibreOffice
converts original and copy to .ods with the same cell values, print ranges and named ranges;
every Mth written package, in batches of one LibreOffice run). --list prints each file that
is not equal."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import warnings

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from keep_judge import ods_facts  # noqa: E402


def run(cmd):
    return subprocess.run(cmd, capture_output=True, timeout=300)


def facts(path):
    import openpyxl
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            wb = openpyxl.load_workbook(path)
    except Exception:
        return None
    plain = lambda t: re.sub(r"'([A-Za-z0-9_.]+)'!", r"\1!", t or "")  # noqa: E731
    # A global name has no sheet id: it sorts before the local names of the same text.
    names = sorted((n.name, -1 if n.localSheetId is None else n.localSheetId,
                    plain(n.attr_text)) for n in wb.defined_names.definedName)
    sheets = []
    for ws in wb.worksheets:
        cells = {c.coordinate: c.value for row in ws.iter_rows() for c in row
                 if c.value is not None}
        sheets.append((ws.title, cells, sorted(str(m) for m in ws.merged_cells.ranges),
                       plain(str(ws.print_area)), ws.print_title_rows, ws.print_title_cols,
                       len(ws._images), len(ws._charts), sorted(ws.tables),
                       sum(1 for c in ws._cells.values() if c.comment)))
    return names, sheets


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("copy")
    ap.add_argument("cells")
    ap.add_argument("corpus")
    ap.add_argument("--every", type=int, default=1)
    ap.add_argument("--lo-every", type=int, default=1)
    ap.add_argument("--list", action="store_true")
    args = ap.parse_args()
    files = sorted(f for f in os.listdir(os.path.join(args.corpus, "files"))
                   if f.endswith((".xlsx", ".xlsm")))[::args.every]
    read = written = py_loaded = py_equal = 0
    lo_pairs = []
    with tempfile.TemporaryDirectory() as tmp:
        for k, name in enumerate(files):
            src = os.path.join(args.corpus, "files", name)
            if run([args.cells, src]).returncode != 0:
                continue
            read += 1
            out = os.path.join(tmp, "%04d-copy.xlsx" % k)
            if run([args.copy, src, out]).returncode != 0 or \
                    run(["unzip", "-tqq", out]).returncode != 0:
                if args.list:
                    print("not written:", name)
                continue
            written += 1
            a = facts(src)
            if a is not None:
                py_loaded += 1
                if facts(out) == a:
                    py_equal += 1
                elif args.list:
                    print("openpyxl differs:", name)
            if written % args.lo_every == 0:
                link = os.path.join(tmp, "%04d.xlsx" % k)
                shutil.copyfile(src, link)
                lo_pairs.append((name, link, out))
            else:
                os.remove(out)
        lo_equal = lo_done = 0
        if shutil.which("soffice"):
            outdir = os.path.join(tmp, "ods")
            for i in range(0, len(lo_pairs), 10):
                batch = lo_pairs[i:i + 10]
                try:  # a batch LibreOffice does not finish counts as not converted
                    run(["soffice", "--headless", "-env:UserInstallation=file://" + tmp + "/lo",
                         "--convert-to", "ods", "--outdir", outdir] +
                        [p for _, a, b in batch for p in (a, b)])
                except subprocess.TimeoutExpired:
                    pass
            for name, a, b in lo_pairs:
                ods = [os.path.join(outdir, os.path.splitext(os.path.basename(p))[0] + ".ods")
                       for p in (a, b)]
                if not os.path.exists(ods[0]):
                    continue  # LibreOffice does not read the original either
                lo_done += 1
                try:
                    same = os.path.exists(ods[1]) and ods_facts(ods[0]) == ods_facts(ods[1])
                except Exception:
                    same = False
                lo_equal += same
                if not same and args.list:
                    print("LibreOffice differs:", name)
    print("%d files, %d read, %d written, openpyxl-equal %d of %d it loads, "
          "LibreOffice-equal %d of %d it converts" %
          (len(files), read, written, py_equal, py_loaded, lo_equal, lo_done))
    return 0


if __name__ == "__main__":
    sys.exit(main())
