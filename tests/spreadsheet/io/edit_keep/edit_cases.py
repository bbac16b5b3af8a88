"""The structure edits of the edit judge and what is compared after each, shared by the judge
(edit_keep_judge.py) and the script that made its goldens once (lo_goldens.py).

Each case: an id, the edit as xlsxcopy takes it (1-based) and the same edit as LibreOffice's
sheet interface takes it (0-based index, count)."""
import re
import xml.etree.ElementTree as ET
import zipfile

# (id, xlsxcopy option, sheet, 1-based first line, count)
CASES = [
    ("rows-before", "--insert-rows", "Frakt", 1, 2),
    ("rows-inside", "--insert-rows", "Frakt", 3, 1),
    ("rows-after", "--insert-rows", "Frakt", 8, 2),
    ("del-rows-inside", "--delete-rows", "Frakt", 3, 1),
    ("del-rows-sparkline", "--delete-rows", "Frakt", 2, 1),
    ("del-rows-after", "--delete-rows", "Frakt", 8, 1),
    ("cols-before", "--insert-cols", "Frakt", 1, 1),
    ("cols-inside", "--insert-cols", "Frakt", 2, 1),
    ("cols-after", "--insert-cols", "Frakt", 5, 1),
    ("del-cols-inside", "--delete-cols", "Frakt", 2, 1),
    ("del-cols-sparkline", "--delete-cols", "Frakt", 4, 1),
    ("del-cols-after", "--delete-cols", "Frakt", 9, 1),
]

# Facts that wait for whole-column and whole-row references and structured references to
# follow edits (their own change): a cell or name whose golden formula matches one of these is
# not compared yet. Remove a pattern once its references follow.
AWAITING = []


# Cases waiting for the same change: deleting a table's column while a formula names one of
# its columns makes the save fail today.
AWAITING_CASES = set()

# Where this component differs from LibreOffice on purpose: (case, fact) -> why.
DIFFERENCES = {
    ("cols-inside", "Frakt!B1"): "a column inserted inside a table gets a header named as its "
                                 "table column (Column1), which the file format needs; "
                                 "LibreOffice leaves the cell empty",
}


def awaiting(formula):
    return any(re.search(p, formula or "") for p in AWAITING)


def plain_refs(formula):
    """A formula with every reference that holds #REF! (C#REF!, #REF!2:#REF!4, $A#REF!:$XFD#REF!,
    with or without its sheet) written as #REF!, the form this component writes a deleted
    reference in."""
    sheet = r"(?:\$?(?:'[^']+'|[A-Za-z_][\w]*)[.!])?"  # Frakt! or LibreOffice's $Frakt.
    ref = sheet + r"(?:\$?[A-Z]{0,3}\$?#REF!\$?[0-9]*|\$?[A-Z]{1,3}\$?[0-9]+)"
    return re.sub(r"%s(?::%s)?" % (ref, ref),
                  lambda m: "#REF!" if "#REF!" in m.group(0) else m.group(0), formula or "")


def lo_edit(doc, case):
    """The case's edit made by LibreOffice on the loaded document."""
    _, option, sheet, first, count = case
    s = doc.getSheets().getByName(sheet)
    lines = s.getRows() if "rows" in option else s.getColumns()
    if option.startswith("--insert"):
        lines.insertByIndex(first - 1, count)
    else:
        lines.removeByIndex(first - 1, count)


