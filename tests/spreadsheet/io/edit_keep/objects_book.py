#!/usr/bin/python3
"""Writes the workbook of objects that stand in fixed places, which the structure-edit judge
edits through and beside: objects_book.py OUT.xlsx

Sheet Objekt (written part by part, as a leading desktop program writes them):
- table T over A1:C4 (columns A, B, C: 1 2 3, 10 20 30, 100 200 300) and E1 =SUM(T[[A]:[B]]);
- a two-input data table: its formula =E10*E11 in the corner F7, the row inputs 2 and 3 in
  G7:H7, the column inputs 5 and 7 in F8:F9, the results G8:H9 (row input cell E10, column
  input cell E11);
- a pivot report over A1:C4 at J12:K16 (rows: A, columns: none, values: Sum of B)."""
import sys
import zipfile

S = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PR = "http://schemas.openxmlformats.org/package/2006/relationships"
OD = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
ML = "application/vnd.openxmlformats-officedocument.spreadsheetml."
HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'

# Where each object stands (1-based rows and columns, inclusive).
TABLE = (1, 4, 1, 3)
DATA_TABLE = (7, 9, 6, 8)  # corner row and column included
PIVOT = (12, 16, 10, 11)


def rels(items):
    """A relationship part of (id, type without its namespace, target) items."""
    return (HEAD + '<Relationships xmlns="%s">%s</Relationships>' %
            (PR, "".join('<Relationship Id="%s" Type="%s" Target="%s"/>' % (i, OD + t, target)
                         for i, t, target in items)))


def styles(ext=""):
    """A style sheet of one font, fill, border and cell format; ext before its end tag."""
    return HEAD + (
        '<styleSheet xmlns="%s"><fonts count="1"><font><sz val="11"/><name val="Calibri"/>'
        '</font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill>'
        '<fill><patternFill patternType="gray125"/></fill></fills><borders count="1">'
        '<border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs '
        'count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
        '<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
        '</cellXfs>%s</styleSheet>' % (S, ext))


def content_types(overrides, defaults=""):
    """The content-type part: rels and xml by extension, defaults beside, overrides by part."""
    return HEAD + (
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
        'relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>%s%s'
        '</Types>' % (defaults, "".join('<Override PartName="%s" ContentType="%s"/>' % t
                                         for t in overrides)))


def write(path, parts):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            z.writestr(name, data)


def cell(ref, value=None, text=None, formula=None, extra=""):
    if text is not None:
        return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, text)
    f = "<f%s>%s</f>" % (extra, formula) if formula is not None else (
        "<f%s/>" % extra if extra else "")
    return '<c r="%s">%s<v>%s</v></c>' % (ref, f, value)


def sheet():
    rows = {
        1: [cell("A1", text="A"), cell("B1", text="B"), cell("C1", text="C"),
            cell("E1", 66, formula="SUM(T[[A]:[B]])")],
        2: [cell("A2", 1), cell("B2", 10), cell("C2", 100)],
        3: [cell("A3", 2), cell("B3", 20), cell("C3", 200)],
        4: [cell("A4", 3), cell("B4", 30), cell("C4", 300)],
        7: [cell("F7", 0, formula="E10*E11"), cell("G7", 2), cell("H7", 3)],
        8: [cell("F8", 5), cell("G8", 10, extra=' t="dataTable" ref="G8:H9" dt2D="1" dtr="1" '
                                              'r1="E10" r2="E11"'), cell("H8", 15)],
        9: [cell("F9", 7), cell("G9", 14), cell("H9", 21)],
        10: [cell("E10", 0)],
        11: [cell("E11", 0)],
        12: [cell("J12", text="Sum of B"), cell("K12", text="Column Labels")],
        13: [cell("J13", text="Row Labels"), cell("K13", text="Total")],
        14: [cell("J14", 1), cell("K14", 10)],
        15: [cell("J15", 2), cell("K15", 20)],
        16: [cell("J16", 3), cell("K16", 30)],
    }
    data = "".join('<row r="%d">%s</row>' % (r, "".join(c)) for r, c in sorted(rows.items()))
    return (HEAD + '<worksheet xmlns="%s" xmlns:r="%s"><sheetData>%s</sheetData>'
            '<tableParts count="1"><tablePart r:id="rIdT"/></tableParts></worksheet>' %
            (S, R, data))


TABLE_XML = (HEAD + '<table xmlns="%s" id="1" name="T" displayName="T" ref="A1:C4">'
             '<autoFilter ref="A1:C4"/><tableColumns count="3"><tableColumn id="1" name="A"/>'
             '<tableColumn id="2" name="B"/><tableColumn id="3" name="C"/></tableColumns>'
             '<tableStyleInfo name="TableStyleMedium2" showRowStripes="1"/></table>' % S)

