#!/usr/bin/python3
"""Judges what a read and a save keep of a workbook, with other programs.

usage: keep_judge.py XLSXCOPY PIVOTMAKE

Small packages are written here part by part (the XML other producers write), each is copied
by tools/xlsxcopy (read into the model, written back; some cells set and names added through
the component's interface, "--set" and "--name"), and the copy is judged:
1. names of whole rows and columns keep their form ($3:$3, $B:$B, print titles 1:2), formulas
   over them recalculate to the right sums, and a formula set through the interface is written
   with its value;
2. styles: a border side without a colour stays without one (not white), an RRGGBB colour
   keeps its six digits, a Normal style listed after another style is not added twice, and
   openpyxl reads the same borders, fonts and fills;
3. pages: margins of 0 are written, row spans are written back;
4. a kept sheet background and a drawing's picture both survive under their own names;
5. notes whose VML names its namespaces with other prefixes keep one shape each, and the VML
   stays namespace-well-formed (xmllint);
6. a pivot table with two value fields keeps the values field on the column axis;
7. a package whose relationships name missing document properties is read; a dialog sheet is
   written back unchanged in its place (LibreOffice judges it: openpyxl reads no dialog
   sheet); a one-cell hyperlink keeps its ref "A1";
8. two chart frames, each with a relationship of its own to one chart part, are saved with the
   chart written once and both frames leading to it (openpyxl reads two charts);
9. relationships of the workbook part of unknown types (to a part, to an outside target) are
   kept;
10. the dates of a pivot cache keep their fractions of a second, as openpyxl reads them.
openpyxl loads every copy with the objects of its input; LibreOffice converts inputs and
copies to .ods in one run, with the same cell values, print ranges and named ranges."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import warnings
import zipfile

S = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PR = "http://schemas.openxmlformats.org/package/2006/relationships"
ML = "application/vnd.openxmlformats-officedocument.spreadsheetml."
HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'

STYLES = (HEAD + '<styleSheet xmlns="%s"><fonts count="1"><font><sz val="11"/><name val="Calibri"/>'
          '</font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill>'
          '<patternFill patternType="gray125"/></fill></fills><borders count="1"><border><left/>'
          '<right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf '
          'numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="1">'
          '<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs><cellStyles '
          'count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>'
          % S)

def png(rgb):
    """A 2x2 PNG of one colour."""
    import struct
    import zlib

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = (b"\0" + bytes(rgb) * 2) * 2
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


PNG_RED = png((255, 0, 0))
PNG_BLUE = png((0, 0, 255))


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, timeout=300, **kw)


def rels(items):
    body = "".join('<Relationship Id="%s" Type="%s" Target="%s"%s/>' %
                   (i, t if t.startswith("http") else R + "/" + t, target,
                    ' TargetMode="External"' if t == "hyperlink" else "")
                   for i, t, target in items)
    return HEAD + '<Relationships xmlns="%s">%s</Relationships>' % (PR, body)


def sheet_xml(data, extra="", root="worksheet", before=""):
    """A worksheet of data rows {row: (attrs, cells)}, cells (ref, xml)."""
    rows = "".join('<row r="%d"%s>%s</row>' % (r, attrs, "".join(cells))
                   for r, (attrs, cells) in sorted(data.items()))
    return (HEAD + '<%s xmlns="%s" xmlns:r="%s">%s<sheetData>%s</sheetData>%s</%s>' %
            (root, S, R, before, rows, extra, root))


def num(ref, value):
    return '<c r="%s"><v>%s</v></c>' % (ref, value)


def fmla(ref, text, value):
    return '<c r="%s"><f>%s</f><v>%s</v></c>' % (ref, text, value)


def istr(ref, text):
    return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, text)


def package(path, sheets, styles=STYLES, names="", parts=None, root_rels=None, overrides=()):
    """sheets: (name, kind, xml, [(id, type, target)], {part: bytes}); kind worksheet or
    dialogsheet. parts: further parts {name: bytes}."""
    over = ['<Override PartName="/xl/workbook.xml" ContentType="%ssheet.main+xml"/>' % ML,
            '<Override PartName="/xl/styles.xml" ContentType="%sstyles+xml"/>' % ML]
    over += ['<Override PartName="%s" ContentType="%s"/>' % o for o in overrides]
    entries, wb_rels, sheet_list = {}, [], []
    for i, (name, kind, xml, srels, sparts) in enumerate(sheets, 1):
        folder = "worksheets" if kind == "worksheet" else "dialogsheets"
        part = "xl/%s/sheet%d.xml" % (folder, i)
        entries[part] = xml
        over.append('<Override PartName="/%s" ContentType="%s%s+xml"/>' % (part, ML, kind))
        if srels:
            entries["xl/%s/_rels/sheet%d.xml.rels" % (folder, i)] = rels(srels)
        entries.update(sparts or {})
        wb_rels.append(("rId%d" % i, kind, "%s/sheet%d.xml" % (folder, i)))
        sheet_list.append('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (name, i, i))
    wb_rels.append(("rIdS", "styles", "styles.xml"))
    entries["xl/_rels/workbook.xml.rels"] = rels(wb_rels)
    entries["xl/workbook.xml"] = (
        HEAD + '<workbook xmlns="%s" xmlns:r="%s"><sheets>%s</sheets>%s</workbook>' %
        (S, R, "".join(sheet_list), "<definedNames>%s</definedNames>" % names if names else ""))
    entries["xl/styles.xml"] = styles
    entries["_rels/.rels"] = rels(root_rels or [("rId1", "officeDocument", "xl/workbook.xml")])
    entries.update(parts or {})
    entries["[Content_Types].xml"] = (
        HEAD + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
        'relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>'
        '<Default Extension="png" ContentType="image/png"/><Default Extension="vml" '
        'ContentType="application/vnd.openxmlformats-officedocument.vmlDrawing"/>%s</Types>' %
        "".join(over))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries.items():
            z.writestr(name, data)


def part(path, name):
    with zipfile.ZipFile(path) as z:
        return z.read(name).decode("utf-8", "replace") if name in z.namelist() else None


def load(path, **kw):
    import openpyxl
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return openpyxl.load_workbook(path, **kw)


# ---- the cases: each makes IN, gives xlsxcopy's extra arguments and judges OUT ---------------

def make_names(path):
    data = {1: ("", [num("B1", 10)]), 2: ("", [num("B2", 20)]),
            3: ("", [num("B3", 1), num("C3", 2), num("D3", 4)]),
            5: ("", [fmla("A5", "SUM(Rad)", 7)]), 6: ("", [fmla("A6", "SUM(Kol)", 31)])}
    names = ('<definedName name="Rad">Frakt!$3:$3</definedName>'
             '<definedName name="Kol">Frakt!$B:$B</definedName>'
             '<definedName name="Rader">Frakt!3:4</definedName>'
             '<definedName name="Summa">SUM(Frakt!$B:$B)</definedName>'
             '<definedName name="_xlnm.Print_Area" localSheetId="0">Frakt!$A$1:$D$7'
             '</definedName><definedName name="_xlnm.Print_Titles" localSheetId="1">'
             "'Data'!1:2</definedName>")
    package(path, [("Frakt", "worksheet", sheet_xml(data), [], {}),
                   ("Data", "worksheet", sheet_xml({1: ("", [istr("A1", "x")])}), [], {})],
            names=names)
    return ["--recalc", "--name", "Extra=Frakt!$C:$D", "--set", "A9==SUM(Extra)", "--set",
            "E9==B3*12"]


def judge_names(src, out):
    faults = []
    wb = part(out, "xl/workbook.xml")
    names = dict(re.findall(r'<definedName name="([^"]+)"[^>]*>([^<]*)</definedName>', wb))
    want = {"Rad": "Frakt!$3:$3", "Kol": "Frakt!$B:$B", "Rader": "Frakt!3:4",
            "Summa": "SUM(Frakt!$B:$B)", "Extra": "Frakt!$C:$D",
            "_xlnm.Print_Area": "Frakt!$A$1:$D$7", "_xlnm.Print_Titles": "Data!1:2"}
    if names != want:
        faults.append("names %r, expected %r" % (names, want))
    a, b = load(src), load(out)
    if (b["Data"].print_title_rows, b["Frakt"].print_area) != \
            (a["Data"].print_title_rows, a["Frakt"].print_area):
        faults.append("print ranges %r" % ((b["Data"].print_title_rows, b["Frakt"].print_area),))
    v = load(out, data_only=True)["Frakt"]
    got = [v[c].value for c in ("A5", "A6", "A9", "E9")]
    if got != [7, 31, 6, 12]:
        faults.append("values A5 A6 A9 E9 %r, expected [7, 31, 6, 12]" % got)
    return faults


BORDERS = ('<borders count="3"><border><left/><right/><top/><bottom/><diagonal/></border>'
           '<border><left/><right/><top/><bottom style="double"/><diagonal/></border>'
           '<border><left style="thin"><color/></left><right/><top/><bottom/><diagonal/>'
           '</border></borders>')


def make_styles(path):
    styles = (HEAD + '<styleSheet xmlns="%s"><fonts count="2"><font><sz val="11"/><name '
              'val="Calibri"/></font><font><sz val="11"/><color rgb="FF0000"/><name '
              'val="Calibri"/></font></fonts><fills count="3"><fill><patternFill '
              'patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>'
              '<fill><patternFill patternType="solid"><fgColor rgb="00B050"/></patternFill>'
              '</fill></fills>%s<cellStyleXfs count="2"><xf numFmtId="0" fontId="0" '
              'fillId="0" borderId="0"/><xf numFmtId="0" fontId="1" fillId="0" borderId="0"/>'
              '</cellStyleXfs><cellXfs count="4"><xf numFmtId="0" fontId="0" fillId="0" '
              'borderId="0" xfId="0"/><xf numFmtId="0" fontId="0" fillId="0" borderId="1" '
              'xfId="0" applyBorder="1"/><xf numFmtId="0" fontId="0" fillId="2" borderId="2" '
              'xfId="0" applyBorder="1" applyFill="1"/><xf numFmtId="0" fontId="1" fillId="0" '
              'borderId="0" xfId="1" applyFont="1"/></cellXfs><cellStyles count="2">'
              '<cellStyle name="Bad" xfId="1" builtinId="27"/><cellStyle name="Normal" '
              'xfId="0" builtinId="0"/></cellStyles><dxfs count="1"><dxf><font><b/></font>'
              '</dxf></dxfs></styleSheet>' % (S, BORDERS))
    cells = ['<c r="A%d" s="%d"><v>%d</v></c>' % (i + 1, i, i) for i in range(4)]
    package(path, [("Stil", "worksheet",
                    sheet_xml({i + 1: ("", [c]) for i, c in enumerate(cells)}), [], {})],
            styles=styles)
    return []


def judge_styles(src, out):
    faults = []
    st = part(out, "xl/styles.xml")
    borders = re.search(r"<borders.*</borders>", st).group(0)
    if 'rgb="FFFFFFFF"' in borders:
        faults.append("a border side without colour came back white: " + borders)
    if 'rgb="FF0000"' not in st or 'rgb="00B050"' not in st:
        faults.append("RRGGBB colours not kept: " + st[:600])
    if len(re.findall(r'<cellStyle [^>]*builtinId="0"', st)) != 1:
        faults.append("Normal more than once: " + re.search(r"<cellStyles.*</cellStyles>",
                                                              st).group(0))
    dxfs = re.search(r"<dxfs.*</dxfs>", st)
    if dxfs and "<border/>" in dxfs.group(0):
        faults.append("a format without border written with <border/>: " + dxfs.group(0))
    a, b = load(src)["Stil"], load(out)["Stil"]
    for row in a.iter_rows():
        for c in row:
            d = b[c.coordinate]
            for what in ("border", "font", "fill"):
                if repr(getattr(c, what)) != repr(getattr(d, what)):
                    faults.append("%s %s: %r, expected %r" % (c.coordinate, what,
                                                              getattr(d, what),
                                                              getattr(c, what)))
    return faults


def make_pages(path):
    data = {1: (' spans="1:3"', [num("A1", 1), num("C1", 3)]),
            2: (' spans="2:2"', [num("B2", 2)])}
    xml = sheet_xml(data, '<pageMargins left="0" right="0" top="0" bottom="0" header="0" '
                    'footer="0"/>')
    package(path, [("Sida", "worksheet", xml, [], {})])
    return []


def judge_pages(src, out):
    faults = []
    xml = part(out, "xl/worksheets/sheet1.xml")
    if re.findall(r'spans="([^"]*)"', xml) != ["1:3", "2:2"]:
        faults.append("spans: %r" % re.findall(r'<row [^>]*>', xml))
    m = load(out)["Sida"].page_margins
    got = (m.left, m.right, m.top, m.bottom, m.header, m.footer)
    if got != (0, 0, 0, 0, 0, 0):
        faults.append("margins %r: %s" % (got, re.search(r"<pageMargins[^>]*>", xml)))
    return faults


DRAWING = (HEAD + '<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/'
           'spreadsheetDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">'
           '<xdr:oneCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff>'
           '<xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx="190500" '
           'cy="190500"/><xdr:pic><xdr:nvPicPr><xdr:cNvPr id="2" name="Bild 1"/><xdr:cNvPicPr/>'
           '</xdr:nvPicPr><xdr:blipFill><a:blip xmlns:r="%s" r:embed="rId1"/><a:stretch>'
           '<a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr><a:prstGeom prst="rect">'
           '<a:avLst/></a:prstGeom></xdr:spPr></xdr:pic><xdr:clientData/></xdr:oneCellAnchor>'
           '</xdr:wsDr>' % R)


def make_media(path):
    xml = sheet_xml({1: ("", [num("A1", 1)])}, '<drawing r:id="rId1"/><picture r:id="rId2"/>')
    parts = {"xl/drawings/drawing1.xml": DRAWING,
             "xl/drawings/_rels/drawing1.xml.rels": rels([("rId1", "image",
                                                           "../media/image2.png")]),
             "xl/media/image1.png": PNG_RED, "xl/media/image2.png": PNG_BLUE}
    package(path, [("Bild", "worksheet", xml, [("rId1", "drawing", "../drawings/drawing1.xml"),
                                               ("rId2", "image", "../media/image1.png")],
                    parts)],
            overrides=[("/xl/drawings/drawing1.xml",
                        "application/vnd.openxmlformats-officedocument.drawing+xml")])
    return []


def judge_media(src, out):
    faults = []
    with zipfile.ZipFile(out) as z:
        names = z.namelist()
        sheet_rels = z.read("xl/worksheets/_rels/sheet1.xml.rels").decode()
        target = None
        for rel in re.findall(r"<Relationship [^>]*>", sheet_rels):
            if re.search(r'Type="[^"]*/image"', rel):
                target = re.search(r'Target="([^"]+)"', rel).group(1)
        media = {n: z.read(n) for n in names if n.startswith("xl/media/")}
    if not target or media.get("xl/media/" + target.split("/")[-1]) != PNG_RED:
        faults.append("sheet background lost: %s %r" % (sheet_rels, sorted(media)))
    if sorted(media.values()) != sorted([PNG_RED, PNG_BLUE]):
        faults.append("pictures %r" % sorted(media))
    images = load(out)["Bild"]._images
    if len(images) != 1 or images[0]._data() != PNG_BLUE:
        faults.append("the drawing's picture: %r" % images)
    return faults


VML = ('<xml xmlns:ns1="urn:schemas-microsoft-com:vml" xmlns:ns2="urn:schemas-microsoft-com:'
       'office:office" xmlns:ns3="urn:schemas-microsoft-com:office:excel"><ns2:shapelayout '
       'ns1:ext="edit"><ns2:idmap ns1:ext="edit" data="1"/></ns2:shapelayout><ns1:shapetype '
       'id="_x0000_t202" coordsize="21600,21600" ns2:spt="202" path="m,l,21600r21600,l21600,xe">'
       '<ns1:stroke joinstyle="miter"/><ns1:path gradientshapeok="t" ns2:connecttype="rect"/>'
       '</ns1:shapetype><ns1:shape id="_x0000_s1025" type="#_x0000_t202" style="position:'
       'absolute;margin-left:59.25pt;margin-top:1.5pt;width:108pt;height:59.25pt;z-index:1;'
       'visibility:hidden" fillcolor="#ffffe1" ns2:insetmode="auto"><ns1:fill color2="#ffffe1"/>'
       '<ns1:textbox/><ns3:ClientData ObjectType="Note"><ns3:MoveWithCells/><ns3:SizeWithCells/>'
       '<ns3:Anchor>1, 15, 0, 2, 3, 15, 3, 16</ns3:Anchor><ns3:AutoFill>False</ns3:AutoFill>'
       '<ns3:Row>1</ns3:Row><ns3:Column>1</ns3:Column></ns3:ClientData></ns1:shape></xml>')


def make_notes(path):
    comments = (HEAD + '<comments xmlns="%s"><authors><author>Anna</author></authors>'
                '<commentList><comment ref="B2" authorId="0"><text><t>Hej</t></text></comment>'
                '</commentList></comments>' % S)
    xml = sheet_xml({2: ("", [num("B2", 5)])}, '<legacyDrawing r:id="rId2"/>')
    package(path, [("Not", "worksheet", xml,
                    [("rId1", "comments", "../comments1.xml"),
                     ("rId2", "vmlDrawing", "../drawings/vmlDrawing1.vml")],
                    {"xl/comments1.xml": comments, "xl/drawings/vmlDrawing1.vml": VML})],
            overrides=[("/xl/comments1.xml", ML + "comments+xml")])
    return []


def judge_notes(src, out, tmp):
    faults = []
    with zipfile.ZipFile(out) as z:
        vml = [n for n in z.namelist() if n.endswith(".vml")]
        for n in vml:
            p = os.path.join(tmp, "part.vml")
            with open(p, "wb") as f:
                f.write(z.read(n))
            r = run(["xmllint", "--noout", p])
            if r.returncode != 0:
                faults.append("%s: %s" % (n, r.stderr.decode(errors="replace")[:300]))
            shapes = len(re.findall(rb"<[A-Za-z0-9]+:shape[ >]", z.read(n)))
            if shapes != 1:
                faults.append("%s holds %d note shapes" % (n, shapes))
    c = load(out)["Not"]["B2"].comment
    if not c or (c.author, c.text) != ("Anna", "Hej"):
        faults.append("note %r" % c)
    return faults


def make_pivot(path, tmp, pivotmake):
    tsv = os.path.join(tmp, "source.tsv")
    with open(tsv, "w") as f:
        f.write("Region\tVara\tAntal\tVikt\nNorr\tA\t1\t10\nSöder\tB\t2\t20\nNorr\tB\t3\t30\n")
    r = run([pivotmake, tsv, path, "--rows", "Region", "--data", "Antal:Sum,Vikt:Sum"])
    if r.returncode != 0:
        raise RuntimeError("pivotmake: " + r.stderr.decode(errors="replace"))
    return []


def pivot_parts(path):
    with zipfile.ZipFile(path) as z:
        return [z.read(n).decode() for n in z.namelist() if "pivotTables/pivotTable" in n
                and n.endswith(".xml")]


def judge_pivot(src, out):
    faults = []
    want = [re.search(r"<colFields.*?</colFields>", p).group(0) for p in pivot_parts(src)]
    got = [(re.search(r"<colFields.*?</colFields>", p) or re.search("^", p)).group(0)
           for p in pivot_parts(out)]
    if not want or 'x="-2"' not in want[0] or got != want:
        faults.append("colFields %r, expected %r" % (got, want))
    a = [p.colFields for ws in load(src).worksheets for p in ws._pivots]
    b = [p.colFields for ws in load(out).worksheets for p in ws._pivots]
    if a != b:
        faults.append("openpyxl column fields %r, expected %r" % (b, a))
    return faults


DIALOG = (HEAD + '<dialogsheet xmlns="%s" xmlns:r="%s"><sheetPr/><sheetViews><sheetView '
          'workbookViewId="0"/></sheetViews><pageMargins left="0.7" right="0.7" top="0.75" '
          'bottom="0.75" header="0.3" footer="0.3"/></dialogsheet>' % (S, R))


def make_reading(path):
    xml = sheet_xml({1: ("", [istr("A1", "länk")])},
                    '<hyperlinks><hyperlink ref="A1" location="Data!B2" display="länk"/>'
                    '</hyperlinks>')
    package(path, [("Data", "worksheet", xml, [], {})],
            root_rels=[("rId1", "officeDocument", "xl/workbook.xml"),
                       ("rId2", PR.replace("relationships", "relationships/metadata/"
                                           "core-properties"), "docProps/core.xml"),
                       ("rId3", "extended-properties", "docProps/app.xml"),
                       ("rId4", "custom-properties", "docProps/custom.xml")])
    return []


def judge_reading(src, out):
    faults = []
    xml = part(out, "xl/worksheets/sheet1.xml")
    if 'ref="A1"' not in xml:
        faults.append("hyperlink: " + re.search(r"<hyperlinks>.*</hyperlinks>", xml).group(0))
    a, b = load(src)["Data"]["A1"].hyperlink, load(out)["Data"]["A1"].hyperlink
    if b is None or (b.ref, b.location, b.display) != (a.ref, a.location, a.display):
        faults.append("openpyxl hyperlink %r, expected %r" % (b, a))
    return faults


# openpyxl reads no dialog sheet (in the original either): LibreOffice judges the copy.
def make_dialog(path):
    package(path, [("Data", "worksheet", sheet_xml({1: ("", [num("A1", 2)])}), [], {}),
                   ("Dialog1", "dialogsheet", DIALOG, [], {}),
                   ("Sist", "worksheet", sheet_xml({1: ("", [num("A1", 3)])}), [], {})])
    return []


def judge_dialog(src, out):
    faults = []
    if part(out, "xl/dialogsheets/sheet2.xml") != DIALOG:
        faults.append("dialog sheet not written back unchanged: %r" %
                      part(out, "xl/dialogsheets/sheet2.xml"))
    wb = part(out, "xl/workbook.xml")
    if re.findall(r'<sheet name="([^"]+)"', wb) != ["Data", "Dialog1", "Sist"]:
        faults.append("sheets: " + wb)
    # The sheet list cites the dialog sheet itself, not an empty chart sheet in its place.
    with zipfile.ZipFile(out) as z:
        charts = [n for n in z.namelist() if n.startswith("xl/chartsheets/")]
    rels = part(out, "xl/_rels/workbook.xml.rels")
    cited = re.search(r'<sheet name="Dialog1"[^>]* r:id="([^"]+)"', wb)
    target = cited and re.search(r'<Relationship[^>]*Id="%s"[^>]*>' % cited.group(1), rels)
    if charts or not target or "dialogsheets/sheet2.xml" not in target.group(0):
        faults.append("Dialog1 is not cited as the dialog sheet: %s %s" % (charts, rels))
    return faults


def read_entries(path):
    with zipfile.ZipFile(path) as z:
        return {n: z.read(n) for n in z.namelist()}


def write_entries(path, entries):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries.items():
            z.writestr(name, data)


# Two frames, each with a relationship of its own to one chart part (the form other programs
# write): the save writes the chart once and both frames show it.
def make_sharedchart(path):
    import openpyxl
    from openpyxl.chart import BarChart, Reference
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Diagram"
    for i in range(1, 6):
        ws.append([i, i * i])
    chart = BarChart()
    chart.add_data(Reference(ws, min_col=2, min_row=1, max_row=5))
    chart.title = "Vikt"
    ws.add_chart(chart, "D2")
    plain = path + ".plain.xlsx"
    wb.save(plain)
    entries = read_entries(plain)
    drawing = entries["xl/drawings/drawing1.xml"].decode()
    anchor = re.search(r"<oneCellAnchor>.*</oneCellAnchor>", drawing).group(0)
    second = (anchor.replace("<row>1</row>", "<row>20</row>")
              .replace('id="1" name="Chart 1"', 'id="2" name="Chart 2"')
              .replace('r:id="rId1"', 'r:id="rId2"'))
    entries["xl/drawings/drawing1.xml"] = drawing.replace(anchor, anchor + second).encode()
    entries["xl/drawings/_rels/drawing1.xml.rels"] = rels(
        [("rId1", "chart", "/xl/charts/chart1.xml"), ("rId2", "chart", "/xl/charts/chart1.xml")])
    write_entries(path, entries)
    return []


def judge_sharedchart(src, out):
    faults = []
    with zipfile.ZipFile(out) as z:
        charts = [n for n in z.namelist() if re.fullmatch(r"xl/charts/chart\d+\.xml", n)]
        drawings = [n for n in z.namelist() if re.fullmatch(r"xl/drawings/drawing\d+\.xml", n)]
        if len(charts) != 1 or len(drawings) != 1:
            return ["charts %r, drawings %r" % (charts, drawings)]
        drawing = z.read(drawings[0]).decode()
        folder = os.path.dirname(drawings[0])
        rel_xml = z.read(folder + "/_rels/" + os.path.basename(drawings[0]) + ".rels").decode()
    targets = {}
    for rel in re.findall(r"<Relationship [^>]*>", rel_xml):
        target = re.search(r'Target="([^"]+)"', rel).group(1)
        targets[re.search(r'Id="([^"]+)"', rel).group(1)] = os.path.normpath(
            target[1:] if target.startswith("/") else os.path.join(folder, target))
    ids = re.findall(r'<c:chart [^>]*r:id="([^"]+)"', drawing)
    if len(ids) != 2 or any(targets.get(i) != charts[0] for i in ids):
        faults.append("frames %r lead to %r, expected both to %s" % (ids, targets, charts[0]))
    shown = [len(ws._charts) for ws in load(out).worksheets]
    if shown != [2]:
        faults.append("openpyxl reads %r charts, expected [2]" % shown)
    return faults


# Relationships of the workbook part of types no reader knows, to a part and to an outside
# target, are kept as other unknown parts are.
WB_CUSTOM = "http://example.com/relationships/zorvand-test"


def make_wbrels(path):
    extra = ('<Relationship Id="rIdX1" Type="%s" Target="custom/data.bin"/>'
             '<Relationship Id="rIdX2" Type="%s" Target="https://example.com/list.xml" '
             'TargetMode="External"/>' % (WB_CUSTOM, WB_CUSTOM + "-link"))
    wb_rels = rels([("rId1", "worksheet", "worksheets/sheet1.xml"), ("rIdS", "styles",
                                                                   "styles.xml")])
    package(path, [("Data", "worksheet", sheet_xml({1: ("", [num("A1", 1)])}), [], {})],
            parts={"xl/custom/data.bin": b"\x00custom bytes\xff",
                   "xl/_rels/workbook.xml.rels": wb_rels.replace("</Relationships>",
                                                                 extra + "</Relationships>")},
            overrides=[("/xl/custom/data.bin", "application/x-zorvand-test")])
    return []


def judge_wbrels(src, out):
    faults = []
    wb_rels = part(out, "xl/_rels/workbook.xml.rels")
    found = {re.search(r'Type="([^"]+)"', r).group(1): r
             for r in re.findall(r"<Relationship [^>]*>", wb_rels)}
    inner, outer = found.get(WB_CUSTOM), found.get(WB_CUSTOM + "-link")
    target = inner and re.search(r'Target="([^"]+)"', inner).group(1)
    name = target and os.path.normpath(target[1:] if target.startswith("/") else
                                       os.path.join("xl", target))
    with zipfile.ZipFile(out) as z:
        data = z.read(name) if name in z.namelist() else None
    if data != b"\x00custom bytes\xff":
        faults.append("the unknown part is not kept: %s" % wb_rels)
    elif "application/x-zorvand-test" not in part(out, "[Content_Types].xml"):
        faults.append("the unknown part lost its content type")
    if not outer or 'Target="https://example.com/list.xml"' not in outer or \
            'TargetMode="External"' not in outer:
        faults.append("the unknown outside relationship is not kept: %s" % wb_rels)
    return faults


# Dates of a pivot cache with fractions of a second, in records and in a field's bounds: kept as
# read (pivotmake's cache, its date field given as dates).
PIVOT_DATES = ("2024-03-01T12:30:00.5", "2024-03-02T18:00:00.25")


def make_pivotdates(path, tmp, pivotmake):
    tsv = os.path.join(tmp, "dates.tsv")
    with open(tsv, "w") as f:
        f.write("Region\tNar\tAntal\nNorr\t1.5\t1\nSöder\t2.5\t2\nNorr\t1.5\t3\n")
    plain = path + ".plain.xlsx"
    r = run([pivotmake, tsv, plain, "--rows", "Region", "--data", "Antal:Sum"])
    if r.returncode != 0:
        raise RuntimeError("pivotmake: " + r.stderr.decode(errors="replace"))
    entries = read_entries(plain)
    definition = "xl/pivotCache/pivotCacheDefinition1.xml"
    records = "xl/pivotCache/pivotCacheRecords1.xml"
    d = re.sub(r'(<cacheField name="Nar"[^>]*>\s*)<sharedItems [^>]*/>',
               r'\1<sharedItems containsSemiMixedTypes="0" containsNonDate="0" containsDate="1" '
               r'containsString="0" minDate="%s" maxDate="%s"/>' % PIVOT_DATES,
               entries[definition].decode())
    r = entries[records].decode()
    for number, date in zip(("1.5", "2.5"), PIVOT_DATES):
        r = re.sub(r'<n v="%s" ?/>' % re.escape(number), '<d v="%s"/>' % date, r)
    if d == entries[definition].decode() or r.count("<d ") != 3:
        raise RuntimeError("pivotmake's cache has another form: " + d + r)
    entries[definition], entries[records] = d.encode(), r.encode()
    write_entries(path, entries)
    return []


def judge_pivotdates(src, out):
    import datetime
    faults = []
    records = part(out, "xl/pivotCache/pivotCacheRecords1.xml") or ""
    got = re.findall(r'<d v="([^"]+)"', records)
    if got != [PIVOT_DATES[0], PIVOT_DATES[1], PIVOT_DATES[0]]:
        faults.append("record dates %r" % got)
    definition = part(out, "xl/pivotCache/pivotCacheDefinition1.xml") or ""
    if 'minDate="%s" maxDate="%s"' % PIVOT_DATES not in definition:
        field = re.search(r'<cacheField name="Nar".*?</cacheField>', definition, re.S)
        faults.append("field bounds: %s" % (field and field.group(0)))
    caches = [p.cache for ws in load(out).worksheets for p in ws._pivots]
    want = [datetime.datetime(2024, 3, 1, 12, 30, 0, 500000),
            datetime.datetime(2024, 3, 2, 18, 0, 0, 250000)]
    read = [r._fields[1].v for r in caches[0].records.r] if caches else []
    if read != [want[0], want[1], want[0]]:
        faults.append("openpyxl reads the record dates %r" % read)
    return faults


CASES = ["names", "styles", "pages", "media", "notes", "pivot", "reading", "dialog",
         "sharedchart", "wbrels", "pivotdates"]


# ---- LibreOffice -------------------------------------------------------------------------

def ods_facts(path):
    """Cell values per sheet, print ranges and named ranges of a .ods's content.xml."""
    import xml.etree.ElementTree as ET
    ns = {"table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
          "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
          "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0"}
    T = "{%s}" % ns["table"]
    O = "{%s}" % ns["office"]
    root = ET.fromstring(zipfile.ZipFile(path).read("content.xml"))
    facts = {}
    for t in root.iter(T + "table"):
        cells, r = {}, 0
        for row in t.iter(T + "table-row"):
            c = 0
            for cell in row:
                rep = int(cell.get(T + "number-columns-repeated", "1"))
                value = cell.get(O + "value") or cell.get(O + "boolean-value") or \
                    "".join(cell.itertext())
                if value:
                    for k in range(min(rep, 64)):
                        cells[(r, c + k)] = value
                c += rep
            r += int(row.get(T + "number-rows-repeated", "1"))
        facts[t.get(T + "name")] = (cells, t.get(T + "print-ranges"))
    named = sorted((n.get(T + "name"), n.get(T + "cell-range-address") or
                    n.get(T + "expression")) for n in root.iter()
                   if n.tag in (T + "named-range", T + "named-expression"))
    return facts, named


