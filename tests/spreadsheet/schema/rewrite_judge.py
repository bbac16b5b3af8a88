#!/usr/bin/python3
"""Rewrites packages of the corpus with xlsxrewrite and lets other programs judge the output.

    rewrite_judge.py XLSXREWRITE CORPUS_DIR [--every N] [--lo COUNT] [--side] [--isolate]

- openpyxl loads each rewritten package whose input it loads, with equal sheet names, defined
  names, shared strings and, per cell with a format, its font, fill, border and number format;
  per worksheet equal cell values and formulas, merged ranges, hyperlinks, column widths,
  frozen panes, autofilter ranges, data validations, conditional-format ranges and the hash of
  the sheet protection (every N-th package; N = 1 for all);
- LibreOffice (headless) converts input and output of COUNT packages to CSV, every sheet, and
  the CSV files must be equal (0 leaves LibreOffice out);
- --side: only the packages holding comments, tables, chart sheets or external links, and for
  each also its notes (cell, text, author), tables (name, display name, range, column names,
  totals functions, style), chart sheets and external links (target, sheet names, cached
  values) as openpyxl reads them;
- --isolate judges each package in a process of its own, one after another, so memory stays
  that of one package (for a run over the whole corpus).

Skips (exit 77 with a message) when the corpus or a judge is missing, unless CI is set.
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import warnings

CSV_FILTER = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"


def skip(msg):
    if os.environ.get("CI"):
        print(msg)
        return 1
    print(msg + " (skipped)")
    return 77


def cells_of(ws):
    """The cells a sheet holds, row by row (iter_rows would make every cell of the used range,
    which a sheet that claims the whole grid makes unbounded)."""
    return [c for _, c in sorted(ws._cells.items())]


def colour(c):
    return None if c is None else (c.type, str(c.rgb), c.theme, c.indexed, c.tint)


def summary(path, side=False, wb=None):
    import openpyxl
    from openpyxl.reader.strings import read_string_table
    import zipfile

    wb = wb or openpyxl.load_workbook(path)
    names = sorted(((d.name, d.localSheetId, str(d.attr_text)) for d in wb.defined_names.definedName),
                   key=repr)
    strings = []
    with zipfile.ZipFile(path) as z:
        sst = [n for n in z.namelist() if n.endswith("sharedStrings.xml")]
        if sst:
            with z.open(sst[0]) as f:
                strings = [str(s) for s in read_string_table(f)]
    cells = []
    for ws in wb.worksheets:
        for c in cells_of(ws):
            if not c.has_style:
                continue
            fo, fi, bo = c.font, c.fill, c.border
            cells.append((ws.title, c.coordinate, fo.name, fo.sz, fo.b, fo.i, fo.u,
                          fo.strike, colour(fo.color), fi.fill_type, colour(fi.fgColor),
                          colour(fi.bgColor),
                          tuple((s.style, colour(s.color)) for s in
                                (bo.left, bo.right, bo.top, bo.bottom, bo.diagonal)),
                          c.number_format))
    out = (wb.sheetnames, names, strings, cells, [sheet_summary(ws) for ws in wb.worksheets])
    return out + side_summary(wb) if side else out


SIDE_PARTS = re.compile(r"xl/(chartsheets|tables|externalLinks)/[^/]+\.xml|xl/comments[^/]*\.xml")


def has_side_parts(path):
    import zipfile
    try:
        with zipfile.ZipFile(path) as z:
            return any(SIDE_PARTS.fullmatch(n) for n in z.namelist())
    except zipfile.BadZipFile:
        return False


def side_summary(wb):
    """What openpyxl reads of the parts beside the worksheets."""
    notes, tables = [], []
    for ws in wb.worksheets:
        notes += [(ws.title, c.coordinate, c.comment.text, c.comment.author)
                  for c in cells_of(ws) if c.comment is not None]
        for t in ws.tables.values():
            style = t.tableStyleInfo
            tables.append((ws.title, t.name, t.displayName, t.ref,
                           [(col.name, col.totalsRowFunction, col.totalsRowLabel)
                            for col in t.tableColumns],
                           None if style is None else (style.name, style.showRowStripes,
                                                       style.showColumnStripes,
                                                       style.showFirstColumn,
                                                       style.showLastColumn)))
    links = []
    for link in wb._external_links:
        book = link.externalBook
        cached = []
        if book is not None and book.sheetDataSet is not None:
            for data in book.sheetDataSet.sheetData:
                for r in data.row:
                    cached += [(data.sheetId, r.r, c.r, c.t, c.v) for c in r.cell]
        links.append((link.file_link.Target if link.file_link is not None else None,
                       [getattr(n, "val", n) for n in book.sheetNames.sheetName] if book and book.sheetNames
                       else None, cached))
    return notes, sorted(tables, key=repr), [cs.title for cs in wb.chartsheets], links


def formula_text(v):
    # Array and data-table formulas are objects; compare what they hold.
    if hasattr(v, "text") and hasattr(v, "ref"):
        return ("array", v.ref, v.text)
    if type(v).__name__ == "DataTableFormula":
        return ("table", tuple(sorted((k, str(x)) for k, x in dict(v).items())))
    return v


def sheet_summary(ws):
    values = [(c.coordinate, formula_text(c.value)) for c in cells_of(ws) if c.value is not None]
    links = sorted((c.coordinate, c.hyperlink.target, c.hyperlink.location)
                   for c in cells_of(ws) if c.hyperlink is not None)
    widths = sorted((k, d.width, d.min, d.max) for k, d in ws.column_dimensions.items()
                    if d.customWidth or d.width)
    validations = sorted((str(v.sqref), v.type, v.formula1, v.formula2)
                         for v in ws.data_validations.dataValidation)
    cf = sorted(str(r.sqref) for r in ws.conditional_formatting)
    return (values, sorted(str(m) for m in ws.merged_cells.ranges), links, widths,
            ws.freeze_panes, ws.auto_filter.ref, validations, cf, ws.protection.hashValue)


def judge_isolated(tool, files, side):
    """judge_openpyxl for each package in its own process; a process that dies fails."""
    try:
        import openpyxl  # noqa: F401
    except ImportError:
        return None, ["openpyxl missing"]
    n, fails = 0, []
    for f in files:
        r = subprocess.run([sys.executable, __file__, "--one", tool, f] +
                           (["--side"] if side else []), capture_output=True, text=True)
        last = r.stdout.strip().splitlines()[-1:] if r.returncode == 0 else []
        if not last or not last[0].startswith("judged "):
            n += 1
            fails.append(f"{os.path.basename(f)}: judge ended with {r.returncode}")
            continue
        count, _, fail = last[0][len("judged "):].partition(" ")
        n += int(count)
        if fail:
            fails.append(fail)
    return n, fails


def judge_one(tool, f, side):
    with tempfile.TemporaryDirectory() as tmp:
        n, fails = judge_openpyxl(tool, [f], tmp, side)
    print(f"judged {n or 0} {fails[0] if fails else ''}".rstrip())
    return 0


def judge_openpyxl(tool, files, tmp, side=False):
    warnings.filterwarnings("ignore")
    try:
        import openpyxl
    except ImportError:
        return None, ["openpyxl missing"]
    fails, n = [], 0
    for f in files:
        try:
            wb = openpyxl.load_workbook(f)
            want = summary(f, False, wb)
        except Exception:
            continue  # openpyxl does not load the input either
        if side:
            want += side_summary(wb)
        n += 1
        out = os.path.join(tmp, "out.xlsx")
        r = subprocess.run([tool, f, out], capture_output=True, text=True)
        if r.returncode != 0:
            fails.append(f"{os.path.basename(f)}: xlsxrewrite failed: {r.stderr.strip()}")
            continue
        try:
            got = summary(out, side)
        except Exception as e:
            fails.append(f"{os.path.basename(f)}: openpyxl does not load the output: {e}")
            continue
        for what, a, b in zip(("sheet names", "defined names", "shared strings", "cell formats",
                               "worksheets", "notes", "tables", "chart sheets",
                               "external links"), want, got):
            if a != b:
                fails.append(f"{os.path.basename(f)}: {what} differ")
                break
    return n, fails


def csv_of(soffice, files, outdir, profile):
    os.makedirs(outdir, exist_ok=True)
    subprocess.run([soffice, f"-env:UserInstallation=file://{profile}", "--headless",
                    "--convert-to", CSV_FILTER, "--outdir", outdir] + files,
                   capture_output=True, timeout=900)
    result = {}
    for p in glob.glob(os.path.join(outdir, "*.csv")):
        with open(p, "rb") as h:
            result[os.path.basename(p)] = h.read()
    return result


def judge_libreoffice(tool, files, tmp):
    soffice = shutil.which("soffice")
    if not soffice:
        return None, ["LibreOffice missing"]
    ins, outs = os.path.join(tmp, "in"), os.path.join(tmp, "out")
    os.makedirs(ins)
    os.makedirs(outs)
    chosen = []
    for f in files:
        base = os.path.basename(f)
        r = subprocess.run([tool, f, os.path.join(outs, base)], capture_output=True, text=True)
        if r.returncode == 0:
            shutil.copy(f, os.path.join(ins, base))
            chosen.append(base)
    profile = os.path.join(tmp, "profile")
    a = csv_of(soffice, [os.path.join(ins, b) for b in chosen], os.path.join(tmp, "a"), profile)
    b = csv_of(soffice, [os.path.join(outs, b) for b in chosen], os.path.join(tmp, "b"), profile)
    fails = [f"{name}: CSV differs" for name in sorted(set(a) | set(b)) if a.get(name) != b.get(name)]
    return len(chosen), fails


def main(argv):
    if argv[1] == "--one":
        return judge_one(argv[2], argv[3], "--side" in argv)
    tool, corpus = argv[1], argv[2]
    every = int(argv[argv.index("--every") + 1]) if "--every" in argv else 1
    lo = int(argv[argv.index("--lo") + 1]) if "--lo" in argv else 40
    files = sorted(glob.glob(os.path.join(corpus, "files", "*.xlsx")))
    if not files:
        return skip(f"corpus missing: {corpus}")
    side = "--side" in argv
    if side:
        files = [f for f in files if has_side_parts(f)]
    failed = False
    with tempfile.TemporaryDirectory() as tmp:
        if "--isolate" in argv:
            n, fails = judge_isolated(tool, files[::every], side)
        else:
            n, fails = judge_openpyxl(tool, files[::every], tmp, side)
        if n is None:
            return skip(fails[0])
        print(f"openpyxl: {n - len(fails)}/{n} rewritten packages equal")
        for f in fails:
            print("  " + f)
        failed |= bool(fails)
        if lo > 0:
            step = max(1, len(files) // lo)
            n, fails = judge_libreoffice(tool, files[::step][:lo], tmp)
            if n is None:
                return skip(fails[0])
            print(f"LibreOffice: {n} packages, {len(fails)} CSV files differ")
            for f in fails:
                print("  " + f)
            failed |= bool(fails)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
