#!/usr/bin/python3
"""Cell rich text judged by other readers.

  cells_judge.py RICHCELL FIXTURES_DIR

- The area import of RTF from LibreOffice and pandoc against LibreOffice's own spreadsheet import
  of the same files (made by make_fixtures.sh), both read with openpyxl: every cell's value and
  type equal (a few listed differences with their reasons), number formats listed where they
  differ, the table's columns at least as wide as its cells.
- A cell with runs and one without, written by both RTF writers: LibreOffice converts each to
  text (the cell's text) and HTML (bold, red); the RTF loaded back into a cell gives the same text
  and runs.
- HTML of cells holding markup characters, parsed by html.parser: the text is the cell's, and
  only span elements occur.
- A workbook holding a cell made from simple tags: its shared string has runs with bold and the
  colour FFFF0000 (xmllint), and LibreOffice reads them (its flat spreadsheet shows the spans).
- The small reader on fixtures without tables: text equal to LibreOffice's text export, runs
  starting where bold, italic, underline, size or font change.
"""
import html.parser
import os
import re
import shutil
import subprocess
import sys
import tempfile

import openpyxl

RICHCELL, FIXTURES = sys.argv[1], sys.argv[2]
failures = []


def check(ok, message):
    if not ok:
        failures.append(message)
        print("FAIL:", message)


def richcell(*args):
    return subprocess.run([RICHCELL, *args], check=True, capture_output=True, text=True).stdout


def unquote(line):
    """The text of richcell's `text "..."` line."""
    body = line[len('text "'):-1]
    return re.sub(r'\\(.)', lambda m: {"n": "\n", "r": "\r", "t": "\t"}.get(m.group(1), m.group(1)),
                  body)


def soffice(work, args):
    profile = "file://" + os.path.join(work, "profile")
    subprocess.run(["soffice", "--headless", "-env:UserInstallation=" + profile, *args],
                   cwd=work, check=True, capture_output=True, timeout=600,
                   env=dict(os.environ, LC_ALL="C.UTF-8"))


def cells(path, dcol=0, drow=0):
    ws = openpyxl.load_workbook(path).active
    out = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                out[(c.row - drow, c.column - dcol)] = (c.value, c.data_type, c.number_format)
    return ws, out


# LibreOffice keeps the paragraph end that pandoc writes inside each table cell ("Name\n"), and
# so reads "42\n" and "TRUE\n" as text: ours joins a cell's paragraphs without an empty last one.
KNOWN = {("pandoc-cells", r, c) for r in (11, 12) for c in (1, 2, 3)}


def judge_import(work):
    for name in ("lo-cells", "pandoc-cells"):
        ours = os.path.join(work, name + "-ours.xlsx")
        richcell("--import", os.path.join(FIXTURES, name + ".rtf"), ours)
        ws, got = cells(ours, dcol=1, drow=4)  # ours starts at B5
        _, want = cells(os.path.join(FIXTURES, name + ".xlsx"))
        check(set(got) == set(want), f"{name}: cells {sorted(set(got) ^ set(want))}")
        for pos in sorted(set(got) & set(want)):
            (gv, gt, gf), (wv, wt, wf) = got[pos], want[pos]
            same = gv == wv and gt == wt
            known = (name, *pos) in KNOWN
            check(same != known, f"{name} {pos}: ours {gv!r} {gt}, LibreOffice {wv!r} {wt}"
                  + (" (listed as different)" if known else ""))
            if same and gf != wf:
                print(f"  {name} {pos} format: ours {gf!r}, LibreOffice {wf!r}")
        # Table columns at least as wide as their cells (cellx in twips; widths in characters
        # of 7 pixels at 96 dpi, plus 5 pixels of padding).
        rtf = open(os.path.join(FIXTURES, name + ".rtf"), encoding="latin-1").read()
        xs = [int(x) for x in re.findall(r"\\cellx(\d+)", rtf)]
        first = []
        for x in xs:
            if first and x <= first[-1]:
                break
            first.append(x)
        for i, x in enumerate(first):
            cell_px = (x - (first[i - 1] if i else 0)) / 20 / 72 * 96
            letter = openpyxl.utils.get_column_letter(2 + i)
            dims = [d for d in ws.column_dimensions.values() if d.min <= 2 + i <= d.max]
            width = dims[0].width if dims and dims[0].width else 9.140625
            check(width * 7 >= cell_px - 1, f"{name}: column {letter} {width} for {cell_px:.0f} px")


RICH_RTF = (r"{\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue0;}\pard\plain\f0\fs22"
            r" Plain {\b bold} {\cf1 red} {\fs21 small} \u233? \u8364? \u20013?\par}")
RICH_TEXT = "Plain bold red small é € 中"
PLAIN = "Only plain text, no runs"


