#!/usr/bin/python3
"""LibreOffice judges the plain text of chart titles and text boxes.

    text_judge.py DMLTEXT CORPUS_DIR [--every N] [--floor F]   (N: every Nth package with texts)

For each corpus package whose charts have a title with c:rich text or whose drawings have a
shape with a text body: dmltext reads each title's c:rich and each shape's text body; LibreOffice
converts the package to ODS (headless, a private profile), and the text:p of each chart object's
chart:title and of each draw:custom-shape (line breaks as line feeds, paragraphs joined by line
feeds) must hold the same texts. A text that LibreOffice does not show is listed with its
package; the share found must reach the floor. Form controls' shapes are listed, not judged
(LibreOffice turns them into controls). Skips (exit 77 with a message) when the corpus or
LibreOffice is missing, unless CI is set.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import xmlcanon  # noqa: E402

A = "http://schemas.openxmlformats.org/drawingml/2006/main"
C = "http://schemas.openxmlformats.org/drawingml/2006/chart"
XDR = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"
TEXT = "urn:oasis:names:tc:opendocument:xmlns:text:1.0"
DRAW = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
CHART = "urn:oasis:names:tc:opendocument:xmlns:chart:1.0"
FLOOR = 1.0  # share of texts LibreOffice shows alike (today's)


def declared(el):
    """The element as a stand-alone document with the namespaces it uses."""
    ET.register_namespace("a", A)
    ET.register_namespace("c", C)
    ET.register_namespace("xdr", XDR)
    ET.register_namespace("r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships")
    return ET.tostring(el, encoding="utf-8")


def package_texts(path):
    """The fragments of the package: (kind, bytes) with kind "title" or "shape"."""
    out = []
    z = zipfile.ZipFile(path)
    for name in sorted(z.namelist()):
        try:
            if re.search(r"xl/charts/chart\d+\.xml$", name):
                root = ET.fromstring(z.read(name))
                for title in root.iter(f"{{{C}}}title"):
                    rich = title.find(f"{{{C}}}tx/{{{C}}}rich")
                    if rich is not None:
                        out.append(("title", declared(rich)))
            elif re.search(r"xl/drawings/drawing\d+\.xml$", name):
                root = ET.fromstring(z.read(name))
                for sp in root.iter(f"{{{XDR}}}sp"):
                    body = sp.find(f"{{{XDR}}}txBody")
                    if body is None:
                        continue
                    # A form control's shape (linked to its legacy control): LibreOffice makes
                    # it a control, not a shape with text.
                    control = any(e.tag.endswith("}compatExt") for e in sp.iter())
                    out.append(("control" if control else "shape", declared(body)))
        except ET.ParseError:
            continue
    return out


def odf_text(p):
    """The text of a text:p: spaces, tabs and line breaks as characters."""
    parts = [p.text or ""]
    for k in p:
        tag = k.tag.split("}")[-1]
        if tag == "s":
            parts.append(" " * int(k.get(f"{{{TEXT}}}c", "1")))
        elif tag == "tab":
            parts.append("\t")
        elif tag == "line-break":
            parts.append("\n")
        else:
            parts.append(odf_text(k))
        parts.append(k.tail or "")
    return "".join(parts)


def paragraphs(el):
    return "\n".join(odf_text(p) for p in el.iter(f"{{{TEXT}}}p"))


def ods_texts(path):
    """Chart titles and custom-shape texts of an ODS file."""
    titles, shapes = [], []
    z = zipfile.ZipFile(path)
    for name in z.namelist():
        if not name.endswith("content.xml"):
            continue
        root = ET.fromstring(z.read(name))
        for t in root.iter(f"{{{CHART}}}title"):
            titles.append(paragraphs(t))
        for s in root.iter(f"{{{DRAW}}}custom-shape"):
            if s.find(f".//{{{TEXT}}}p") is not None:
                shapes.append(paragraphs(s))
    return titles, shapes


def norm(text):
    # LibreOffice drops a last empty paragraph of a shape and the blanks at line ends.
    return "\n".join(line.rstrip() for line in text.rstrip("\n").split("\n"))


def main(argv):
    tool, corpus = argv[1], argv[2]
    every = int(argv[argv.index("--every") + 1]) if "--every" in argv else 1
    floor = float(argv[argv.index("--floor") + 1]) if "--floor" in argv else FLOOR
    files, status = xmlcanon.corpus_packages(corpus)
    if status is not None:
        return status
    office = shutil.which("soffice") or shutil.which("libreoffice")
    if not office:
        print("LibreOffice is not installed" + ("" if os.environ.get("CI") else "; skipped"))
        return 1 if os.environ.get("CI") else 77
    with tempfile.TemporaryDirectory() as tmp:
        wanted = {}  # package -> [(kind, text, height)]
        texts = []
        for f in files:
            try:
                frags = package_texts(f)
            except zipfile.BadZipFile:
                continue
            if frags:
                texts.append((f, frags))
        for f, frags in texts[::every]:  # every Nth package that has texts
            for k, (kind, data) in enumerate(frags):
                src = os.path.join(tmp, f"frag{len(wanted)}_{k}.xml")
                with open(src, "wb") as h:
                    h.write(data)
                r = subprocess.run([tool, src], capture_output=True, text=True)
                if r.returncode != 0:
                    print(f"dmltext failed on {os.path.basename(f)}: {r.stderr.strip()}")
                    return 1
                text, _, height = r.stdout[:-1].rpartition("\n")
                if kind == "control":
                    print(f"not judged: {os.path.basename(f)} {text!r}: a form control's text")
                elif norm(text):  # a body without text shows nothing to compare
                    wanted.setdefault(f, []).append((kind, text, height))
        if not wanted:
            print("no chart title or text box in the corpus")
            return 1
        out = os.path.join(tmp, "ods")
        profile = os.path.join(tmp, "profile")
        subprocess.run([office, f"-env:UserInstallation=file://{profile}", "--headless",
                        "--convert-to", "ods", "--outdir", out] + sorted(wanted),
                       capture_output=True, timeout=900)
        found, missing = 0, []
        total = sum(len(v) for v in wanted.values())
        for f, items in sorted(wanted.items()):
            ods = os.path.join(out, os.path.splitext(os.path.basename(f))[0] + ".ods")
            if not os.path.exists(ods):
                missing += [f"{os.path.basename(f)}: LibreOffice did not convert it"] * len(items)
                continue
            titles, shapes = ods_texts(ods)
            pools = {"title": [norm(t) for t in titles], "shape": [norm(s) for s in shapes]}
            for kind, text, height in items:
                pool = pools[kind]
                if norm(text) in pool:
                    pool.remove(norm(text))
                    found += 1
                else:
                    missing.append(f"{os.path.basename(f)} {kind} {text!r} ({height}): "
                                   f"LibreOffice shows {pool!r}")
    for m in missing:
        print("not alike:", m)
    share = found / total
    print(f"texts: {found}/{total} alike ({share:.1%}, floor {floor:.0%})")
    return 0 if share >= floor else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
