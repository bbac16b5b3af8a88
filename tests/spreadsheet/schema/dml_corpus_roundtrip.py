#!/usr/bin/python3
"""Takes fragments of the corpus's drawing, chart and theme parts (each with the namespace
declarations in scope), reads each through dmlxml and compares what it writes back with the
fragment under xmlcanon.py (markup-compatibility content kept, hexadecimal without letter case).
Every enumerated text must come back unchanged. The sets:
  fills   every a:solidFill, a:gradFill, a:blipFill, a:pattFill, a:ln, a:effectLst, a:effectDag
          and lone colour
  text    every shape (xdr:sp, cdr:sp), text body (xdr:txBody, c:rich, c:txPr), shape
          properties (xdr:spPr, c:spPr), a:prstGeom, a:custGeom, a:xfrm and a:scene3d of the
          drawing and chart parts
  theme   the a:themeElements of every theme part
Fragments are taken outermost first: one inside another taken is part of it. Offsets and
extents beyond 32 bits (a picture at the sheet's last rows) must come back unchanged under
xmllint --xpath.

    dml_corpus_roundtrip.py DMLXML CORPUS_DIR [--set fills|text|theme] [--every N]

Fails when a fragment crashes the tool, the share of equal fragments falls below the floor or
an enumerated text changes. Skips (exit 77 with a message) when the corpus is missing, unless CI
is set.
"""
import os
import re
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xmlcanon  # noqa: E402

A = "http://schemas.openxmlformats.org/drawingml/2006/main"
MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
XDR = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"
CDR = "http://schemas.openxmlformats.org/drawingml/2006/chartDrawing"
C = "http://schemas.openxmlformats.org/drawingml/2006/chart"
TOP = {"solidFill", "gradFill", "blipFill", "pattFill", "ln", "effectLst", "effectDag"}
COLORS = {"scrgbClr", "srgbClr", "hslClr", "sysClr", "schemeClr", "prstClr"}
# Per set: the parts, the elements taken ((namespace, local name)) and the floor, the share of
# fragments that must come back equal.
SETS = {
    "fills": (re.compile(r"xl/(drawings/drawing|charts/chart|theme/theme)\d+\.xml$"),
              {(A, n) for n in TOP | COLORS}, 1.0),
    "text": (re.compile(r"xl/(drawings/drawing|charts/chart)\d+\.xml$"),
             {(XDR, "sp"), (CDR, "sp"), (XDR, "txBody"), (CDR, "txBody"), (C, "rich"),
              (C, "txPr"), (XDR, "spPr"), (CDR, "spPr"), (C, "spPr"), (A, "prstGeom"),
              (A, "custGeom"), (A, "xfrm"), (A, "scene3d")}, 1.0),
    "theme": (re.compile(r"xl/theme/theme\d+\.xml$"), {(A, "themeElements")}, 1.0),
}


def fragments(data, taken_names):
    """The fragments of one part as standalone documents (bytes)."""
    scopes = []  # (prefix, uri) declared so far, for the declarations of each fragment
    out = []
    ignorable = None  # the part's mc:Ignorable, which the fragment keeps
    try:
        events = ET.iterparse(__import__("io").BytesIO(data), events=("start-ns", "start", "end"))
        stack, taken = [], None
        for ev, item in events:
            if ev == "start-ns":
                scopes.append(item)
                continue
            if ev == "start":
                if not stack:
                    ignorable = item.get("{%s}Ignorable" % MC)
                stack.append(item)
                uri, _, local = item.tag[1:].partition("}")
                # Not inside an mc:Choice: a reader takes the Fallback of a choice whose
                # namespaces it does not know.
                if taken is None and (uri, local) in taken_names and not any(
                        e.tag == "{%s}Choice" % MC for e in stack):
                    taken = item
            elif ev == "end":
                stack.pop()
                if item is taken:
                    out.append(serialize(item, scopes, ignorable))
                    taken = None
    except ET.ParseError:
        return []
    return out


