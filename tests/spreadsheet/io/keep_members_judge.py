#!/usr/bin/python3
"""What a read and a save keep of the members other programs write beside the cells.

usage: keep_members_judge.py XLSXCOPY

One small package is written here part by part, as a leading desktop program writes them: a
sheet protected with a hashed password (SHA-512, salt, spin count) and a protected range with
its own, a workbook and file sharing protected alike, a dynamic array formula (c@cm) and a
picture placed in a cell (c@vm) with the metadata part, a data bar tied by its rule's extension
list (x14:id) to its 2010 definition in the sheet's, the workbook's and the style sheet's
extension lists, a form control with its properties part (worksheet/controls inside
mc:AlternateContent), a table's alternative text (table/extLst), a customXml part with its item
properties, and a custom view with its printer settings. xlsxcopy copies it; each row of KEPT
names what must come back in the copy, and each must stand in the input too (the fixture itself
is judged). LibreOffice (python3-uno) then opens input and copy: the sheet is protected in both,
an empty password does not unprotect it, the password does. xlsxcopy refuses the same package
named .xls. Exits 77 when openpyxl, python3-uno or LibreOffice is missing (1 with CI set)."""
import base64
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import warnings
import zipfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "schema", "pivot"))
sys.path.insert(0, os.path.join(HERE, "edit_keep"))
from objects_book import HEAD, content_types, rels, styles, write  # noqa: E402

S = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
X14 = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main"
X15 = "http://schemas.microsoft.com/office/spreadsheetml/2010/11/main"
XM = "http://schemas.microsoft.com/office/excel/2006/main"
XDR = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"
ML = "application/vnd.openxmlformats-officedocument.spreadsheetml."
PASSWORD = "hemlig"
BAR_ID = "{8A5D1F2C-3C1B-4E55-9F0B-6D2E1B7A0C11}"


def missing(what):
    print("missing: " + what)
    sys.exit(1 if os.environ.get("CI") else 77)


def password_hash(password, salt, spins=100000):
    """The hashed password of the file format's later editions: SHA-512 over the salt and the
    UTF-16 password, then once more per spin over the hash and the spin's number."""
    h = hashlib.sha512(salt + password.encode("utf-16-le")).digest()
    for i in range(spins):
        h = hashlib.sha512(h + i.to_bytes(4, "little")).digest()
    return base64.b64encode(h).decode()


def hashed(prefix, password, salt):
    return ('%sAlgorithmName="SHA-512" %sHashValue="%s" %sSaltValue="%s" %sSpinCount="100000"' %
            (prefix, prefix, password_hash(password, salt), prefix,
             base64.b64encode(salt).decode(), prefix)
            if prefix else
            'algorithmName="SHA-512" hashValue="%s" saltValue="%s" spinCount="100000"' %
            (password_hash(password, salt), base64.b64encode(salt).decode()))


