#!/usr/bin/python3
"""Colour transforms judged by LibreOffice: openpyxl makes a workbook with one sheet per case,
this script adds to each sheet a drawing with one large rectangle filled with an a:srgbClr and
the case's transforms, LibreOffice prints the workbook as PDF and pdftoppm renders each page;
the pixel at the rectangle's centre must be within 3 per channel of what dmlcolor computes.

    color_judge.py DMLCOLOR

Prints the largest difference. Skips (exit 77 with a message) when openpyxl, soffice or pdftoppm
is missing, unless CI is set.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

CASES = [
    ("4472C4", [("lumMod", 75000)]),
    ("4472C4", [("lumMod", 60000), ("lumOff", 40000)]),
    ("D9D9D9", [("lumOff", 25000)]),
    ("FF0000", [("hueOff", 7200000)]),
    ("FF0000", [("hue", 14400000)]),
    ("6FA8DC", [("satMod", 150000)]),
    ("C0504D", [("sat", 0)]),
]
TOLERANCE = 3

NS_XDR = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"
NS_A = "http://schemas.openxmlformats.org/drawingml/2006/main"
NS_R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
REL_DRAWING = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing"
CT_DRAWING = "application/vnd.openxmlformats-officedocument.drawing+xml"


def drawing(color, transforms):
    t = "".join(f'<a:{n} val="{v}"/>' for n, v in transforms)
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            f'<xdr:wsDr xmlns:xdr="{NS_XDR}" xmlns:a="{NS_A}"><xdr:twoCellAnchor>'
            f'<xdr:from><xdr:col>0</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>0</xdr:row>'
            f'<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>8</xdr:col><xdr:colOff>0'
            f'</xdr:colOff><xdr:row>40</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>'
            f'<xdr:sp macro="" textlink=""><xdr:nvSpPr><xdr:cNvPr id="2" name="R"/><xdr:cNvSpPr/>'
            f'</xdr:nvSpPr><xdr:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="4876800" '
            f'cy="7620000"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom>'
            f'<a:solidFill><a:srgbClr val="{color}">{t}</a:srgbClr></a:solidFill><a:ln>'
            f'<a:noFill/></a:ln></xdr:spPr></xdr:sp><xdr:clientData/></xdr:twoCellAnchor>'
            f'</xdr:wsDr>')


def make_workbook(path):
    import openpyxl
    wb = openpyxl.Workbook()
    for i in range(len(CASES)):
        ws = wb.active if i == 0 else wb.create_sheet()
        ws.title = f"C{i + 1}"
        ws["A1"] = " "  # a cell under the rectangle, so each sheet prints one page
    wb.save(path)
    # Add the drawings: one per sheet, its relationship and content type.
    src = zipfile.ZipFile(path)
    out_path = path + ".new"
    with zipfile.ZipFile(out_path, "w", zipfile.ZIP_DEFLATED) as out:
        for item in src.infolist():
            data = src.read(item.filename)
            name = item.filename
            if name == "[Content_Types].xml":
                extra = "".join(f'<Override PartName="/xl/drawings/drawing{i + 1}.xml" '
                                f'ContentType="{CT_DRAWING}"/>' for i in range(len(CASES)))
                data = data.replace(b"</Types>", extra.encode() + b"</Types>")
            elif name.startswith("xl/worksheets/sheet") and name.endswith(".xml"):
                data = data.replace(b"</worksheet>",
                                    f'<drawing xmlns:r="{NS_R}" r:id="rIdD"/></worksheet>'.encode())
            out.writestr(item, data)
        for i, (color, transforms) in enumerate(CASES):
            out.writestr(f"xl/drawings/drawing{i + 1}.xml", drawing(color, transforms))
            out.writestr(f"xl/worksheets/_rels/sheet{i + 1}.xml.rels",
                         '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships '
                         'xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                         f'<Relationship Id="rIdD" Type="{REL_DRAWING}" '
                         f'Target="../drawings/drawing{i + 1}.xml"/></Relationships>')
    os.replace(out_path, path)


def centre_pixel(ppm):
    with open(ppm, "rb") as f:
        data = f.read()
    # P6 header: magic, width, height, maxval, each after white space
    parts, pos = [], 0
    while len(parts) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        parts.append(data[pos:end])
        pos = end
    pos += 1
    w, h = int(parts[1]), int(parts[2])
    # The rectangle fills the page's upper left: take a point well inside it.
    x, y = w // 4, h // 4
    i = pos + (y * w + x) * 3
    return data[i], data[i + 1], data[i + 2]


def main(argv):
    tool = argv[1]
    soffice, pdftoppm = shutil.which("soffice"), shutil.which("pdftoppm")
    try:
        import openpyxl  # noqa: F401
    except ImportError:
        soffice = None
    if not soffice or not pdftoppm:
        print("openpyxl, soffice or pdftoppm missing" + ("" if os.environ.get("CI") else
                                                         " (skipped)"))
        return 1 if os.environ.get("CI") else 77
    with tempfile.TemporaryDirectory() as tmp:
        book = os.path.join(tmp, "colors.xlsx")
        make_workbook(book)
        subprocess.run([soffice, f"-env:UserInstallation=file://{tmp}/profile", "--headless",
                        "--convert-to", "pdf", "--outdir", tmp, book], capture_output=True,
                       timeout=300)
        pdf = os.path.join(tmp, "colors.pdf")
        if not os.path.exists(pdf):
            print("LibreOffice made no PDF")
            return 1
        subprocess.run([pdftoppm, "-r", "20", pdf, os.path.join(tmp, "p")], check=True)
        pages = sorted(p for p in os.listdir(tmp) if p.startswith("p") and p.endswith(".ppm"))
        if len(pages) != len(CASES):
            print(f"{len(pages)} pages for {len(CASES)} cases")
            return 1
        worst, failed = 0, False
        for (color, transforms), page in zip(CASES, pages):
            args = [tool, color] + [f"{n}={v}" for n, v in transforms]
            ours = subprocess.run(args, capture_output=True, text=True, check=True).stdout.strip()
            want = tuple(int(ours[i:i + 2], 16) for i in (0, 2, 4))
            got = centre_pixel(os.path.join(tmp, page))
            d = max(abs(a - b) for a, b in zip(want, got))
            worst = max(worst, d)
            t = " ".join(f"{n}={v}" for n, v in transforms)
            print(f"{color} {t}: dmlcolor {ours}, LibreOffice {'%02X%02X%02X' % got}, "
                  f"difference {d}")
            failed |= d > TOLERANCE
        print(f"largest difference: {worst} (allowed {TOLERANCE})")
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
