#!/usr/bin/python3
"""Judges pictures inserted by tools/xlsximage with other programs.

usage: drawing_image_judge.py XLSXIMAGE

A 100 x 30 RGB PNG (made with PIL) is inserted at column 1, row 1 of a new workbook:
- openpyxl reads the anchor from (1, 0, 1, 0) to column 2 offset 342,900 and row 2 offset
  95,250 (cells of 64 x 20 pixels), and the picture's bytes equal the file's;
- xmllint finds the drawing part well-formed;
- LibreOffice converts the workbook to PDF, and `pdfimages -list` finds one 100 x 30 RGB
  image in it.
The same picture inserted twice gets two different ids and one image part."""
import os
import shutil
import subprocess
import sys
import tempfile
import warnings
import zipfile


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, timeout=240, **kw)


def main():
    skipped = False
    tool = sys.argv[1]
    faults = []
    with tempfile.TemporaryDirectory() as tmp:
        from PIL import Image
        png = os.path.join(tmp, "red.png")
        Image.new("RGB", (100, 30), (200, 30, 30)).save(png)
        out = os.path.join(tmp, "pic.xlsx")
        r = run([tool, out, png, "1", "1"])
        if r.returncode != 0:
            print("xlsximage failed:", r.stderr.decode(errors="replace"))
            return 1

        import openpyxl
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            wb = openpyxl.load_workbook(out)
        images = wb.worksheets[0]._images
        if len(images) != 1:
            faults.append("openpyxl finds %d pictures" % len(images))
        else:
            a = images[0].anchor
            got = (a._from.col, a._from.colOff, a._from.row, a._from.rowOff,
                   a.to.col, a.to.colOff, a.to.row, a.to.rowOff)
            if got != (1, 0, 1, 0, 2, 342900, 2, 95250):
                faults.append("anchor %r" % (got,))
            if images[0]._data() != open(png, "rb").read():
                faults.append("the picture's bytes differ")

        with zipfile.ZipFile(out) as z:
            drawing = z.read("xl/drawings/drawing1.xml")
        lint = run(["xmllint", "--noout", "-"], input=drawing)
        if lint.returncode != 0:
            faults.append("xmllint: " + lint.stderr.decode(errors="replace"))

        twice = os.path.join(tmp, "twice.xlsx")
        r = run([tool, twice, png, "1", "1", png, "4", "6"])
        ids = [line.split()[-1] for line in r.stdout.decode().splitlines()]
        if len(ids) != 2 or ids[0] == ids[1]:
            faults.append("ids of the picture inserted twice: %r" % ids)
        with zipfile.ZipFile(twice) as z:
            media = [n for n in z.namelist() if n.startswith("xl/media/")]
            xml = z.read("xl/drawings/drawing1.xml").decode()
        if len(media) != 1 or xml.count("<xdr:pic>") != 2:
            faults.append("picture inserted twice: media %r, %d pictures"
                          % (media, xml.count("<xdr:pic>")))

        if shutil.which("soffice") and shutil.which("pdfimages"):
            r = run(["soffice", "--headless", "-env:UserInstallation=file://" + tmp + "/lo",
                     "--convert-to", "pdf", "--outdir", tmp, out])
            pdf = os.path.join(tmp, "pic.pdf")
            if not os.path.exists(pdf):
                faults.append("LibreOffice did not convert: " + r.stderr.decode(errors="replace"))
            else:
                rows = run(["pdfimages", "-list", pdf]).stdout.decode().splitlines()[2:]
                found = [row.split() for row in rows]
                found = [(f[2], f[3], f[4], f[5]) for f in found if len(f) > 5]
                if found != [("image", "100", "30", "rgb")]:
                    faults.append("pdfimages lists %r" % found)
        elif os.environ.get("CI"):
            faults.append("LibreOffice or pdfimages missing")
        else:
            skipped = True
            print("LibreOffice or pdfimages missing: the PDF is not judged (skipped)")

    for f in faults:
        print(f)
    print("%d faults" % len(faults))
    return 1 if faults else 77 if skipped else 0


if __name__ == "__main__":
    sys.exit(main())
