#!/usr/bin/python3
"""Takes every a:solidFill, a:gradFill, a:blipFill, a:pattFill, a:ln, a:effectLst, a:effectDag
and lone colour of the corpus's drawing, chart and theme parts (each with the namespace
declarations in scope), reads each through dmlxml and compares what it writes back with the
fragment under xmlcanon.py (markup-compatibility content kept, hexadecimal without letter case).
Every enumerated text must come back unchanged.

    dml_corpus_roundtrip.py DMLXML CORPUS_DIR [--every N]

Fails when a fragment crashes the tool, the share of equal fragments falls below the floor or
an enumerated text changes. Skips (exit 0 with a message) when the corpus is missing, unless CI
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
TOP = {"solidFill", "gradFill", "blipFill", "pattFill", "ln", "effectLst", "effectDag"}
COLORS = {"scrgbClr", "srgbClr", "hslClr", "sysClr", "schemeClr", "prstClr"}
PARTS = re.compile(r"xl/(drawings/drawing|charts/chart|theme/theme)\d+\.xml$")
FLOOR = 0.995  # share of fragments that must come back equal (target 99.5 %)


def fragments(data):
    """The fragments of one part as standalone documents (bytes)."""
    scopes = []  # (prefix, uri) declared so far, for the declarations of each fragment
    out = []
    try:
        events = ET.iterparse(__import__("io").BytesIO(data), events=("start-ns", "start", "end"))
        stack, taken = [], None
        for ev, item in events:
            if ev == "start-ns":
                scopes.append(item)
                continue
            if ev == "start":
                stack.append(item)
                local = item.tag.split("}")[-1]
                if taken is None and item.tag.startswith("{" + A + "}") and (
                        local in TOP or local in COLORS):
                    taken = item
            elif ev == "end":
                stack.pop()
                if item is taken:
                    out.append(serialize(item, scopes))
                    taken = None
    except ET.ParseError:
        return []
    return out


def serialize(el, scopes):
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
    i = text.index(" ") if " " in head else len(head)
    return (text[:i] + extra + text[i:]).encode("utf-8")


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
                if not PARTS.search(name):
                    continue
                for k, frag in enumerate(fragments(z.read(name))):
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
    for d in diffs:
        print("differs:", d)
    for c in crashes:
        print("failed:", c)
    for e in enums:
        print("enumerated text changed:", e)
    share = ok / len(jobs) if jobs else 1.0
    print(f"fragments: {ok}/{len(jobs)} equal ({share:.2%}, floor {FLOOR:.1%})")
    return 1 if crashes or enums or share < FLOOR else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