def libreoffice(pairs, tmp):
    if not shutil.which("soffice"):
        return ["LibreOffice (soffice) is not installed"]
    files = [p for pair in pairs for p in pair]
    outdir = os.path.join(tmp, "ods")
    r = run(["soffice", "--headless", "-env:UserInstallation=file://" + tmp + "/lo",
             "--convert-to", "ods", "--outdir", outdir] + files)
    faults = []
    for src, out in pairs:
        ods = [os.path.join(outdir, os.path.splitext(os.path.basename(p))[0] + ".ods")
               for p in (src, out)]
        if not all(os.path.exists(o) for o in ods):
            faults.append("LibreOffice did not convert %s: %s" %
                          (out, r.stderr.decode(errors="replace")[:300]))
            continue
        a, b = ods_facts(ods[0]), ods_facts(ods[1])
        if a != b:
            faults.append("LibreOffice reads %s otherwise: %r, expected %r" %
                          (os.path.basename(out), b, a))
    return faults


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    copy, pivotmake = sys.argv[1:3]
    faults, pairs = [], []
    with tempfile.TemporaryDirectory() as tmp:
        for case in CASES:
            src = os.path.join(tmp, case + ".xlsx")
            out = os.path.join(tmp, case + "-copy.xlsx")
            try:
                extra = globals()["make_" + case](src, tmp, pivotmake) \
                    if case in ("pivot", "pivotdates") else globals()["make_" + case](src)
            except Exception as e:  # a fixture that cannot be made fails the test
                faults.append("%s: fixture: %s" % (case, e))
                continue
            r = run([copy] + extra + [src, out])
            if r.returncode != 0:
                faults.append("%s: xlsxcopy: %s" % (case, r.stderr.decode(errors="replace")))
                continue
            judge = globals()["judge_" + case]
            try:
                found = judge(src, out, tmp) if case == "notes" else judge(src, out)
            except Exception as e:
                found = ["%s: %s" % (type(e).__name__, e)]
            faults += ["%s: %s" % (case, f) for f in found]
            # Names and values set through the interface differ from the input on purpose:
            # LibreOffice judges a plain copy of that one.
            if case == "names":
                out = os.path.join(tmp, "names-plain.xlsx")
                r = run([copy, src, out])
                if r.returncode != 0:
                    faults.append("names: xlsxcopy: " + r.stderr.decode(errors="replace"))
                    continue
            pairs.append((src, out))
        faults += libreoffice(pairs, tmp)
    for f in faults:
        print(f)
    print("%d fault(s)" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
