#!/usr/bin/python3
"""LibreOffice shows numbers through the codes the number-format builder made.

usage: numfmt_judge.py BOOK.xlsx EXPECTED.tsv [BOOK2.xlsx EXPECTED2.tsv ...]

EXPECTED.tsv has one line per cell of the book's first sheet: row, column, the code and the
text our mask shows. LibreOffice converts the books to csv "as shown", all in one run; each
cell must read as our text, except the listed differences, which must still differ. The books
need distinct file names. Exits 77 when LibreOffice is missing, 1 on a difference."""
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
pairs = list(zip(sys.argv[1::2], sys.argv[2::2]))
bad = 0
with tempfile.TemporaryDirectory() as tmp:
    subprocess.run([soffice, "--headless", "-env:UserInstallation=file://" + tmp + "/lo",
                    "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", tmp]
                   + [book for book, _ in pairs], capture_output=True, timeout=300)
    for book, expected in pairs:
        out = os.path.join(tmp, os.path.splitext(os.path.basename(book))[0] + ".csv")
        if not os.path.exists(out):
            print("LibreOffice wrote no csv of " + book)
            bad += 1
            continue
        with open(out, encoding="utf-8") as f:
            rows = list(csv.reader(f))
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
