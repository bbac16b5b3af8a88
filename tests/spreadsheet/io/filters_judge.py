#!/usr/bin/python3
"""Judges autofilters, conditional formats, tables and external links written by xlsxcopy.

usage: filters_judge.py XLSXCOPY CORPUS_DIR [--every N] [--lo-every N]

Every package of the xlsx-read conformance set whose sheets hold an autoFilter or a
conditionalFormatting, or which holds table or external-link parts, is copied; openpyxl reads
the original and the copy and must find, field by field, the same filter ranges and columns,
the same rule ranges, types, priorities, formulas, operators and differential formats, the same
tables (name, ref, columns, style) and the same links (target, sheet names, cached cells).
With --every N only every Nth such package is judged (a sample for CI). Every Nth judged
copy (all with --lo-every 1) is converted by LibreOffice to csv, which must succeed.
Packages openpyxl cannot read in the original are counted apart."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import warnings
import zipfile


def features(path):
    """The feature names a package holds, or None when it is no zip."""
    try:
        z = zipfile.ZipFile(path)
    except Exception:
        return None
    found = set()
    for n in z.namelist():
        if re.match(r"xl/worksheets/sheet\d*\.xml$", n):
            d = z.read(n)
            if b"<autoFilter" in d or b":autoFilter" in d:
                found.add("autofilter")
            if b"conditionalFormatting" in d:
                found.add("condfmt")
        if n.startswith("xl/tables/"):
            found.add("table")
        if n.startswith("xl/externalLinks/externalLink"):
            found.add("xlink")
    return found


def color_key(c):
    # An automatic colour is what an absent one means (openpyxl shows an absent one as 00000000).
    if c is None or c.type == "auto" or (c.type == "rgb" and c.rgb == "00000000"):
        return None
    return (c.type, c.rgb if c.type == "rgb" else c.theme if c.type == "theme" else c.indexed if c.type == "indexed" else c.auto, round(c.tint or 0, 6))


def dxf_key(dxf):
    """A differential format by what it shows (an explicit false equals an absent flag)."""
    if dxf is None:
        return None
    font = fill = border = None
    if dxf.font is not None:
        f = dxf.font
        font = (bool(f.b), bool(f.i), bool(f.strike), f.u, f.sz, color_key(f.color))
    if dxf.fill is not None:
        f = dxf.fill
        if hasattr(f, "patternType"):
            fill = (f.patternType, color_key(f.fgColor), color_key(f.bgColor))
        else:
            fill = repr(f)
    if dxf.border is not None:
        b = dxf.border
        border = tuple((getattr(b, side).style, color_key(getattr(b, side).color)) if getattr(b, side) is not None else None
                       for side in ("left", "right", "top", "bottom"))
        if all(x is None or x == (None, None) for x in border):
            border = None  # a border naming no edge draws nothing
    numfmt = dxf.numFmt.formatCode if dxf.numFmt is not None else None
    return (font, fill, border, numfmt)


def filter_key(af):
    if af is None:
        return None
    cols = []
    for c in af.filterColumn:
        f = c.filters
        cf = c.customFilters
        cols.append((
            c.colId,
            tuple(f.filter) if f is not None else None,
            f.blank if f is not None else None,
            len(f.dateGroupItem) if f is not None else None,
            (bool(cf._and), tuple((x.operator or "equal", x.val) for x in cf.customFilter)) if cf is not None else None,
            (c.top10.top, c.top10.percent, c.top10.val) if c.top10 is not None else None,
            c.dynamicFilter.type if c.dynamicFilter is not None else None,
            c.iconFilter.iconSet if c.iconFilter is not None else None,
        ))
    sort = None
    if af.sortState is not None:
        sort = (af.sortState.ref, tuple((s.ref, s.descending, s.sortBy) for s in af.sortState.sortCondition))
    return (af.ref or None, tuple(cols), sort)


def rule_key(r):
    # Empty formula slots are not written: the texts behind them move up.
    out = [r.type, r.priority, r.operator, tuple(f for f in (r.formula or ()) if f not in (None, "None", "")),
           r.stopIfTrue, r.text,
           r.rank, r.bottom, r.percent, r.aboveAverage, dxf_key(r.dxf)]
    if r.colorScale is not None:
        out.append(("cs", tuple((v.type, v.val) for v in r.colorScale.cfvo),
                    tuple(c.rgb if isinstance(c.rgb, str) else c.theme for c in r.colorScale.color)))
    if r.dataBar is not None:
        out.append(("db", tuple((v.type, v.val) for v in r.dataBar.cfvo)))
    if r.iconSet is not None:
        out.append(("is", r.iconSet.iconSet, r.iconSet.reverse,
                    tuple((v.type, v.val, v.gte is not False) for v in r.iconSet.cfvo)))
    return tuple(out)


def summary(path):
    import openpyxl
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        wb = openpyxl.load_workbook(path)
    s = {"sheets": []}
    for ws in wb.worksheets:
        cf = []
        for rng in ws.conditional_formatting:
            cf.append((str(rng.sqref), tuple(rule_key(r) for r in rng.rules)))
        tables = []
        for t in sorted(ws.tables.values(), key=lambda t: t.name):
            tables.append((t.name, t.displayName, t.ref, t.headerRowCount, t.totalsRowCount,
                           tuple((c.id, c.name, c.totalsRowFunction,
                                  c.calculatedColumnFormula.attr_text if c.calculatedColumnFormula is not None else None)
                                 for c in t.tableColumns),
                           t.tableStyleInfo.name if t.tableStyleInfo is not None else None,
                           filter_key(t.autoFilter)))
        af = filter_key(ws.auto_filter) if ws.auto_filter.ref or ws.auto_filter.filterColumn else None
        s["sheets"].append((ws.title, af, tuple(cf), tuple(tables)))
    links = []
    for link in wb._external_links:
        book = link.externalBook
        if book is None:
            links.append(("other",))
            continue
        cells = []
        if book.sheetDataSet is not None:
            for sd in book.sheetDataSet.sheetData:
                for row in sd.row:
                    for c in row.cell:
                        cells.append((sd.sheetId, c.r, c.t if c.t != "n" else None, c.v))
        names = tuple(n if isinstance(n, str) else n.val for n in book.sheetNames.sheetName) if book.sheetNames is not None else ()
        links.append((link.file_link.Target if link.file_link is not None else None, names, tuple(cells)))
    s["links"] = links
    return s


def cell_value_equal(a, b):
    # Numbers may be written in a shorter exact form ("1.0" against "1").
    if a == b:
        return True
    try:
        return float(a) == float(b)
    except (TypeError, ValueError):
        return False


def same_links(a, b):
    if len(a) != len(b):
        return False
    for x, y in zip(a, b):
        if x[:2] != y[:2] or len(x) != len(y):
            return False
        if len(x) > 2:
            if len(x[2]) != len(y[2]):
                return False
            for cx, cy in zip(x[2], y[2]):
                if cx[:3] != cy[:3] or not cell_value_equal(cx[3], cy[3]):
                    return False
    return True


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("xlsxcopy")
    ap.add_argument("corpus")
    ap.add_argument("--every", type=int, default=1)
    ap.add_argument("--lo-every", type=int, default=8)
    args = ap.parse_args()
    files_dir = os.path.join(args.corpus, "files")
    if not os.path.isdir(files_dir):
        if os.environ.get("CI"):
            print("missing corpus", files_dir)
            return 1
        print("SKIP: no corpus at", files_dir)
        return 77
    import openpyxl  # noqa: F401
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    counts = {"autofilter": 0, "condfmt": 0, "table": 0, "xlink": 0}
    failures, unreadable, checked, converted = [], 0, 0, 0
    with tempfile.TemporaryDirectory() as tmp:
        chosen = []
        for name in sorted(os.listdir(files_dir)):
            f = features(os.path.join(files_dir, name))
            if f:
                chosen.append((name, f))
        chosen = chosen[::max(args.every, 1)]
        for index, (name, found) in enumerate(chosen):
            for k in found:
                counts[k] += 1
            src = os.path.join(files_dir, name)
            out = os.path.join(tmp, "copy.xlsx")
            r = subprocess.run([args.xlsxcopy, src, out], capture_output=True, timeout=120)
            if r.returncode != 0:
                failures.append((name, "xlsxcopy: " + r.stderr.decode(errors="replace")[:200]))
                continue
            try:
                before = summary(src)
            except Exception:
                unreadable += 1
                continue
            try:
                after = summary(out)
            except Exception as e:
                failures.append((name, "openpyxl fails on the copy: %r" % e))
                continue
            checked += 1
            for sb, sa in zip(before["sheets"], after["sheets"]):
                for what, i in (("autofilter", 1), ("conditional formats", 2), ("tables", 3)):
                    if sb[i] != sa[i]:
                        failures.append((name, "%s of %s differ:\n  %r\n  %r" % (what, sb[0], sb[i], sa[i])))
            if not same_links(before["links"], after["links"]):
                failures.append((name, "links differ:\n  %r\n  %r" % (before["links"], after["links"])))
            if soffice and index % args.lo_every == 0:
                lo = os.path.join(tmp, "lo")
                os.makedirs(lo, exist_ok=True)
                r = subprocess.run([soffice, "-env:UserInstallation=file://" + os.path.join(tmp, "profile"),
                                    "--headless", "--convert-to", "csv", "--outdir", lo, out],
                                   capture_output=True, timeout=180)
                if r.returncode != 0 or not os.path.exists(os.path.join(lo, "copy.csv")):
                    failures.append((name, "LibreOffice does not convert the copy"))
                else:
                    converted += 1
                    os.remove(os.path.join(lo, "copy.csv"))
    print("packages: %r; judged %d, unreadable by openpyxl %d, converted by LibreOffice %d"
          % (counts, checked, unreadable, converted))
    for name, why in failures:
        print("FAIL", name, why)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