def sheet():
    cf_ext = ('<extLst><ext uri="{B025F937-C7B1-47D3-B67F-A62EFF666E3E}" xmlns:x14="%s">'
              '<x14:id>%s</x14:id></ext></extLst>' % (X14, BAR_ID))
    sheet_ext = (
        '<extLst><ext uri="{78C0D931-6437-407d-A8EE-F0AAD7539E65}" xmlns:x14="%s">'
        '<x14:conditionalFormattings><x14:conditionalFormatting xmlns:xm="%s">'
        '<x14:cfRule type="dataBar" id="%s"><x14:dataBar minLength="0" maxLength="100" '
        'gradient="0" negativeBarColorSameAsPositive="0" axisPosition="middle">'
        '<x14:cfvo type="autoMin"/><x14:cfvo type="autoMax"/>'
        '<x14:negativeFillColor rgb="FFFF0000"/><x14:axisColor rgb="FF000000"/>'
        '</x14:dataBar></x14:cfRule><xm:sqref>B2:B4</xm:sqref></x14:conditionalFormatting>'
        '</x14:conditionalFormattings></ext></extLst>' % (X14, XM, BAR_ID))
    control = (
        '<mc:AlternateContent xmlns:mc="%s"><mc:Choice Requires="x14"><controls>'
        '<mc:AlternateContent xmlns:mc="%s"><mc:Choice Requires="x14">'
        '<control shapeId="1025" r:id="rIdC" name="Check Box 1"><controlPr defaultSize="0" '
        'autoPict="0"><anchor moveWithCells="1"><from><xdr:col>5</xdr:col><xdr:colOff>0'
        '</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></from><to><xdr:col>7'
        '</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>2</xdr:row><xdr:rowOff>0</xdr:rowOff>'
        '</to></anchor></controlPr></control></mc:Choice></mc:AlternateContent></controls>'
        '</mc:Choice></mc:AlternateContent>' % (MC, MC))
    rows = (
        '<row r="1"><c r="A1" t="inlineStr"><is><t>Item</t></is></c>'
        '<c r="B1" t="inlineStr"><is><t>Units</t></is></c>'
        '<c r="D1" cm="1"><f t="array" ref="D1:D3">_xlfn._xlws.SORT(B2:B4)</f><v>-2</v></c>'
        '<c r="E1" t="e" vm="1"><v>#VALUE!</v></c></row>'
        '<row r="2"><c r="A2" t="inlineStr"><is><t>a</t></is></c><c r="B2"><v>3</v></c>'
        '<c r="D2"><v>1</v></c></row>'
        '<row r="3"><c r="A3" t="inlineStr"><is><t>b</t></is></c><c r="B3"><v>-2</v></c>'
        '<c r="D3"><v>3</v></c></row>'
        '<row r="4"><c r="A4" t="inlineStr"><is><t>c</t></is></c><c r="B4"><v>1</v></c></row>')
    return (
        HEAD + '<worksheet xmlns="%s" xmlns:r="%s" xmlns:mc="%s" xmlns:x14="%s" xmlns:xdr="%s" '
        'mc:Ignorable="x14"><sheetViews><sheetView workbookViewId="0"/></sheetViews>'
        '<sheetData>%s</sheetData>'
        '<sheetProtection %s sheet="1" objects="1" scenarios="1"/>'
        '<protectedRanges><protectedRange %s sqref="C2:C4" name="Open"/></protectedRanges>'
        '<customSheetViews><customSheetView guid="{1B2C3D4E-0000-4000-8000-00000000000A}" '
        'scale="90"><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" '
        'footer="0.3"/><pageSetup paperSize="9" orientation="landscape" r:id="rIdP"/>'
        '</customSheetView></customSheetViews>'
        '<conditionalFormatting sqref="B2:B4"><cfRule type="dataBar" priority="1"><dataBar>'
        '<cfvo type="min"/><cfvo type="max"/><color rgb="FF638EC6"/></dataBar>%s</cfRule>'
        '</conditionalFormatting>'
        '<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" '
        'footer="0.3"/><legacyDrawing r:id="rIdV"/>%s<tableParts count="1">'
        '<tablePart r:id="rIdT"/></tableParts>%s</worksheet>' %
        (S, R, MC, X14, XDR, rows, hashed("", PASSWORD, b"salt-of-the-sheet"),
         hashed("", "omr\u00e5de", b"salt-of-the-range"), cf_ext, control, sheet_ext))


VML = ('<xml xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:'
       'office" xmlns:x="urn:schemas-microsoft-com:office:excel"><o:shapelayout v:ext="edit">'
       '<o:idmap v:ext="edit" data="1"/></o:shapelayout><v:shapetype id="_x0000_t201" '
       'coordsize="21600,21600" o:spt="201" path="m,l,21600r21600,l21600,xe"><v:stroke '
       'joinstyle="miter"/><v:path shadowok="f" o:extrusionok="f" strokeok="f" fillok="f" '
       'o:connecttype="rect"/><o:lock v:ext="edit" shapetype="t"/></v:shapetype><v:shape '
       'id="_x0000_s1025" type="#_x0000_t201" style="position:absolute;margin-left:300pt;'
       'margin-top:15pt;width:96pt;height:15pt;z-index:1" filled="f" stroked="f" '
       'o:insetmode="auto"><v:textbox style="mso-direction-alt:auto"><div style="text-align:'
       'left"><font face="Calibri" size="220">Check Box 1</font></div></v:textbox><x:ClientData '
       'ObjectType="Checkbox"><x:Anchor>5, 0, 1, 0, 7, 0, 2, 0</x:Anchor><x:AutoFill>False'
       '</x:AutoFill><x:NoThreeD/></x:ClientData></v:shape></xml>')