def lo_facts(doc):
    """What LibreOffice reads of a document: sheet names; per cell of Frakt and Other its
    formula (or "") and value; the named ranges; the database ranges (tables) with their
    areas; the cells the pictures of Frakt are anchored to. (Row heights are left out: on
    load LibreOffice fits the height of a row without customHeight again, on some edits.)"""
    from com.sun.star.table.CellContentType import FORMULA, TEXT
    doc.calculateAll()
    sheets = doc.getSheets()
    facts = {"sheets": list(sheets.getElementNames()), "cells": {}, "names": {}, "tables": {},
             "pictures": []}
    for name in ("Frakt", "Other"):
        sheet = sheets.getByName(name)
        cursor = sheet.createCursor()
        cursor.gotoEndOfUsedArea(False)
        end = cursor.getRangeAddress()
        for row in range(end.EndRow + 1):
            for col in range(end.EndColumn + 1):
                cell = sheet.getCellByPosition(col, row)
                kind = cell.getType()
                if kind.value == "EMPTY":
                    continue
                formula = cell.getFormula() if kind == FORMULA else ""
                text = kind == TEXT or (kind == FORMULA and cell.FormulaResultType2 == 2)
                value = cell.getString() if text else round(cell.getValue(), 9)
                if kind == FORMULA and cell.getError():
                    value = "#error"
                facts["cells"]["%s!%s" % (name, cell.AbsoluteName.split(".")[-1]
                                          .replace("$", ""))] = [formula, value]
    ranges = doc.NamedRanges
    for n in ranges.getElementNames():
        facts["names"][n] = ranges.getByName(n).getContent()
    dbs = doc.DatabaseRanges
    for n in dbs.getElementNames():
        a = dbs.getByName(n).getDataArea()
        facts["tables"][n] = [a.Sheet, a.StartColumn, a.StartRow, a.EndColumn, a.EndRow]
    page = sheets.getByName("Frakt").getDrawPage()
    for i in range(page.getCount()):
        anchor = page.getByIndex(i).Anchor
        if hasattr(anchor, "getCellAddress"):
            a = anchor.getCellAddress()
            facts["pictures"].append([a.Column, a.Row])
        else:
            facts["pictures"].append(None)
    facts["pictures"].sort(key=str)
    return facts


# What the extension list and the row heights hold after each edit, by the rule the sheet's own
# areas follow (an area from the edited line on moves, one spanning it grows or shrinks, one
# wholly deleted goes, and an object whose cell went goes with it).
BOOK_SPARKLINES = [("B2:C2", "D2"), ("B3:C3", "D3"), ("B4:C4", "D4")]
BOOK_DATABAR = "C2:C4"
BOOK_HEIGHTS = {2: 24.75, 6: 30.0}


def col_number(letters):
    n = 0
    for ch in letters:
        n = n * 26 + ord(ch) - 64
    return n


def col_letters(n):
    s = ""
    while n:
        n, r = divmod(n - 1, 26)
        s = chr(65 + r) + s
    return s


def follow_lines(first, last, case):
    """Lines first..last (1-based) after the case's edit on their axis; None when all went."""
    _, option, _, at, count = case
    if option.startswith("--insert"):
        return (first + count if first >= at else first, last + count if last >= at else last)
    end = at + count - 1
    keep = [k for k in range(first, last + 1) if not at <= k <= end]
    if not keep:
        return None
    shift = lambda k: k - count if k > end else k  # noqa: E731
    return shift(keep[0]), shift(keep[-1])


def follow_area(area, case):
    """An area text ("B2:C2", "D2") after the case's edit of Frakt; None when it went."""
    m = re.fullmatch(r"([A-Z]+)(\d+)(?::([A-Z]+)(\d+))?", area)
    c1, r1 = col_number(m.group(1)), int(m.group(2))
    c2, r2 = (col_number(m.group(3)), int(m.group(4))) if m.group(3) else (c1, r1)
    if "rows" in case[1]:
        lines = follow_lines(r1, r2, case)
        if lines is None:
            return None
        r1, r2 = lines
    else:
        lines = follow_lines(c1, c2, case)
        if lines is None:
            return None
        c1, c2 = lines
    one = "%s%d" % (col_letters(c1), r1)
    return one if (c1, r1) == (c2, r2) else "%s:%s%d" % (one, col_letters(c2), r2)


def expected_ext(case):
    sparklines = []
    for data, cell in BOOK_SPARKLINES:
        moved = follow_area(cell, case)
        if moved:
            sparklines.append([follow_area(data, case), moved])
    bar = follow_area(BOOK_DATABAR, case)
    return {"sparklines": sorted(sparklines), "dataBars": [bar] if bar else []}


def expected_heights(case):
    if "rows" not in case[1]:
        return dict(BOOK_HEIGHTS)
    out = {}
    for row, height in BOOK_HEIGHTS.items():
        moved = follow_lines(row, row, case)
        if moved:
            out[moved[0]] = height
    return out


def plain_area(text):
    """"Frakt!B2:B2" and "$B$2" as "B2"; the sheet name dropped."""
    text = (text or "").split("!")[-1].replace("$", "")
    parts = text.split(":")
    return parts[0] if len(parts) == 2 and parts[0] == parts[1] else text