CACHE = (HEAD + '<pivotCacheDefinition xmlns="%s" xmlns:r="%s" r:id="rId1" refreshOnLoad="1" '
         'recordCount="3"><cacheSource type="worksheet"><worksheetSource ref="A1:C4" '
         'sheet="Objekt"/></cacheSource><cacheFields count="3"><cacheField name="A" '
         'numFmtId="0"><sharedItems containsSemiMixedTypes="0" containsString="0" '
         'containsNumber="1" containsInteger="1" minValue="1" maxValue="3" count="3"><n v="1"/>'
         '<n v="2"/><n v="3"/></sharedItems></cacheField><cacheField name="B" numFmtId="0">'
         '<sharedItems containsSemiMixedTypes="0" containsString="0" containsNumber="1" '
         'containsInteger="1" minValue="10" maxValue="30"/></cacheField><cacheField name="C" '
         'numFmtId="0"><sharedItems containsSemiMixedTypes="0" containsString="0" '
         'containsNumber="1" containsInteger="1" minValue="100" maxValue="300"/></cacheField>'
         '</cacheFields></pivotCacheDefinition>' % (S, R))

RECORDS = (HEAD + '<pivotCacheRecords xmlns="%s" count="3"><r><x v="0"/><n v="10"/><n v="100"/>'
           '</r><r><x v="1"/><n v="20"/><n v="200"/></r><r><x v="2"/><n v="30"/><n v="300"/>'
           '</r></pivotCacheRecords>' % S)

PIVOT_XML = (HEAD + '<pivotTableDefinition xmlns="%s" name="Pivot1" cacheId="1" '
             'dataCaption="Values" rowGrandTotals="0" colGrandTotals="0"><location '
             'ref="J12:K16" firstHeaderRow="1" firstDataRow="2" firstDataCol="1"/><pivotFields '
             'count="3"><pivotField axis="axisRow" showAll="0"><items count="4"><item x="0"/>'
             '<item x="1"/><item x="2"/><item t="default"/></items></pivotField><pivotField '
             'dataField="1" showAll="0"/><pivotField showAll="0"/></pivotFields><rowFields '
             'count="1"><field x="0"/></rowFields><rowItems count="3"><i><x/></i><i><x v="1"/>'
             '</i><i><x v="2"/></i></rowItems><colItems count="1"><i/></colItems><dataFields '
             'count="1"><dataField name="Sum of B" fld="1" baseField="0" baseItem="0"/>'
             '</dataFields></pivotTableDefinition>' % S)


def make(path):
    types = [("/xl/workbook.xml", ML + "sheet.main+xml"), ("/xl/styles.xml", ML + "styles+xml"),
             ("/xl/worksheets/sheet1.xml", ML + "worksheet+xml"),
             ("/xl/tables/table1.xml", ML + "table+xml"),
             ("/xl/pivotCache/pivotCacheDefinition1.xml", ML + "pivotCacheDefinition+xml"),
             ("/xl/pivotCache/pivotCacheRecords1.xml", ML + "pivotCacheRecords+xml"),
             ("/xl/pivotTables/pivotTable1.xml", ML + "pivotTable+xml")]
    parts = {
        "[Content_Types].xml": content_types(types),
        "_rels/.rels": rels([("rId1", "officeDocument", "xl/workbook.xml")]),
        "xl/workbook.xml": HEAD + (
            '<workbook xmlns="%s" xmlns:r="%s"><bookViews><workbookView/></bookViews><sheets>'
            '<sheet name="Objekt" sheetId="1" r:id="rId1"/></sheets><pivotCaches><pivotCache '
            'cacheId="1" r:id="rId3"/></pivotCaches></workbook>' % (S, R)),
        "xl/_rels/workbook.xml.rels": rels([
            ("rId1", "worksheet", "worksheets/sheet1.xml"), ("rId2", "styles", "styles.xml"),
            ("rId3", "pivotCacheDefinition", "pivotCache/pivotCacheDefinition1.xml")]),
        "xl/styles.xml": styles(),
        "xl/worksheets/sheet1.xml": sheet(),
        "xl/worksheets/_rels/sheet1.xml.rels": rels([
            ("rIdT", "table", "../tables/table1.xml"),
            ("rIdP", "pivotTable", "../pivotTables/pivotTable1.xml")]),
        "xl/tables/table1.xml": TABLE_XML,
        "xl/pivotCache/pivotCacheDefinition1.xml": CACHE,
        "xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels": rels([
            ("rId1", "pivotCacheRecords", "pivotCacheRecords1.xml")]),
        "xl/pivotCache/pivotCacheRecords1.xml": RECORDS,
        "xl/pivotTables/pivotTable1.xml": PIVOT_XML,
        "xl/pivotTables/_rels/pivotTable1.xml.rels": rels([
            ("rId1", "pivotCacheDefinition", "../pivotCache/pivotCacheDefinition1.xml")]),
    }
    write(path, parts)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    make(sys.argv[1])


if __name__ == "__main__":
    main()