METADATA = (
    HEAD + '<metadata xmlns="%s" xmlns:xda="http://schemas.microsoft.com/office/spreadsheetml/'
    '2017/dynamicarray" xmlns:xlrd="http://schemas.microsoft.com/office/spreadsheetml/2017/'
    'richdata"><metadataTypes count="2"><metadataType name="XLDAPR" minSupportedVersion="120000" '
    'copy="1" pasteAll="1" pasteValues="1" merge="1" splitFirst="1" rowColShift="1" '
    'clearFormats="1" clearComments="1" assign="1" coerce="1" cellMeta="1"/><metadataType '
    'name="XLRICHVALUE" minSupportedVersion="120000" copy="1" pasteAll="1" pasteValues="1" '
    'merge="1" splitFirst="1" rowColShift="1" clearFormats="1" clearComments="1" assign="1" '
    'coerce="1"/></metadataTypes><futureMetadata name="XLDAPR" count="1"><bk><extLst><ext '
    'uri="{bdbb8cdc-fa1e-496e-a857-3c3f30c029c3}"><xda:dynamicArrayProperties fDynamic="1" '
    'fCollapsed="0"/></ext></extLst></bk></futureMetadata><futureMetadata name="XLRICHVALUE" '
    'count="1"><bk><extLst><ext uri="{3e2802c4-a4d2-4d8b-9148-e3be6c30e623}"><xlrd:rvb i="0"/>'
    '</ext></extLst></bk></futureMetadata><cellMetadata count="1"><bk><rc t="1" v="0"/></bk>'
    '</cellMetadata><valueMetadata count="1"><bk><rc t="2" v="0"/></bk></valueMetadata>'
    '</metadata>' % S)

TABLE = (HEAD + '<table xmlns="%s" id="1" name="Stock" displayName="Stock" ref="A1:B4">'
         '<autoFilter ref="A1:B4"/><tableColumns count="2"><tableColumn id="1" name="Item"/>'
         '<tableColumn id="2" name="Units"/></tableColumns><tableStyleInfo '
         'name="TableStyleMedium2" showFirstColumn="0" showLastColumn="0" showRowStripes="1" '
         'showColumnStripes="0"/><extLst><ext uri="{504A1905-F514-4f6f-8877-14C23A59335A}" '
         'xmlns:x14="%s"><x14:table altText="Stock on hand" altTextSummary="Units per item"/>'
         '</ext></extLst></table>' % (S, X14))


def workbook():
    return (
        HEAD + '<workbook xmlns="%s" xmlns:r="%s"><fileSharing userName="Kim" %s/>'
        '<workbookPr/><workbookProtection %s %s lockStructure="1"/>'
        '<bookViews><workbookView/></bookViews><sheets><sheet name="Data" sheetId="1" '
        'r:id="rId1"/></sheets><customWorkbookViews><customWorkbookView name="Print" '
        'guid="{1B2C3D4E-0000-4000-8000-00000000000A}" windowWidth="800" windowHeight="600" '
        'activeSheetId="1"/></customWorkbookViews><extLst><ext '
        'uri="{140A7094-0E35-4892-8432-C4D2E57EDEB5}" xmlns:x15="%s"><x15:workbookPr '
        'chartTrackingRefBase="1"/></ext></extLst></workbook>' %
        (S, R, hashed("", "delning", b"salt-of-sharing"), hashed("workbook", "bok", b"book-salt"),
         hashed("revisions", "rev", b"revision-salt"), X15))


