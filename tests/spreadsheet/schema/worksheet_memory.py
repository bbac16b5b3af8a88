#!/usr/bin/python3
"""Reading the rows and cells of a worksheet part through the events keeps nothing: the peak
memory of reading a 1,000,000-row part from its file differs from that of a 100,000-row part
by under 8 MB.

    worksheet_memory.py XLSXSCHEMA
"""
import os
import subprocess
import sys
import tempfile

LIMIT_KB = 8 * 1024


def write_part(path, rows):
    with open(path, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet xmlns='
                '"http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>')
        chunk = []
        for r in range(1, rows + 1):
            chunk.append(f'<row r="{r}" spans="1:3"><c r="A{r}" s="1"><v>{r * 0.25}</v></c>'
                         f'<c r="B{r}" t="s"><v>{r % 977}</v></c>'
                         f'<c r="C{r}"><f>A{r}*2</f><v>{r * 0.5}</v></c></row>')
            if len(chunk) == 10000:
                f.write("".join(chunk))
                chunk = []
        f.write("".join(chunk) + "</sheetData></worksheet>")


def peak(tool, path, rows):
    out = subprocess.run([tool, "--events", path], capture_output=True, text=True, check=True)
    words = out.stdout.split()
    assert words[1] == str(rows) and words[3] == str(3 * rows), out.stdout
    return int(words[5])


def main(argv):
    tool = argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        sizes = {}
        for rows in (100_000, 1_000_000):
            path = os.path.join(tmp, f"sheet{rows}.xml")
            write_part(path, rows)
            sizes[rows] = peak(tool, path, rows)
            os.remove(path)
    grow = sizes[1_000_000] - sizes[100_000]
    print(f"peak: {sizes[100_000]} KB for 100,000 rows, {sizes[1_000_000]} KB for 1,000,000 "
          f"rows ({grow} KB more, limit {LIMIT_KB} KB)")
    return 0 if grow < LIMIT_KB else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
