#!/usr/bin/python3
"""Reads every pivot cache definition and records part of the corpus through pivotcache and
compares the written part with its input under xmlcanon.py; for records parts also each
record's (kind, value) sequence with xml.etree's reading of the input.

    pivot_corpus.py PIVOTCACHE CORPUS_DIR

Fails when a part crashes the tool or a kind falls below its floor. Skips (exit 0 with a
message) when the corpus is missing, unless CI is set.
"""
import glob
import os
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import xmlcanon  # noqa: E402

FLOOR = {"definition": 1.0, "records": 1.0}


def records(path):
    """Each record's values as (local name, v) in document order."""
    out = []
    for r in ET.parse(path).getroot():
        if r.tag.split("}")[-1] == "r":
            out.append([(v.tag.split("}")[-1], xmlcanon.value(v.get("v", ""))) for v in r])
    return out


def main(argv):
    tool, corpus = argv[1], argv[2]
    files = sorted(glob.glob(os.path.join(corpus, "files", "*.xlsx")))
    if not files:
        msg = f"corpus missing: {corpus}"
        if os.environ.get("CI"):
            print(msg)
            return 1
        print(msg + " (skipped)")
        return 0
    ok, total, failures = {}, {}, []
    with tempfile.TemporaryDirectory() as tmp:
        jobs = []
        for f in files:
            try:
                z = zipfile.ZipFile(f)
            except zipfile.BadZipFile:
                continue
            for name in z.namelist():
                if "pivotCache/" not in name or not name.endswith(".xml"):
                    continue
                kind = "records" if "Records" in name else "definition"
                n = len(jobs)
                src, out = os.path.join(tmp, f"{n}.xml"), os.path.join(tmp, f"{n}.out.xml")
                with open(src, "wb") as h:
                    h.write(z.read(name))
                jobs.append((os.path.basename(f), name, kind, src, out))
        with open(os.path.join(tmp, "list"), "w") as h:
            h.writelines(f"{j[3]}\t{j[4]}\n" for j in jobs)
        r = subprocess.run([tool, "--batch", os.path.join(tmp, "list")], capture_output=True,
                           text=True)
        results = r.stdout.splitlines()
        if r.returncode != 0 or len(results) != len(jobs):
            print(f"pivotcache stopped after {len(results)} of {len(jobs)} parts: {r.stderr}")
            return 1
        for (pkg, name, kind, src, out), res in zip(jobs, results):
            total[kind] = total.get(kind, 0) + 1
            if not res.startswith("ok"):
                failures.append(f"{pkg} {name}: {res}")
                continue
            d = xmlcanon.compare(src, out)
            if not d and kind == "records" and records(src) != records(out):
                d = "record values differ from xml.etree's reading"
            if d:
                failures.append(f"{pkg} {name}: {d}")
            else:
                ok[kind] = ok.get(kind, 0) + 1
    for f in failures:
        print("differs:", f)
    failed = False
    for kind, n in sorted(total.items()):
        share = ok.get(kind, 0) / n
        print(f"{kind}: {ok.get(kind, 0)}/{n} equal ({share:.1%}, floor {FLOOR[kind]:.0%})")
        failed = failed or share < FLOOR[kind]
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