def make(path):
    types = [("/xl/workbook.xml", ML + "sheet.main+xml"), ("/xl/styles.xml", ML + "styles+xml"),
             ("/xl/worksheets/sheet1.xml", ML + "worksheet+xml"),
             ("/xl/tables/table1.xml", ML + "table+xml"),
             ("/xl/metadata.xml", ML + "sheetMetadata+xml"),
             ("/xl/ctrlProps/ctrlProp1.xml", "application/vnd.ms-excel.controlproperties+xml"),
             ("/customXml/itemProps1.xml",
              "application/vnd.openxmlformats-officedocument.customXmlProperties+xml")]
    defaults = ('<Default Extension="vml" ContentType="application/vnd.openxmlformats-'
                'officedocument.vmlDrawing"/><Default Extension="bin" ContentType="application/'
                'vnd.openxmlformats-officedocument.spreadsheetml.printerSettings"/>')
    write(path, {
        "[Content_Types].xml": content_types(types, defaults),
        "_rels/.rels": rels([("rId1", "officeDocument", "xl/workbook.xml")]),
        "xl/workbook.xml": workbook(),
        "xl/_rels/workbook.xml.rels": rels([
            ("rId1", "worksheet", "worksheets/sheet1.xml"), ("rId2", "styles", "styles.xml"),
            ("rId3", "sheetMetadata", "metadata.xml"),
            ("rId4", "customXml", "../customXml/item1.xml")]),
        "xl/styles.xml": styles(
            '<extLst><ext uri="{EB79DEF2-80B8-43e5-95BD-54CBDDF9020C}" xmlns:x14="%s">'
            '<x14:slicerStyles defaultSlicerStyle="SlicerStyleLight1"/></ext></extLst>' % X14),
        "xl/worksheets/sheet1.xml": sheet(),
        "xl/worksheets/_rels/sheet1.xml.rels": rels([
            ("rIdT", "table", "../tables/table1.xml"),
            ("rIdV", "vmlDrawing", "../drawings/vmlDrawing1.vml"),
            ("rIdC", "ctrlProp", "../ctrlProps/ctrlProp1.xml"),
            ("rIdP", "printerSettings", "../printerSettings/printerSettings1.bin")]),
        "xl/tables/table1.xml": TABLE,
        "xl/metadata.xml": METADATA,
        "xl/drawings/vmlDrawing1.vml": VML,
        "xl/ctrlProps/ctrlProp1.xml": HEAD + (
            '<formControlPr xmlns="%s" objectType="CheckBox" checked="Checked" lockText="1"/>'
            % X14),
        "xl/printerSettings/printerSettings1.bin": bytes(range(64)) * 4,
        "customXml/item1.xml": HEAD + '<frakt xmlns="urn:zorvand:test"><nr>17</nr></frakt>',
        "customXml/itemProps1.xml": HEAD + (
            '<ds:datastoreItem ds:itemID="{5A1B2C3D-0000-4000-8000-000000000001}" '
            'xmlns:ds="http://schemas.openxmlformats.org/officeDocument/2006/customXml">'
            '<ds:schemaRefs><ds:schemaRef ds:uri="urn:zorvand:test"/></ds:schemaRefs>'
            '</ds:datastoreItem>'),
        "customXml/_rels/item1.xml.rels": rels([("rId1", "customXmlProps", "itemProps1.xml")]),
    })


# ---- what must come back ---------------------------------------------------------------------

def parts_of(path):
    with zipfile.ZipFile(path) as z:
        return {n: z.read(n) for n in z.namelist() if not n.endswith("/")}


def xml(parts, name):
    return ET.fromstring(parts[name]) if name in parts else None


def rel_targets(parts, owner):
    """The relationship targets of a part by id, as part names."""
    folder, base = owner.rsplit("/", 1) if "/" in owner else ("", owner)
    root = xml(parts, (folder + "/" if folder else "") + "_rels/" + base + ".rels")
    out = {}
    for r in (root if root is not None else []):
        target = r.get("Target")
        path = os.path.normpath(os.path.join(folder, target)).lstrip("/")
        out[r.get("Id")] = path
    return out


