#!/usr/bin/python3
"""Reads each workbook, styles, shared-strings, worksheet, chart-sheet, comments, table,
external-link and docProps/app.xml part of the corpus through xlsxschema (rows, cells, columns,
merged cells, hyperlinks and comments buffered and handed back) and compares the written part
with its input under xmlcanon.py. Differences are listed, then counted by kind (where in the
part they are). Each worksheet is also read with no plain cell read directly: both must write
the same bytes with the same number of reports.

    corpus_roundtrip.py XLSXSCHEMA CORPUS_DIR

Fails when a part crashes the tool or a kind falls below its floor. Skips (exit 77 with a
message) when the corpus is missing, unless CI is set.
"""
import collections
import os
import re
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xmlcanon  # noqa: E402

# Share of parts of each kind that must come back equal (target 98 %; worksheets 95 %).
FLOOR = {"workbook.xml": 0.99, "styles.xml": 0.99, "sharedStrings.xml": 0.99, "app.xml": 0.99,
         "worksheet": 0.99, "chartsheet": 1.0, "comments": 1.0, "table": 1.0,
         "externalLink": 1.0}
PART_KINDS = [(r"xl/worksheets/[^/]+\.xml", "worksheet"),
              (r"xl/chartsheets/[^/]+\.xml", "chartsheet"),
              (r"xl/comments[^/]*\.xml", "comments"),
              (r"xl/tables/[^/]+\.xml", "table"),
              (r"xl/externalLinks/[^/]+\.xml", "externalLink")]


def kind_of(name):
    for pattern, kind in PART_KINDS:
        if re.fullmatch(pattern, name):
            return kind
    kind = name.split("/")[-1]
    return kind if kind in FLOOR else None


def diff_kind(diff):
    """A difference without its indexes and values: where it is and what differs."""
    where = re.sub(r"\[\d+\]", "", diff.split(": ")[0])
    what = diff.split(": ")[1] if ": " in diff else ""
    if what.startswith("attribute "):
        what = what.split(":")[0]
    elif "children against" in what:
        what = "children"
    else:
        what = what.split(" ")[0]
    return f"{where}: {what}"


def same_bytes(a, b):
    with open(a, "rb") as x, open(b, "rb") as y:
        return x.read() == y.read()


def main(argv):
    tool, corpus = argv[1], argv[2]
    files, status = xmlcanon.corpus_packages(corpus)
    if status is not None:
        return status
    ok, total, diffs, crashes = {}, {}, [], []
    kinds = collections.Counter()
    with tempfile.TemporaryDirectory() as tmp:
        jobs = []  # (package, part name, kind, in, out)
        for f in files:
            try:
                z = zipfile.ZipFile(f)
            except zipfile.BadZipFile:
                continue
            for name in z.namelist():
                kind = kind_of(name)
                if not kind:
                    continue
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
            print(f"xlsxschema stopped after {len(results)} of {len(jobs)} parts: {r.stderr}")
            return 1
        sheets = [j for j in jobs if j[2] == "worksheet"]
        with open(os.path.join(tmp, "rules"), "w") as h:
            h.writelines(f"{j[3]}\t{j[4]}.rules\n" for j in sheets)
        r = subprocess.run([tool, "--batch", os.path.join(tmp, "rules"), "--rules"],
                           capture_output=True, text=True)
        by_rules = dict(zip((j[3] for j in sheets), r.stdout.splitlines()))
        direct_differs = []
        for (pkg, name, kind, src, out), res in zip(jobs, results):
            if kind == "worksheet" and (by_rules.get(src) != res or (
                    res.startswith("ok") and not same_bytes(out, out + ".rules"))):
                direct_differs.append(f"{pkg} {name}")
        for d in direct_differs:
            print("direct reading differs:", d)
        for (pkg, name, kind, src, out), res in zip(jobs, results):
            total[kind] = total.get(kind, 0) + 1
            if not res.startswith("ok"):
                crashes.append(f"{pkg} {name}: {res}")
                continue
            d = xmlcanon.compare(src, out)
            if d:
                diffs.append(f"{pkg} {name}: {d}")
                kinds[f"{kind} {diff_kind(d)}"] += 1
            else:
                ok[kind] = ok.get(kind, 0) + 1
    for d in diffs:
        print("differs:", d)
    for k, n in kinds.most_common():
        print(f"kind: {n} x {k}")
    for c in crashes:
        print("failed:", c)
    failed = bool(crashes) or bool(direct_differs)
    for kind, n in sorted(total.items()):
        share = ok.get(kind, 0) / n
        print(f"{kind}: {ok.get(kind, 0)}/{n} equal ({share:.1%}, floor {FLOOR[kind]:.0%})")
        if share < FLOOR[kind]:
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
