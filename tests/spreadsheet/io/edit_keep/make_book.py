#!/usr/bin/python3
"""Writes the workbook the structure-edit judge edits: make_book.py OUT.xlsx

Sheet Frakt: table Sales (A1:C4: Item, Units, Price) with formulas over its columns, whole
columns and whole rows, plain areas and one cell; sparklines in D2:D4 over B:C of their row
and a 2010 data bar on C2:C4 (the worksheet's extension list); row 2 with a height but no
customHeight, row 6 with a custom one; a BMP picture at F11. Sheet Other: formulas naming Frakt.
Names over whole columns and plain areas. A dialog sheet stands last. openpyxl writes the base;
what it cannot write (the extension list, the BMP picture, the dialog sheet) is put into the
package afterwards."""
import io
import re
import struct
import sys
import zipfile

import openpyxl
from openpyxl.drawing.image import Image
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.worksheet.table import Table

X14 = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main"
XM = "http://schemas.microsoft.com/office/excel/2006/main"

EXT = (
    '<extLst>'
    '<ext uri="{78C0D931-6437-407d-A8EE-F0AAD7539E65}" xmlns:x14="%(x14)s">'
    '<x14:conditionalFormattings>'
    '<x14:conditionalFormatting xmlns:xm="%(xm)s">'
    '<x14:cfRule type="dataBar" id="{00000000-000E-0000-0000-000001000000}">'
    '<x14:dataBar minLength="0" maxLength="100" gradient="0">'
    '<x14:cfvo type="autoMin"/><x14:cfvo type="autoMax"/>'
    '<x14:negativeFillColor rgb="FFFF0000"/><x14:axisColor rgb="FF000000"/>'
    '</x14:dataBar></x14:cfRule>'
    '<xm:sqref>C2:C4</xm:sqref>'
    '</x14:conditionalFormatting>'
    '</x14:conditionalFormattings></ext>'
    '<ext uri="{05C60535-1F16-4fd2-B633-F4F36F0B64E0}" xmlns:x14="%(x14)s">'
    '<x14:sparklineGroups xmlns:xm="%(xm)s">'
    '<x14:sparklineGroup displayEmptyCellsAs="gap">'
    '<x14:colorSeries rgb="FF376092"/><x14:colorNegative rgb="FFD00000"/>'
    '<x14:colorAxis rgb="FF000000"/><x14:colorMarkers rgb="FFD00000"/>'
    '<x14:colorFirst rgb="FFD00000"/><x14:colorLast rgb="FFD00000"/>'
    '<x14:colorHigh rgb="FFD00000"/><x14:colorLow rgb="FFD00000"/>'
    '<x14:sparklines>'
    '<x14:sparkline><xm:f>Frakt!B2:C2</xm:f><xm:sqref>D2</xm:sqref></x14:sparkline>'
    '<x14:sparkline><xm:f>Frakt!B3:C3</xm:f><xm:sqref>D3</xm:sqref></x14:sparkline>'
    '<x14:sparkline><xm:f>Frakt!B4:C4</xm:f><xm:sqref>D4</xm:sqref></x14:sparkline>'
    '</x14:sparklines></x14:sparklineGroup></x14:sparklineGroups></ext>'
    '</extLst>' % {"x14": X14, "xm": XM})

DIALOG = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
          '<dialogsheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
          'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
          '<sheetPr/><sheetViews><sheetView workbookViewId="0"/></sheetViews>'
          '<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" '
          'footer="0.3"/></dialogsheet>')
DIALOG_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/dialogsheet"
DIALOG_TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml.dialogsheet+xml"


def bmp(width=4, height=3):
    """A 24-bit BMP of a red-to-blue gradient."""
    row = (width * 3 + 3) & ~3
    pixels = b"".join(
        bytes(b for x in range(width) for b in (255 * x // width, 0, 255 - 255 * x // width))
        .ljust(row, b"\0") for _ in range(height))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835,
                       0, 0)
    return header + info + pixels


def png():
    """A 1x1 PNG for openpyxl to place; its bytes are replaced by the BMP afterwards."""
    import zlib

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"\0\xff\0\0")) + chunk(b"IEND", b""))