def find(root, path):
    return [] if root is None else root.findall(path, {"s": S, "x14": X14, "x15": X15,
                                                         "mc": MC})


def first_sheet(parts):
    book = xml(parts, "xl/workbook.xml")
    rid = find(book, "s:sheets/s:sheet")[0].get("{%s}id" % R)
    return rel_targets(parts, "xl/workbook.xml")[rid]


def protection(tag, prefix=""):
    names = ["algorithmName", "hashValue", "saltValue", "spinCount"]
    names = [prefix + n[0].upper() + n[1:] for n in names] if prefix else names

    def check(parts, ref):
        got = [{n: e.get(n) for n in names} for e in ref(parts)]
        return got if got and all(all(g.values()) for g in got) else None
    return check


def sheet_elements(path):
    return lambda parts: find(xml(parts, first_sheet(parts)), path)


def book_elements(path):
    return lambda parts: find(xml(parts, "xl/workbook.xml"), path)


def cells_with(attr):
    def check(parts):
        got = [(c.get("r"), c.get(attr)) for c in sheet_elements(".//s:c")(parts)
               if c.get(attr) is not None]
        return got or None
    return check


def cf_rule_ids(parts):
    got = [e.text for e in sheet_elements("s:conditionalFormatting/s:cfRule/s:extLst/s:ext/"
                                          "x14:id")(parts)]
    defined = [e.get("id") for e in sheet_elements(".//x14:conditionalFormatting/x14:cfRule")(
        parts)]
    return got if got and got == defined else None


def book_ext(parts):
    got = [(e.get("uri"), len(list(e))) for e in book_elements("s:extLst/s:ext")(parts)]
    return got or None


def controls(parts):
    """Each form control with the part its relationship names, which must be there."""
    name = first_sheet(parts)
    targets = rel_targets(parts, name)
    got = [(c.get("name"), targets.get(c.get("{%s}id" % R)))
           for c in sheet_elements(".//s:controls//s:control")(parts)]
    return got if got and all(t in parts for _, t in got) else None


def table_alt_text(parts):
    got = [(e.get("altText"), e.get("altTextSummary"))
           for n in parts if re.match(r"xl/tables/table\d+\.xml$", n)
           for e in find(xml(parts, n), "s:extLst/s:ext/x14:table")]
    return got or None


def custom_xml(parts):
    """Each customXml item with its item properties, named by a relationship of the package."""
    items = sorted(n for n in parts if re.match(r"customXml/item\d+\.xml$", n))
    got = []
    for item in items:
        props = [t for t in rel_targets(parts, item).values() if t in parts]
        got.append((parts[item], sorted(parts[p] for p in props)))
    cited = set(rel_targets(parts, "xl/workbook.xml").values()) | set(
        rel_targets(parts, "").values())
    return got if got and all(p for _, p in got) and all(i in cited for i in items) else None


def style_ext(parts):
    got = [e.get("uri") for e in find(xml(parts, "xl/styles.xml"), "s:extLst/s:ext")]
    return got or None


def every_ext(parts):
    """The uri of every SpreadsheetML extension at any depth of any part, sorted."""
    got = sorted(e.get("uri") for n in parts if n.endswith(".xml")
                 for e in ET.fromstring(parts[n]).iter("{%s}ext" % S))
    return got or None


def view_printer_settings(parts):
    name = first_sheet(parts)
    targets = rel_targets(parts, name)
    got = [parts.get(targets.get(e.get("{%s}id" % R)))
           for e in sheet_elements("s:customSheetViews/s:customSheetView/s:pageSetup")(parts)]
    return got if got and all(got) else None