def judge_rtf(work):
    source = os.path.join(work, "rich-source.rtf")
    with open(source, "w", encoding="ascii") as f:
        f.write(RICH_RTF)
    made = {}
    for cell, key in ((source, "rich"), (PLAIN, "plain")):
        for writer in ("cell", "doc"):
            name = f"{key}-{writer}.rtf"
            args = ["--rtf", cell] + (["--doc"] if writer == "doc" else [])
            with open(os.path.join(work, name), "w", encoding="latin-1") as f:
                f.write(richcell(*args))
            made[name] = RICH_TEXT if key == "rich" else PLAIN
            # Loaded back into a cell: the same text and runs as the cell it came from.
            check(richcell("--load", os.path.join(work, name)) == richcell("--load", cell)
                  if key == "rich" else
                  richcell("--load", os.path.join(work, name)).splitlines()[0] == f'text "{PLAIN}"',
                  f"{name}: loaded back differs")
    soffice(work, ["--convert-to", "txt:Text (encoded):UTF8", *made])
    for name, text in made.items():
        got = open(os.path.join(work, name[:-4] + ".txt"), encoding="utf-8-sig").read()
        check(got.rstrip("\r\n") == text, f"{name}: LibreOffice text {got!r}")
    os.makedirs(os.path.join(work, "html"))
    soffice(work, ["--convert-to", "html", "--outdir", "html", *made])
    for name in made:
        if not name.startswith("rich"):
            continue
        page = open(os.path.join(work, "html", name[:-4] + ".html"), encoding="utf-8").read()
        check(re.search(r"<b>\s*bold|font-weight:\s*bold", page, re.I) is not None,
              f"{name}: no bold in LibreOffice's HTML")
        check("#ff0000" in page.lower(), f"{name}: no red in LibreOffice's HTML")


def judge_tags_workbook(work):
    book = os.path.join(work, "tags.xlsx")
    richcell("--tags", "<b>Bold</b> <c:FF0000>red<>x", book)
    shutil.unpack_archive(book, os.path.join(work, "tags"), "zip")
    sst = os.path.join(work, "tags", "xl", "sharedStrings.xml")

    def xpath(expr):
        return subprocess.run(["xmllint", "--xpath", expr, sst], capture_output=True,
                              text=True).stdout.strip()
    check(xpath("count(//*[local-name()='r'])") == "3", "tags: not three runs")
    check(xpath("count(//*[local-name()='r'][1]/*[local-name()='rPr']/*[local-name()='b'])") == "1",
          "tags: first run not bold")
    check(xpath("count(//*[local-name()='r'][3]//*[local-name()='color'][@rgb='FFFF0000'])") == "1",
          "tags: third run not red")
    soffice(work, ["--convert-to", "fods", book])
    flat = open(os.path.join(work, "tags.fods"), encoding="utf-8").read()
    styles = dict(re.findall(r'<style:style style:name="(T\d+)" style:family="text">(.*?)'
                             r"</style:style>", flat, re.S))
    spans = dict((t, styles.get(n, "")) for n, t in
                 re.findall(r'<text:span text:style-name="(T\d+)">([^<]*)</text:span>', flat))
    check('fo:font-weight="bold"' in spans.get("Bold", ""), f"tags: LibreOffice spans {spans}")
    check('fo:color="#ff0000"' in spans.get("red&lt;x", ""), f"tags: LibreOffice spans {spans}")


class Spans(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.text, self.tags = "", set()

    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)

    def handle_data(self, data):
        self.text += data


def judge_html():
    for tags in ("<>script>alert(1)<>/script> a & b", "<b><>b> & \"q\"</b> <i>x > y",
                 "plain <>span class=\"x\">"):
        text = unquote(richcell("--tags", tags).splitlines()[0])
        p = Spans()
        p.feed(richcell("--html", tags).rstrip("\n"))
        p.close()
        check(p.text == text, f"html of {tags!r}: text {p.text!r}, cell {text!r}")
        check(p.tags <= {"span"}, f"html of {tags!r}: elements {p.tags}")


def judge_small():
    for name, words in (("lo-small", ("bold", "italic", "under", "big", "mono", "Bold start")),
                        ("pandoc-small", ("bold", "italic", "under", "Bold start")),
                        ("uc", ())):
        out = richcell("--small", os.path.join(FIXTURES, name + ".rtf")).splitlines()
        text = unquote(out[0])
        want = open(os.path.join(FIXTURES, name + ".txt"), encoding="utf-8").read()
        check(text.rstrip("\n") == want.replace("\r\n", "\n").rstrip("\n"),
              f"{name}: small reader text {text!r}")
        runs = []
        for line in out[1:]:
            m = re.match(r"run (\d+): (.*)", line)
            runs.append((int(m.group(1)), m.group(2)))
        u16 = lambda s: len(s.encode("utf-16-le")) // 2
        for word in words:
            at = u16(text[: text.index(word)])
            starts = [r for r in runs if r[0] == at]
            ends = [r for r in runs if r[0] == at + u16(word)]
            check(bool(starts) and bool(ends), f"{name}: runs do not break around {word!r}")
            if starts and ends:
                check(starts[0][1] != ends[0][1], f"{name}: {word!r} formatted as its neighbour")


def main():
    work = tempfile.mkdtemp(prefix="zv_cells_judge_")
    try:
        judge_html()
        judge_small()
        judge_import(work)
        judge_tags_workbook(work)
        judge_rtf(work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
