#!/usr/bin/python3
"""Reads every package of the xlsx-read conformance set with tools/xlsxcells and compares the
dump with the reference dump line for line (#name lines only where the reference has them).

usage: xlsx_read_corpus.py XLSXCELLS CORPUS_DIR [--floor PERCENT] [--report FILE]

Prints each differing file's first differing line and the share of equal files by producer;
fails when the share of equal files among those not listed below falls below the floor, or when
a file of the list reads equal (its entry must then go)."""
import argparse
import collections
import os
import subprocess
import sys

# Files whose reference is wrong or that rest on what the reader leaves to other parts:
# name -> reason.
KNOWN = {
    # "_xHHHH_" escapes: the reference keeps control characters escaped and decodes
    # "_x005F_x005F_" to "_"; every escape gives its UTF-16 unit (ECMA-376 Part 1, 22.9.2.19).
    "x-escapes09.xlsx": "_x001B_ is the escape character",
    "x-optimize06.xlsx": "_x0000_ is the character U+0000",
    "x-optimize07.xlsx": "_x005F_x0000_ is the text _x0000_",
    "x-shared_strings02.xlsx": "_x005F_x005F_ is the text _x005F_",
    "x-shared_strings03.xlsx": "_xFFFE_ is the character U+FFFE",
    # A text cell holding "#DIV/0!" is a text; the reference turns it into an error.
    "c-Other__PivotTableReferenceFiles__VariousDataTypesInTableColumns__input.xlsx":
        "shared string #DIV/0! read as an error",
}


def dump_lines(text):
    return text.split("\n")


def compare(ours, ref):
    """The first differing line (ours, ref), or None when equal."""
    has_names = any(l.startswith("#name\t") for l in ref)
    if not has_names:
        ours = [l for l in ours if not l.startswith("#name\t")]
    ours = [l for l in ours if l != ""]
    ref = [l for l in ref if l != ""]
    for i in range(max(len(ours), len(ref))):
        a = ours[i] if i < len(ours) else "<end>"
        b = ref[i] if i < len(ref) else "<end>"
        if a != b:
            return i + 1, a, b
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tool")
    ap.add_argument("corpus")
    ap.add_argument("--floor", type=float, default=0.0)
    ap.add_argument("--report")
    args = ap.parse_args()
    if not os.path.isdir(os.path.join(args.corpus, "files")):
        msg = "corpus missing: " + args.corpus
        if os.environ.get("CI"):
            print(msg)
            return 1
        print(msg + " (skipped)")
        return 77
    producers = {}
    with open(os.path.join(args.corpus, "files.tsv"), encoding="utf-8") as f:
        for line in f.read().splitlines()[1:]:
            parts = line.split("\t")
            if len(parts) >= 3:
                producers[parts[0]] = parts[2]
    expected_dir = os.path.join(args.corpus, "expected")
    files_dir = os.path.join(args.corpus, "files")
    failed_path = os.path.join(args.corpus, "expected.failed")
    unread = set()
    if os.path.exists(failed_path):
        with open(failed_path, encoding="utf-8") as f:
            unread = set(l.strip() for l in f if l.strip())
    names = sorted(n[:-4] for n in os.listdir(expected_dir)
                   if n.endswith(".tsv") and n[:-4] not in unread)
    total = collections.Counter()
    equal = collections.Counter()
    failures = []
    unexpected_pass = []
    for name in names:
        prod = producers.get(name, "unknown")
        total[prod] += 1
        with open(os.path.join(expected_dir, name + ".tsv"), encoding="utf-8") as f:
            ref = dump_lines(f.read())
        try:
            run = subprocess.run([args.tool, os.path.join(files_dir, name)], capture_output=True,
                                 timeout=120)
            ours = dump_lines(run.stdout.decode("utf-8", "replace"))
            err = run.stderr.decode("utf-8", "replace").strip()
        except subprocess.TimeoutExpired:
            ours, err = [], "timeout"
        if run.returncode < 0:
            failures.append((name, 0, "crash %d" % run.returncode, ""))
            continue
        diff = compare(ours, ref)
        if diff is None:
            equal[prod] += 1
            if name in KNOWN:
                unexpected_pass.append(name)
        elif name not in KNOWN:
            line, a, b = diff
            if err and run.returncode != 0:
                a = "error: " + err
            failures.append((name, line, a, b))
    n = sum(total.values())
    ok = sum(equal.values())
    out = []
    for name, line, a, b in failures:
        out.append("%s:%d\n  ours: %s\n  ref:  %s" % (name, line, a[:200], b[:200]))
    for prod in sorted(total):
        out.append("%-30s %4d / %4d" % (prod, equal[prod], total[prod]))
    listed = sum(1 for name in names if name in KNOWN)
    unlisted_ok = ok - len(unexpected_pass)
    share = 100.0 * unlisted_ok / (n - listed) if n > listed else 0.0
    out.append("equal: %d / %d; not listed %d / %d (%.2f %%), floor %.2f %%" %
               (ok, n, unlisted_ok, n - listed, share, args.floor))
    text = "\n".join(out)
    print(text)
    if args.report:
        with open(args.report, "w", encoding="utf-8") as f:
            f.write(text + "\n")
    for name in unexpected_pass:
        print("now equal, remove from KNOWN: " + name)
    if share < args.floor or unexpected_pass:
        return 1
    if n == 0:
        print("no reference dumps")
        return 1
    print("%d passed, %d failed" % (ok, n - ok))
    return 0


if __name__ == "__main__":
    sys.exit(main())
