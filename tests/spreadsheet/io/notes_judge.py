#!/usr/bin/python3
"""Judges the notes of packages copied by tools/xlsxcopy with other programs.

usage: notes_judge.py XLSXCOPY LIBREOFFICE.xlsx
       notes_judge.py --make-fixture LIBREOFFICE.xlsx

1. openpyxl makes a workbook with notes by "Anna" and "anna" on two sheets; LIBREOFFICE.xlsx is
   the same workbook as LibreOffice saved it (made by --make-fixture, so a run starts
   LibreOffice once). Each is copied; openpyxl reads the same author and text at every cell of
   the copy as in the original.
2. Every VML part of a copy passes `xmllint --noout`, and each sheet with notes names its VML
   part in legacyDrawing.
3. LibreOffice converts the copies to .ods in one run; each content.xml holds every note's
   text. Without LibreOffice that check is not made: the entry skips (77), or fails under CI."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import warnings
import zipfile

NOTES = {
    "Ett": {"B2": ("Anna", "Första anteckningen"), "D5": ("anna", "andra & <tredje>")},
    "Två": {"A1": ("anna", "på blad två"), "C3": ("Anna", "rad ett\nrad två")},
}


def run(cmd):
    return subprocess.run(cmd, capture_output=True, timeout=180)


def notes_of(path):
    import openpyxl
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        wb = openpyxl.load_workbook(path)
    found = {}
    for ws in wb.worksheets:
        for row in ws.iter_rows():
            for cell in row:
                if cell.comment is not None:
                    found.setdefault(ws.title, {})[cell.coordinate] = (cell.comment.author,
                                                                        cell.comment.text)
    return found


def make(tmp):
    import openpyxl
    from openpyxl.comments import Comment
    path = os.path.join(tmp, "openpyxl.xlsx")
    wb = openpyxl.Workbook()
    wb.active.title = "Ett"
    wb.create_sheet("Två")
    for sheet, cells in NOTES.items():
        for ref, (author, text) in cells.items():
            wb[sheet][ref] = 1
            wb[sheet][ref].comment = Comment(text, author)
    wb.save(path)
    return path


def vml_faults(path, tmp):
    faults = []
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        for name in names:
            if name.endswith(".vml"):
                part = os.path.join(tmp, "part.vml")
                with open(part, "wb") as f:
                    f.write(z.read(name))
                r = run(["xmllint", "--noout", part])
                if r.returncode != 0:
                    faults.append(name + ": " + r.stderr.decode(errors="replace")[:200])
        for name in names:
            if re.fullmatch(r"xl/worksheets/sheet\d+\.xml", name):
                if b"<legacyDrawing " not in z.read(name):
                    faults.append(name + " lacks legacyDrawing")
    return faults


def to_ods(paths, tmp):
    """The .ods LibreOffice makes of each path (None where it made none), in one run."""
    out = os.path.join(tmp, "ods")
    run(["soffice", "--headless", "-env:UserInstallation=file://" + tmp + "/lo",
         "--convert-to", "ods", "--outdir", out] + paths)
    odss = [os.path.join(out, os.path.splitext(os.path.basename(p))[0] + ".ods") for p in paths]
    return [o if os.path.exists(o) else None for o in odss]


def ods_faults(path, ods, texts):
    if ods is None:
        return ["LibreOffice did not convert " + path]
    with zipfile.ZipFile(ods) as z:
        content = z.read("content.xml").decode()
    # Note text stands in text:p elements, one per line, with entities.
    plain = re.sub(r"<[^>]+>", "\n", content).replace("&amp;", "&").replace(
        "&lt;", "<").replace("&gt;", ">")
    return ["the .ods lacks %r" % line for t in texts for line in t.split("\n")
            if line not in plain]


def make_fixture(target):
    with tempfile.TemporaryDirectory() as tmp:
        made = make(tmp)
        lo = os.path.join(tmp, "lo-made")
        run(["soffice", "--headless", "-env:UserInstallation=file://" + tmp + "/lo",
             "--convert-to", "xlsx:Calc MS Excel 2007 XML", "--outdir", lo, made])
        shutil.copyfile(os.path.join(lo, "openpyxl.xlsx"), target)
    return 0


def main():
    if sys.argv[1] == "--make-fixture":
        return make_fixture(sys.argv[2])
    copy, lo_file = sys.argv[1], sys.argv[2]
    try:
        import openpyxl  # noqa: F401
    except ImportError:  # it makes the workbook and reads every note: nothing is judged
        print("openpyxl missing: no note is judged" +
              (": FAIL under CI" if os.environ.get("CI") else " (skipped)"))
        return 1 if os.environ.get("CI") else 77
    faults = []
    with tempfile.TemporaryDirectory() as tmp:
        made = make(tmp)
        copies = []
        for i, src in enumerate([made, lo_file]):
            want = notes_of(src)
            if src == made and want != NOTES:  # LibreOffice's file keeps no authors
                faults.append("openpyxl's own file reads %r" % want)
            out = os.path.join(tmp, "copy%d.xlsx" % i)
            r = run([copy, src, out])
            if r.returncode != 0:
                faults.append("xlsxcopy %s: %s" % (src, r.stderr.decode(errors="replace")))
                continue
            got = notes_of(out)
            if got != want:
                faults.append("%s: copy reads %r, original %r" % (src, got, want))
            faults += vml_faults(out, tmp)
            copies.append(out)
        skipped = not shutil.which("soffice")
        if skipped:
            print("LibreOffice (soffice) missing: the notes of the .ods are not judged" +
                  (": FAIL under CI" if os.environ.get("CI") else " (skipped)"))
            if os.environ.get("CI"):
                faults.append("LibreOffice (soffice) missing")
        elif copies:
            texts = [t for cells in NOTES.values() for (_, t) in cells.values()]
            for out, ods in zip(copies, to_ods(copies, tmp)):
                faults += ods_faults(out, ods, texts)
    for f in faults:
        print("FAULT:", f)
    print("notes judged: %d faults" % len(faults))
    return 1 if faults else 77 if skipped else 0


if __name__ == "__main__":
    sys.exit(main())
