#!/usr/bin/python3
"""Reads each workbook, styles, shared-strings, worksheet, chart-sheet, comments, table,
external-link and docProps/app.xml part of the corpus through xlsxschema (rows, cells, columns,
merged cells, hyperlinks and comments buffered and handed back) and compares the written part
with its input under xmlcanon.py. Differences are listed, then counted by kind (where in the
part they are). Each worksheet is also read with no plain cell read directly: both must write
the same bytes with the same number of reports.

    corpus_roundtrip.py XLSXSCHEMA CORPUS_DIR

Fails when a part crashes the tool, a kind falls below its floor (the share of its parts not
listed) or a listed difference no longer occurs. Skips (exit 77 with a message) when the corpus
is missing, unless CI is set.
"""
import collections
import os
import re
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xmlcanon  # noqa: E402

# Share of the parts of each kind not listed below that must come back equal: today's counts,
# so that a part that newly differs fails (raise a floor when parts improve).
FLOOR = {"workbook.xml": 673 / 674, "styles.xml": 671 / 674, "sharedStrings.xml": 1.0,
         "app.xml": 1.0, "worksheet": 897 / 900, "chartsheet": 1.0, "comments": 1.0,
         "table": 1.0, "externalLink": 1.0}
# Differences listed with their reason, by the texts of elements of a part kind: a part whose
# only differences are texts of those elements counts as listed, not against the floor; a
# listed difference that no longer occurs fails (the list is to shrink).
# {part kind: (elements' local names, reason)}
KNOWN_TEXTS = {
    "app.xml": (("ScaleCrop", "LinksUpToDate", "SharedDoc", "HyperlinksChanged"),
                "a Boolean is written as 0 or 1 in whichever form it was read (false, true)"),
}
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


def with_texts_of(src, out, names, dest):
    """Writes out to dest with the text of every element of those local names taken from src."""
    for local in names:
        texts = [e.text for e in ET.parse(src).iter() if e.tag.split("}")[-1] == local]
        tree = ET.parse(out)
        for e, t in zip((e for e in tree.iter() if e.tag.split("}")[-1] == local), texts):
            e.text = t
        tree.write(dest, xml_declaration=True, encoding="UTF-8")
        out = dest


def same_bytes(a, b):
    with open(a, "rb") as x, open(b, "rb") as y:
        return x.read() == y.read()


def main(argv):
    tool, corpus = argv[1], argv[2]
    files, status = xmlcanon.corpus_packages(corpus)
    if status is not None:
        return status
    ok, total, diffs, crashes, listed, seen_kinds = {}, {}, [], [], {}, set()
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
            names = KNOWN_TEXTS.get(kind, ((), ""))[0]
            if d and diff_kind(d).endswith(": text") and \
                    diff_kind(d).split(": ")[0].split("/")[-1] in names:
                seen_kinds.add(kind)
                with_texts_of(src, out, names, out + ".listed")
                d = xmlcanon.compare(src, out + ".listed")
                if not d:
                    listed[kind] = listed.get(kind, 0) + 1
                    continue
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
    for k in sorted(set(KNOWN_TEXTS) - seen_kinds):
        print(f"listed difference no longer occurs (take it off the list): {k} {KNOWN_TEXTS[k]}")
        failed = True
    for kind, n in sorted(total.items()):
        n -= listed.get(kind, 0)
        share = ok.get(kind, 0) / n if n else 1.0
        print(f"{kind}: {ok.get(kind, 0)}/{n} not listed equal ({share:.2%}, floor "
              f"{FLOOR[kind]:.2%}), {listed.get(kind, 0)} listed")
        if share < FLOOR[kind]:
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
