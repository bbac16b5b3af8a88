#!/usr/bin/python3
"""Judges what points at cells after structure edits against LibreOffice: tables, validation
and conditional-format formulas, the pivot cache's source and the pivot table's location, chart
series references and defined names, read by openpyxl from our edited file and from
LibreOffice's own edit of the same workbook (python3-uno).

usage: struct_refs_judge.py make BASE.xlsx
       struct_refs_judge.py judge DIR

make: the workbook both programs edit. openpyxl writes sheet Data (the table Sales over A1:C6,
list values in H1:H3, limits in J8:J9, a list validation over $H$1:$H$3, an expression rule
and a cell-is rule, a bar chart over Data's cells, names), sheet Other (a chart and a
validation over Data's cells) and the chart sheet Graph (a chart over Data's cells); LibreOffice adds a pivot table over Data!A1:C6 on Other and
saves the package.
judge: DIR holds base.xlsx and, per edit of EDITS, ours_<edit>.xlsx written after our edit of
sheet Data. Prints one line per difference and exits 1 when there is one; 77 when openpyxl or
LibreOffice is missing."""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "schema", "pivot"))

try:
    import openpyxl
    import uno  # noqa: F401
    import lo_uno
except ImportError:
    sys.exit(77)
if not shutil.which("soffice"):
    sys.exit(77)

from lo_uno import prop  # noqa: E402

# The edits of sheet Data, as the C++ test makes them through the worksheet API.
EDITS = {
    "rows_top": lambda s: s.getRows().insertByIndex(0, 2),
    "rows_inside": lambda s: s.getRows().insertByIndex(3, 1),
    "rows_deleted_inside": lambda s: s.getRows().removeByIndex(2, 2),
    "row_deleted_limit": lambda s: s.getRows().removeByIndex(8, 1),
    "cols_before": lambda s: s.getColumns().insertByIndex(0, 1),
    "cols_deleted_after": lambda s: s.getColumns().removeByIndex(3, 2),
    "rows_moved": lambda s: move(s, rows(s, 0, 5), "A21"),
    "cells_moved": lambda s: move(s, "H1:H3", "M1"),
    "limits_moved": lambda s: move(s, "J8:J9", "K20"),
}


def rows(sheet, first, last):
    """The address of whole rows first..last (zero-based)."""
    return sheet.getCellRangeByPosition(0, first, sheet.getColumns().getCount() - 1,
                                        last).getRangeAddress()


def move(sheet, source, dest):
    """Cells moved as a cut and paste moves them: what points at them follows."""
    if isinstance(source, str):
        source = sheet.getCellRangeByName(source).getRangeAddress()
    sheet.moveRange(sheet.getCellRangeByName(dest).getCellAddress(), source)


def make_base(path):
    from openpyxl.chart import BarChart, Reference
    from openpyxl.formatting.rule import CellIsRule, FormulaRule
    from openpyxl.styles import PatternFill
    from openpyxl.workbook.defined_name import DefinedName
    from openpyxl.worksheet.datavalidation import DataValidation
    from openpyxl.worksheet.table import Table

    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Data"
    other = wb.create_sheet("Other")
    ws.append(["Region", "Units", "Price"])
    for row in [["North", 3, 10], ["South", 5, 20], ["East", 2, 30], ["West", 7, 40],
                ["North", 4, 50]]:
        ws.append(row)
    for r, v in enumerate(["a", "b", "c"], 1):
        ws.cell(r, 8, v)
    ws["J8"], ws["J9"] = 4, 30
    ws.add_table(Table(displayName="Sales", ref="A1:C6"))
    dv = DataValidation(type="list", formula1="$H$1:$H$3")
    dv.add("E2:E6")
    ws.add_data_validation(dv)
    fill = PatternFill(start_color="FFFF00", end_color="FFFF00", fill_type="solid")
    ws.conditional_formatting.add("B2:B6", FormulaRule(formula=["B2>$J$8"], fill=fill))
    ws.conditional_formatting.add("C2:C6", CellIsRule(operator="greaterThan", formula=["$J$9"],
                                                      fill=fill))
    chart = BarChart()
    chart.add_data(Reference(ws, min_col=2, min_row=1, max_row=6), titles_from_data=True)
    chart.set_categories(Reference(ws, min_col=1, min_row=2, max_row=6))
    ws.add_chart(chart, "L2")
    chart2 = BarChart()
    chart2.add_data(Reference(ws, min_col=3, min_row=1, max_row=6), titles_from_data=True)
    other.add_chart(chart2, "E2")
    graph = wb.create_chartsheet("Graph")
    chart3 = BarChart()
    chart3.add_data(Reference(ws, min_col=3, min_row=1, max_row=6), titles_from_data=True)
    chart3.set_categories(Reference(ws, min_col=1, min_row=2, max_row=6))
    graph.add_chart(chart3)
    dv2 = DataValidation(type="list", formula1="Data!$H$1:$H$3")
    dv2.add("A1")
    other.add_data_validation(dv2)
    wb.defined_names.append(DefinedName("Units", attr_text="Data!$B$2:$B$6"))
    wb.defined_names.append(DefinedName("Limit", attr_text="Data!$J$8"))

    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "openpyxl.xlsx")
        wb.save(src)
        with lo_uno.office(tmp) as desktop:
            doc = desktop.loadComponentFromURL("file://" + src, "_blank", 0, (prop("Hidden", True),))
            try:
                data = doc.Sheets.getByName("Data")
                target = doc.Sheets.getByName("Other")
                pilots = target.getDataPilotTables()
                desc = pilots.createDataPilotDescriptor()
                desc.setSourceRange(data.getCellRangeByName("A1:C6").getRangeAddress())
                from com.sun.star.sheet.DataPilotFieldOrientation import ROW, DATA
                from com.sun.star.sheet.GeneralFunction import SUM
                fields = desc.getDataPilotFields()
                fields.getByIndex(0).Orientation = ROW
                units = fields.getByIndex(1)
                units.Orientation = DATA
                units.Function = SUM
                pilots.insertNewByName("Pivot", target.getCellRangeByName("A10").getCellAddress(),
                                       desc)
                doc.storeToURL("file://" + os.path.abspath(path),
                               (prop("FilterName", "Calc MS Excel 2007 XML"),))
            finally:
                doc.close(True)


