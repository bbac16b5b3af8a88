#!/usr/bin/python3
"""LibreOffice shows numbers through the codes the number-format builder made.

usage: numfmt_judge.py BOOK.xlsx EXPECTED.tsv

EXPECTED.tsv has one line per cell of the book's first sheet: row, column, the code and the
text our mask shows. LibreOffice converts the book to csv "as shown"; each cell must read as
our text, except the listed differences, which must still differ. Exits 77 when LibreOffice is
missing, 1 on a difference."""
import csv
import os
import shutil
import subprocess
import sys
import tempfile

# (code, value's text in our mask) -> why LibreOffice shows it otherwise.
KNOWN = {
    ('#" "?/4', "0    "): "the mask pads a zero with no fraction one blank wider than LibreOffice",
}

soffice = shutil.which("soffice")
if not soffice:
    sys.exit(77)
book, expected = sys.argv[1], sys.argv[2]
with tempfile.TemporaryDirectory() as tmp:
    subprocess.run([soffice, "--headless", "-env:UserInstallation=file://" + tmp + "/lo",
                    "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", tmp,
                    book], capture_output=True, timeout=180)
    out = os.path.join(tmp, os.path.splitext(os.path.basename(book))[0] + ".csv")
    if not os.path.exists(out):
        print("LibreOffice wrote no csv")
        sys.exit(1)
    with open(out, encoding="utf-8") as f:
        rows = list(csv.reader(f))
bad = 0
with open(expected, encoding="utf-8") as f:
    for line in f:
        r, c, code, text = line.rstrip("\n").split("\t")
        r, c = int(r), int(c)
        got = rows[r][c] if r < len(rows) and c < len(rows[r]) else None
        if (code, text) in KNOWN:
            if got == text:
                bad += 1
                print("%s now shows %r in both: drop it from KNOWN" % (code, text))
        elif got != text:
            bad += 1
            print("%s shows %r, LibreOffice %r" % (code, text, got))
sys.exit(1 if bad else 0)
