#!/usr/bin/python3
"""Reads every pivot cache definition and records part of the corpus through pivotcache and
compares the written part with its input under xmlcanon.py; for records parts also each
record's (kind, value) sequence with xml.etree's reading of the input. The parts are written
again under the sv_SE and de_DE locales (decimal comma), and once with every record read
through the element rules instead of directly: the same bytes and the same reports. Where
openpyxl is installed it reads each output with the input's fields, items and record count.

    pivot_corpus.py PIVOTCACHE CORPUS_DIR

Fails when a part crashes the tool or a kind falls below its floor. Skips (exit 77 with a
message) when the corpus is missing, and after judging the rest when openpyxl or a locale is
missing, naming what it did not judge; under CI each of those fails.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import xmlcanon  # noqa: E402

FLOOR = {"definition": 1.0, "records": 1.0}
LOCALES = ["sv_SE.UTF-8", "de_DE.UTF-8"]


def available(loc):
    out = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower()
    return loc.lower().replace("utf-8", "utf8") in out.split()


def openpyxl_view(path, kind):
    """What openpyxl reads of a part: field names with their item counts, or the record count."""
    from openpyxl.pivot.cache import CacheDefinition
    from openpyxl.pivot.record import RecordList
    from openpyxl.xml.functions import fromstring
    tree = fromstring(open(path, "rb").read())
    if kind == "records":
        return len(RecordList.from_tree(tree).r)
    return [(f.name, len(f.sharedItems._fields) if f.sharedItems else None)
            for f in CacheDefinition.from_tree(tree).cacheFields]


def run_batch(tool, tmp, jobs, suffix, loc, extra=()):
    lst = os.path.join(tmp, f"list{suffix}")
    with open(lst, "w") as h:
        h.writelines(f"{j[3]}\t{j[4]}{suffix}\n" for j in jobs)
    env = dict(os.environ, LC_ALL=loc)
    r = subprocess.run([tool, "--batch", lst, *extra], capture_output=True, text=True, env=env)
    return r.returncode, r.stdout.splitlines(), r.stderr


def records(path):
    """Each record's values as (local name, v) in document order."""
    out = []
    for r in ET.parse(path).getroot():
        if r.tag.split("}")[-1] == "r":
            out.append([(v.tag.split("}")[-1], xmlcanon.value(v.get("v", ""))) for v in r])
    return out


def main(argv):
    tool, corpus = argv[1], argv[2]
    files, status = xmlcanon.corpus_packages(corpus)
    if status is not None:
        return status
    ok, total, failures, skipped = {}, {}, [], []
    try:
        import openpyxl  # noqa: F401
        has_openpyxl = True
    except ImportError:
        has_openpyxl = False
        skipped.append("openpyxl missing: its reading of the parts is not compared")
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
        rc, results, err = run_batch(tool, tmp, jobs, "", "C.UTF-8")
        if rc != 0 or len(results) != len(jobs):
            print(f"pivotcache stopped after {len(results)} of {len(jobs)} parts: {err}")
            return 1
        outs = [j[4] for j in jobs if os.path.exists(j[4])]
        if not shutil.which("xmllint"):
            skipped.append("xmllint missing: the written parts are not checked as XML")
        elif outs:
            x = subprocess.run(["xmllint", "--noout"] + outs, capture_output=True, text=True)
            if x.returncode != 0:
                failures.append("xmllint: " + x.stderr[:500])
        _, rules, _ = run_batch(tool, tmp, jobs, ".rules", "C.UTF-8", ["--rules"])
        for j, res, res_rules in zip(jobs, results, rules + [""] * len(jobs)):
            a = open(j[4], "rb").read() if os.path.exists(j[4]) else None
            b = open(j[4] + ".rules", "rb").read() if os.path.exists(j[4] + ".rules") else None
            if a != b or res != res_rules:
                failures.append(f"{j[0]} {j[1]}: other bytes or reports read through the rules")
        for loc in LOCALES:
            if not available(loc):
                skipped.append(f"locale {loc} missing: the parts are not written under it")
                continue
            suffix = "." + loc.split(".")[0]
            run_batch(tool, tmp, jobs, suffix, loc)
            for j in jobs:
                a = open(j[4], "rb").read() if os.path.exists(j[4]) else None
                b = open(j[4] + suffix, "rb").read() if os.path.exists(j[4] + suffix) else b""
                if a != b:
                    failures.append(f"{j[0]} {j[1]}: other bytes under {loc}")
        for (pkg, name, kind, src, out), res in zip(jobs, results):
            total[kind] = total.get(kind, 0) + 1
            if not res.startswith("ok"):
                failures.append(f"{pkg} {name}: {res}")
                continue
            d = xmlcanon.compare(src, out)
            if not d and kind == "records" and records(src) != records(out):
                d = "record values differ from xml.etree's reading"
            if not d and has_openpyxl and openpyxl_view(src, kind) != openpyxl_view(out, kind):
                d = "openpyxl reads other fields, items or records"
            if d:
                failures.append(f"{pkg} {name}: {d}")
            else:
                ok[kind] = ok.get(kind, 0) + 1
    for f in failures:
        print("differs:", f)
    failed = any(w in f for f in failures for w in ("under", "missing", "xmllint", "rules"))
    for kind, n in sorted(total.items()):
        share = ok.get(kind, 0) / n
        print(f"{kind}: {ok.get(kind, 0)}/{n} equal ({share:.1%}, floor {FLOOR[kind]:.0%})")
        failed = failed or share < FLOOR[kind]
    ci = bool(os.environ.get("CI"))
    for why in skipped:
        print(("FAIL under CI: " if ci else "skipped: ") + why)
    return 1 if failed or (skipped and ci) else 77 if skipped else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