def lo_edit(desktop, src, dst, edit):
    doc = desktop.loadComponentFromURL("file://" + src, "_blank", 0, (prop("Hidden", True),))
    try:
        edit(doc.Sheets.getByName("Data"))
        doc.storeToURL("file://" + dst, (prop("FilterName", "Calc MS Excel 2007 XML"),))
    finally:
        doc.close(True)


def norm(text):
    """A reference or formula text without the quotes around sheet names or a leading '='."""
    if text is None:
        return None
    text = str(text).replace("'", "")
    return text[1:] if text.startswith("=") else text


def norm_ref(text):
    """A chart reference without '$', one cell written as an area (B1:B1) as the cell."""
    text = norm(text)
    if text is None:
        return None
    text = text.replace("$", "")
    sheet, _, area = text.rpartition("!")
    first, _, last = area.partition(":")
    return (sheet + "!" if sheet else "") + (first if first == last else area)


def ref_of(source):
    if source is None:
        return None
    for kind in ("numRef", "strRef"):
        r = getattr(source, kind, None)
        if r is not None and r.f:
            return norm_ref(r.f)
    return None


def cache_of(source):
    """The number of points a series' value cache counts, and the values it holds."""
    ref = getattr(source, "numRef", None) if source is not None else None
    cache = ref.numCache if ref is not None else None
    if cache is None:
        return None
    return (cache.ptCount, tuple(float(p.v) for p in cache.pt))


def series_of(sheet):
    """A sheet's chart series: name, category and value references and the value cache."""
    series = []
    for chart in sheet._charts:
        for ser in chart.series:
            tx = ser.tx.strRef.f if ser.tx is not None and ser.tx.strRef is not None else None
            series.append((norm_ref(tx), ref_of(ser.cat), ref_of(ser.val), cache_of(ser.val)))
    return series


def summary(path):
    wb = openpyxl.load_workbook(path)
    s = {"names": sorted((d.name, norm(d.attr_text)) for d in wb.defined_names.definedName
                         if not d.name.startswith("_xlnm"))}
    for ws in wb.chartsheets:
        s[ws.title + " chart series"] = sorted(set(series_of(ws)), key=repr)
    for ws in wb.worksheets:
        t = ws.title
        s[t + " tables"] = sorted((name, ref) for name, ref in ws.tables.items())
        s[t + " validations"] = sorted((str(v.sqref), norm(v.formula1), norm(v.formula2))
                                       for v in ws.data_validations.dataValidation)
        cf = []
        for rng, rules in ws.conditional_formatting._cf_rules.items():
            for rule in rules:
                cf.append((str(rng.sqref), rule.type, rule.operator,
                           tuple(norm(f) for f in rule.formula)))
        s[t + " conditional formats"] = sorted(cf)
        series = series_of(ws)
        # LibreOffice's moveRange leaves a second copy of a chart anchored in the moved cells;
        # the series are compared as a set.
        s[t + " chart series"] = sorted(set(series), key=repr)
        pivots = []
        for p in ws._pivots:
            src = p.cache.cacheSource.worksheetSource
            pivots.append((p.location.ref, norm(src.sheet), src.ref))
        s[t + " pivots"] = sorted(pivots)
    return s


def judge(d):
    faults = []
    with tempfile.TemporaryDirectory() as tmp:
        with lo_uno.office(tmp) as desktop:
            for name, edit in EDITS.items():
                lo = os.path.join(tmp, "lo_%s.xlsx" % name)
                lo_edit(desktop, os.path.join(d, "base.xlsx"), lo, edit)
                ours, theirs = summary(os.path.join(d, "ours_%s.xlsx" % name)), summary(lo)
                # LibreOffice leaves the list formula of Data's own validation where it was,
                # while it moves the same list named from sheet Other; the list Other names is
                # the one expected on Data too.
                listed = [v[1] for v in theirs["Other validations"]]
                theirs["Data validations"] = [
                    (v[0], listed[0].replace("Data!", "") if listed else v[1], v[2])
                    for v in theirs["Data validations"]]
                for key in sorted(set(ours) | set(theirs)):
                    if ours.get(key) != theirs.get(key):
                        faults.append("%s %s: ours %r, LibreOffice %r" %
                                      (name, key, ours.get(key), theirs.get(key)))
    return faults


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "show":
        import pprint
        pprint.pprint(summary(sys.argv[2]))
        return
    if len(sys.argv) != 3 or sys.argv[1] not in ("make", "judge"):
        sys.exit("usage: struct_refs_judge.py make BASE.xlsx | judge DIR")
    if sys.argv[1] == "make":
        make_base(sys.argv[2])
        return
    faults = judge(os.path.abspath(sys.argv[2]))
    for f in faults:
        print(f)
    sys.exit(1 if faults else 0)


main()
