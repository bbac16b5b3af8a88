#!/usr/bin/python3
"""Writes, per spreadsheet package, the context its formulas need and every formula text.

    extract.py OUT_DIR FILE.xlsx...

One OUT_DIR/<file>.ctx per readable package, lines of tab-separated fields (tabs, line breaks
and backslashes escaped with a backslash), read by tools/xlsfmla (FormulaBook.h):
    sheet NAME                                  every sheet in workbook order
    name SCOPE NAME TEXT                        defined names (SCOPE -1 for the workbook)
    table SHEET NAME C1 R1 C2 R2 HEADER TOTALS COL...   tables, 0-based area
    book FILE SHEET...                          external books in reference order
    formula ORIGIN SHEET COL ROW TEXT [MCOL MROW EXPECTED]
ORIGIN is cell, shared (a shared formula's master), dep (a shared formula's dependent: its
master's TEXT at MCOL MROW, EXPECTED the reference translation of openpyxl when installed),
name, cf (conditional format) or dv (data validation).
"""
import os
import posixpath
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
RNS = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
PNS = "{http://schemas.openxmlformats.org/package/2006/relationships}"

try:
    from openpyxl.formula.translate import Translator
except ImportError:  # the dependents are then compiled but not judged: corpus_formulas.py skips
    Translator = None


def esc(s):
    return (s.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")
            .replace("\r", "\\r"))


def cell_pos(ref):
    m = re.match(r"\$?([A-Za-z]+)\$?(\d+)", ref)
    if not m:
        return None
    col = 0
    for ch in m.group(1).upper():
        col = col * 26 + ord(ch) - 64
    return col - 1, int(m.group(2)) - 1


def area(ref):
    parts = ref.split(":")
    a = cell_pos(parts[0])
    b = cell_pos(parts[-1])
    return a, b


def col_name(c):
    s = ""
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        s = chr(65 + r) + s
    return s


def rels(z, part):
    d, f = posixpath.split(part)
    path = posixpath.join(d, "_rels", f + ".rels")
    out = {}
    if path not in z.namelist():
        return out
    for r in ET.fromstring(z.read(path)).iter(PNS + "Relationship"):
        t = r.get("Target", "")
        if r.get("TargetMode") != "External":
            t = posixpath.normpath(posixpath.join(d, t)) if not t.startswith("/") else t[1:]
        out[r.get("Id")] = t
    return out


def extract(path):
    z = zipfile.ZipFile(path)
    wb_part = "xl/workbook.xml"
    for r in ET.fromstring(z.read("_rels/.rels")).iter(PNS + "Relationship"):
        if r.get("Type", "").endswith("/officeDocument"):
            wb_part = r.get("Target").lstrip("/")
    wb = ET.fromstring(z.read(wb_part))
    wrels = rels(z, wb_part)
    lines, formulas = [], []
    sheets = []
    for i, s in enumerate(wb.iter(NS + "sheet")):
        lines.append(f"sheet\t{esc(s.get('name'))}")
        sheets.append(wrels.get(s.get(RNS + "id")))
    for n in wb.iter(NS + "definedName"):
        scope = n.get("localSheetId", "-1")
        text = n.text or ""
        lines.append(f"name\t{scope}\t{esc(n.get('name'))}\t{esc(text)}")
        formulas.append(("name", int(scope), -1, -1, text, None))
    for ref in wb.iter(NS + "externalReference"):
        part = wrels.get(ref.get(RNS + "id"))
        if not part or part not in z.namelist():
            lines.append("book\t?")
            continue
        link = ET.fromstring(z.read(part))
        book = link.find(NS + "externalBook")
        if book is None:
            lines.append("book\t?")
            continue
        target = rels(z, part).get(book.get(RNS + "id"), "?")
        names = [s.get("val") for s in book.iter(NS + "sheetName")]
        lines.append("\t".join(["book", esc(target)] + [esc(n) for n in names]))
    for idx, part in enumerate(sheets):
        if not part or part not in z.namelist():
            continue
        root = ET.fromstring(z.read(part))
        srels = rels(z, part)
        for tp in root.iter(NS + "tablePart"):
            tpart = srels.get(tp.get(RNS + "id"))
            if not tpart or tpart not in z.namelist():
                continue
            t = ET.fromstring(z.read(tpart))
            (c1, r1), (c2, r2) = area(t.get("ref"))
            cols = [c.get("name", "") for c in t.iter(NS + "tableColumn")]
            lines.append("\t".join(["table", str(idx), esc(t.get("displayName") or t.get("name")),
                                    str(c1), str(r1), str(c2), str(r2),
                                    t.get("headerRowCount", "1"), t.get("totalsRowCount", "0")]
                                   + [esc(c) for c in cols]))
        masters = {}
        for c in root.iter(NS + "c"):
            f = c.find(NS + "f")
            if f is None or not c.get("r"):
                continue
            pos = cell_pos(c.get("r"))
            kind = f.get("t", "normal")
            if kind == "dataTable":
                continue
            if kind == "shared" and f.text:
                masters[f.get("si")] = (pos, f.text)
                formulas.append(("shared", idx, pos[0], pos[1], f.text, None))
            elif kind == "shared":
                m = masters.get(f.get("si"))
                if m:
                    formulas.append(("dep", idx, pos[0], pos[1], m[1], m[0]))
            elif f.text:
                formulas.append(("cell", idx, pos[0], pos[1], f.text, None))
        for cf in root.iter(NS + "conditionalFormatting"):
            first = cell_pos((cf.get("sqref") or "A1").split()[0]) or (0, 0)
            for fe in cf.iter(NS + "formula"):
                formulas.append(("cf", idx, first[0], first[1], fe.text or "", None))
        for dv in root.iter(NS + "dataValidation"):
            first = cell_pos((dv.get("sqref") or "A1").split()[0]) or (0, 0)
            for tag in ("formula1", "formula2"):
                fe = dv.find(NS + tag)
                if fe is not None and fe.text:
                    formulas.append(("dv", idx, first[0], first[1], fe.text, None))
    for origin, sheet, col, row, text, master in formulas:
        fields = ["formula", origin, str(sheet), str(col), str(row), esc(text)]
        if master:
            expected = ""
            if Translator:
                try:
                    src = col_name(master[0]) + str(master[1] + 1)
                    dst = col_name(col) + str(row + 1)
                    expected = Translator("=" + text, origin=src).translate_formula(dst)[1:]
                except Exception:
                    expected = ""
            fields += [str(master[0]), str(master[1]), esc(expected)]
        lines.append("\t".join(fields))
    return lines


def main(argv):
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    written = 0
    for path in argv[2:]:
        try:
            lines = extract(path)
        except (zipfile.BadZipFile, KeyError, ET.ParseError, ValueError, TypeError):
            continue  # a package no reader takes; the package readers judge those
        with open(os.path.join(out, os.path.basename(path) + ".ctx"), "w",
                  encoding="utf-8") as h:
            h.write("\n".join(lines) + "\n")
        written += 1
    print(f"{written} packages")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