def base(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Frakt"
    for row in (("Item", "Units", "Price"), ("a", 1, 10), ("b", 2, 20), ("c", 3, 30)):
        ws.append(row)
    ws.add_table(Table(displayName="Sales", ref="A1:C4"))
    ws["E1"] = "=SUM(Sales[Price])"
    ws["F1"] = "=SUM(C:C)"
    ws["G1"] = "=SUM(3:3)"
    ws["H1"] = "=SUM($B:$C)"
    ws["E5"] = "=SUM(B2:B4)"
    ws["E6"] = "=B2*C3"
    ws["E7"] = "=SUM(Tot)"
    ws["A9"] = 5
    ws["E9"] = "=A9*2"
    ws.row_dimensions[6].height = 30
    other = wb.create_sheet("Other")
    other["A1"] = "=SUM(Frakt!B2:B4)"
    other["A2"] = "=SUM(Frakt!C:C)"
    other["A3"] = "=Frakt!A9+1"
    wb.defined_names.append(DefinedName("Kol", attr_text="Frakt!$C:$C"))
    wb.defined_names.append(DefinedName("Tot", attr_text="Frakt!$B$2:$B$4"))
    wb.defined_names.append(DefinedName("Nio", attr_text="Frakt!$A$9"))
    image = Image(io.BytesIO(png()))
    image.anchor = "F11"
    ws.add_image(image)
    wb.save(path)


def patch(path):
    """The extension list, row 2's plain height, the BMP picture and the dialog sheet."""
    with zipfile.ZipFile(path) as z:
        parts = {n: z.read(n) for n in z.namelist()}
    sheet = parts["xl/worksheets/sheet1.xml"].decode()
    sheet = re.sub(r'<row r="2"', '<row r="2" ht="24.75"', sheet, count=1)
    sheet = sheet.replace("</worksheet>", EXT + "</worksheet>")
    parts["xl/worksheets/sheet1.xml"] = sheet.encode()
    media = [n for n in parts if n.startswith("xl/media/")]
    assert len(media) == 1, media
    del parts[media[0]]
    parts["xl/media/image1.bmp"] = bmp()
    rels = "xl/drawings/_rels/drawing1.xml.rels"
    parts[rels] = re.sub(rb"/media/[^\"]+", b"/media/image1.bmp", parts[rels])
    types = parts["[Content_Types].xml"].decode()
    types = types.replace(
        "</Types>",
        '<Default Extension="bmp" ContentType="image/bmp"/>'
        '<Override PartName="/xl/dialogsheets/sheet1.xml" ContentType="%s"/></Types>'
        % DIALOG_TYPE)
    parts["[Content_Types].xml"] = types.encode()
    parts["xl/dialogsheets/sheet1.xml"] = DIALOG.encode()
    book_rels = parts["xl/_rels/workbook.xml.rels"].decode()
    parts["xl/_rels/workbook.xml.rels"] = book_rels.replace(
        "</Relationships>",
        '<Relationship Id="rIdDialog1" Type="%s" Target="dialogsheets/sheet1.xml"/>'
        "</Relationships>" % DIALOG_REL).encode()
    book = parts["xl/workbook.xml"].decode()
    book = re.sub(r"(<sheet [^>]*/>)(?!.*<sheet )",
                  r'\1<sheet name="Dialog1" sheetId="9" r:id="rIdDialog1"/>', book, flags=re.S)
    if "xmlns:r=" not in book.split(">", 2)[1]:
        book = book.replace(
            "<workbook ", '<workbook xmlns:r="http://schemas.openxmlformats.org/'
            'officeDocument/2006/relationships" ', 1)
    parts["xl/workbook.xml"] = book.encode()
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            z.writestr(name, data)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    base(sys.argv[1])
    patch(sys.argv[1])


if __name__ == "__main__":
    main()