def serialize(el, scopes, ignorable=None):
    decl = {}
    for p, u in scopes:
        decl.setdefault(p, u)
    for p, u in decl.items():
        ET.register_namespace(p, u) if p and not p.startswith("ns") else None
    text = ET.tostring(el, encoding="unicode")
    # The declarations in scope that the serializer did not add (prefixes in attribute values).
    head = text[:text.index(">")]
    extra = "".join(f' xmlns:{p}="{u}"' for p, u in decl.items()
                    if p and f"xmlns:{p}=" not in head)
    if ignorable:
        mc = next((p for p, u in decl.items() if u == MC), None)
        if mc is None:
            mc = "mc"
            extra += f' xmlns:mc="{MC}"'
        extra += f' {mc}:Ignorable="{ignorable}"'
    i = text.index(" ") if " " in head else len(head)
    return (text[:i] + extra + text[i:]).encode("utf-8")


BIG = re.compile(rb'"-?[0-9]{11,}"')  # a value beyond 32 bits
XPATH = ("//*[local-name()='off' or local-name()='ext' or local-name()='chOff' or "
         "local-name()='chExt']/@*")


def big_coordinates(src, out):
    """For a fragment holding a coordinate beyond 32 bits: xmllint's list of the offsets and
    extents of the input against the output's; None when they agree."""
    with open(src, "rb") as h:
        if not BIG.search(h.read()):
            return None
    got = [subprocess.run(["xmllint", "--xpath", XPATH, p], capture_output=True,
                          text=True).stdout.split() for p in (src, out)]
    return None if got[0] == got[1] else f"{got[0]} against {got[1]}"


def enum_texts(path):
    """The unprefixed attribute values that are names (not numbers, not hexadecimal colours)."""
    out = []
    for el in ET.parse(path).iter():
        for k, v in sorted(el.attrib.items()):
            if "}" not in k and re.fullmatch(r"[A-Za-z][A-Za-z0-9]*", v) and k not in (
                    "val",) or (k == "val" and not el.tag.endswith(("srgbClr", "sysClr"))
                                and re.fullmatch(r"[A-Za-z][A-Za-z0-9]*", v)):
                out.append((el.tag, k, v))
    return out


def main(argv):
    tool, corpus = argv[1], argv[2]
    every = int(argv[argv.index("--every") + 1]) if "--every" in argv else 1
    parts, taken_names, floor = SETS[argv[argv.index("--set") + 1] if "--set" in argv else "fills"]
    files, status = xmlcanon.corpus_packages(corpus)
    if status is not None:
        return status
    with tempfile.TemporaryDirectory() as tmp:
        jobs = []
        for f in files[::every]:
            try:
                z = zipfile.ZipFile(f)
            except zipfile.BadZipFile:
                continue
            for name in z.namelist():
                if not parts.search(name):
                    continue
                for k, frag in enumerate(fragments(z.read(name), taken_names)):
                    n = len(jobs)
                    src, out = os.path.join(tmp, f"{n}.xml"), os.path.join(tmp, f"{n}.out.xml")
                    with open(src, "wb") as h:
                        h.write(frag)
                    jobs.append((os.path.basename(f), f"{name}#{k}", src, out))
        with open(os.path.join(tmp, "list"), "w") as h:
            h.writelines(f"{j[2]}\t{j[3]}\n" for j in jobs)
        r = subprocess.run([tool, "--batch", os.path.join(tmp, "list")], capture_output=True,
                           text=True)
        results = r.stdout.splitlines()
        if r.returncode != 0 or len(results) != len(jobs):
            print(f"dmlxml stopped after {len(results)} of {len(jobs)} fragments: {r.stderr}")
            return 1
        ok, diffs, crashes, enums = 0, [], [], []
        for (pkg, name, src, out), res in zip(jobs, results):
            if not res.startswith("ok"):
                crashes.append(f"{pkg} {name}: {res}")
                continue
            d = xmlcanon.compare(src, out, keep_mc=True, hex_nocase=True)
            if d:
                diffs.append(f"{pkg} {name}: {d}")
            else:
                ok += 1
            if enum_texts(src) != enum_texts(out):
                enums.append(f"{pkg} {name}")
            big = big_coordinates(src, out)
            if big:
                diffs.append(f"{pkg} {name}: coordinates {big}")
                crashes.append(f"{pkg} {name}: a coordinate beyond 32 bits changed")
    for d in diffs:
        print("differs:", d)
    for c in crashes:
        print("failed:", c)
    for e in enums:
        print("enumerated text changed:", e)
    share = ok / len(jobs) if jobs else 1.0
    print(f"fragments: {ok}/{len(jobs)} equal ({share:.2%}, floor {floor:.1%})")
    return 1 if crashes or enums or share < floor else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