KEPT = [
    ("sheetProtection hash", protection("sheet"), sheet_elements("s:sheetProtection")),
    ("protectedRange hash", protection("range"), sheet_elements("s:protectedRanges/"
                                                                "s:protectedRange")),
    ("workbookProtection workbook hash", protection("book", "workbook"),
     book_elements("s:workbookProtection")),
    ("workbookProtection revisions hash", protection("book", "revisions"),
     book_elements("s:workbookProtection")),
    ("fileSharing hash", protection("sharing"), book_elements("s:fileSharing")),
    ("c@cm", cells_with("cm"), None),
    ("c@vm", cells_with("vm"), None),
    ("cfRule/extLst x14:id", cf_rule_ids, None),
    ("workbook/extLst", book_ext, None),
    ("worksheet/controls", controls, None),
    ("table/extLst alternative text", table_alt_text, None),
    ("customXml with item properties", custom_xml, None),
    ("customSheetView printer settings", view_printer_settings, None),
    ("styleSheet/extLst", style_ext, None),
    ("every ext of every part", every_ext, None),
]


def judge_parts(src, out):
    a, b = parts_of(src), parts_of(out)
    faults = []
    for name, check, ref in KEPT:
        want = check(a, ref) if ref else check(a)
        got = check(b, ref) if ref else check(b)
        if want is None:
            faults.append("%s: the input itself lacks it" % name)
        elif got != want:
            faults.append("%s: %r, the input %r" % (name, got, want))
    return faults


def legacy_name_faults(copy, src, tmp):
    """A file named .xls is refused by its name, whatever it holds: exit 1, the message, no
    copy written."""
    named = os.path.join(tmp, "members.xls")
    shutil.copy(src, named)
    out = os.path.join(tmp, "from-xls.xlsx")
    r = subprocess.run([copy, named, out], capture_output=True, text=True, timeout=120)
    message = "Can not read .xls files: save the workbook as .xlsx"
    if r.returncode != 1 or message not in r.stderr or os.path.exists(out):
        return ["xlsxcopy of a file named .xls: exit %d, %r, copy written: %s" %
                (r.returncode, r.stderr.strip(), os.path.exists(out))]
    return []


def judge_libreoffice(tmp, pairs):
    """LibreOffice keeps the sheet protected against an empty password, in input and copy."""
    import lo_uno
    faults = []
    with lo_uno.office(tmp) as desktop:
        for label, path in pairs:
            doc = desktop.loadComponentFromURL("file://" + path, "_blank", 0,
                                               (lo_uno.prop("Hidden", True),))
            try:
                data = doc.getSheets().getByName("Data")
                if not data.isProtected():
                    faults.append("LibreOffice: the %s's sheet is not protected" % label)
                    continue
                try:
                    data.unprotect("")
                    faults.append("LibreOffice unprotects the %s's sheet without the password"
                                  % label)
                except Exception:  # noqa: BLE001 - refused, as it must be
                    pass
                if data.isProtected():
                    data.unprotect(PASSWORD)
                if data.isProtected():
                    faults.append("LibreOffice: the password does not unprotect the %s's sheet"
                                  % label)
            finally:
                doc.close(True)
    return faults


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    try:
        import openpyxl
    except ImportError:
        missing("python3-openpyxl")
    try:
        import uno  # noqa: F401
    except ImportError:
        missing("python3-uno")
    if not shutil.which("soffice"):
        missing("LibreOffice (soffice)")
    faults = []
    with tempfile.TemporaryDirectory() as tmp:
        src, out = os.path.join(tmp, "members.xlsx"), os.path.join(tmp, "copy.xlsx")
        make(src)
        r = subprocess.run([sys.argv[1], src, out], capture_output=True, text=True, timeout=120)
        if r.returncode != 0:
            print("FAIL xlsxcopy: " + r.stderr.strip())
            sys.exit(1)
        faults += judge_parts(src, out)
        faults += legacy_name_faults(sys.argv[1], src, tmp)
        for path in (src, out):
            try:
                with warnings.catch_warnings():
                    warnings.simplefilter("ignore")
                    openpyxl.load_workbook(path)
            except Exception as e:  # noqa: BLE001 - any failure to load is the fault
                faults.append("openpyxl does not load %s: %s" % (os.path.basename(path), e))
        faults += judge_libreoffice(tmp, [("input", src), ("copy", out)])
    for f in faults:
        print("FAIL " + f)
    print("%d kept members, %d faults" % (len(KEPT), len(faults)))
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