X14 = "{http://schemas.microsoft.com/office/spreadsheetml/2009/9/main}"
XM = "{http://schemas.microsoft.com/office/excel/2006/main}"
MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"


def ext_ranges(path):
    """The ranges of the first worksheet's extension list in a package: each sparkline's data
    and cell, each 2010 conditional format's areas."""
    with zipfile.ZipFile(path) as z:
        root = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
    sparklines = sorted([plain_area(s.findtext(XM + "f")), plain_area(s.findtext(XM + "sqref"))]
                        for s in root.iter(X14 + "sparkline"))
    formats = sorted(plain_area(c.findtext(XM + "sqref"))
                     for c in root.iter(X14 + "conditionalFormatting"))
    return {"sparklines": sparklines, "dataBars": formats}


# ---- edits through and beside objects that stand in fixed places (objects_book.py) ----------

# Edits that would cut through an object: refused with a message naming it and its place, and
# no copy written. (id, option, sheet, 1-based first line, count, message)
REFUSED = [
    ("pivot-rows-inside", "--insert-rows", "Objekt", 14, 1,
     'Can not change part of the pivot table "Pivot1" at Objekt!J12:K16'),
    ("pivot-col-deleted", "--delete-cols", "Objekt", 11, 1,
     'Can not change part of the pivot table "Pivot1" at Objekt!J12:K16'),
    ("data-table-results-cols", "--insert-cols", "Objekt", 8, 1,
     "Can not change part of the data table at Objekt!F7:H9"),
    ("data-table-results-row", "--delete-rows", "Objekt", 9, 1,
     "Can not change part of the data table at Objekt!F7:H9"),
    ("data-table-formula-row", "--delete-rows", "Objekt", 7, 1,
     "Can not change part of the data table at Objekt!F7:H9"),
    ("data-table-input-col", "--delete-cols", "Objekt", 6, 1,
     "Can not change part of the data table at Objekt!F7:H9"),
    ("table-header-row", "--delete-rows", "Objekt", 1, 1,
     'Can not delete the header row of the table "T" at Objekt!A1:C4'),
]

# Edits wholly above, below or beside the objects move them whole; a run of table columns
# shrinks to the columns left when its end column goes. (id, option, sheet, first, count,
# facts): the data table's results area and input cells, the pivot report's place, the cell of
# the run's sum with its formula (either form) and value.
MOVED = [
    ("objects-rows-above", "--insert-rows", "Objekt", 5, 2,
     {"data_table": ["G10:H11", "E12", "E13"], "pivot": "J14:K18",
      "run": ["E1", ["SUM(T[[A]:[B]])"], 66]}),
    ("objects-col-left", "--insert-cols", "Objekt", 4, 1,
     {"data_table": ["H8:I9", "F10", "F11"], "pivot": "K12:L16",
      "run": ["F1", ["SUM(T[[A]:[B]])"], 66]}),
    ("run-end-col-deleted", "--delete-cols", "Objekt", 2, 1,
     {"data_table": ["F8:G9", "D10", "D11"], "pivot": "I12:J16",
      "run": ["D1", ["SUM(T[[A]:[A]])", "SUM(T[A])"], 6]}),
    ("run-first-col-deleted", "--delete-cols", "Objekt", 1, 1,
     {"data_table": ["F8:G9", "D10", "D11"], "pivot": "I12:J16",
      "run": ["D1", ["SUM(T[[B]:[B]])", "SUM(T[B])"], 60]}),
]
# The data table's results, row by row, wherever it stands.
DATA_TABLE_VALUES = [10, 15, 14, 21]


def object_facts(path):
    """The data table's results area and input cells, and the pivot report's place, as the
    package states them."""
    with zipfile.ZipFile(path) as z:
        sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
        pivots = [n for n in z.namelist() if re.match(r"xl/pivotTables/pivotTable\d+\.xml$", n)]
        location = ET.fromstring(z.read(pivots[0])).find(MAIN + "location") if pivots else None
    tables = [[f.get("ref"), f.get("r1"), f.get("r2")] for f in sheet.iter(MAIN + "f")
              if f.get("t") == "dataTable"]
    return {"data_table": tables[0] if len(tables) == 1 else tables,
            "pivot": location.get("ref") if location is not None else None}
