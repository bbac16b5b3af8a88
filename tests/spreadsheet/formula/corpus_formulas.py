#!/usr/bin/python3
"""The formulas of the spreadsheet corpus compiled in place and written back in the package form.

    corpus_formulas.py XLSFMLA CORPUS_DIR [--list]

extract.py writes each package's context and formula texts; `xlsfmla roundtrip` compiles every
text against that context and decodes it twice. Judged here:
- written back byte-identical, and equal under openpyxl's Tokenizer (function names case-blind,
  quotes around sheet names that need none and layout blanks outside intersections ignored);
- the second round gives the first round's text (stable);
- every dependent of a shared formula, its master moved with AdjustCell, equals openpyxl's
  Translator of the master;
- nothing raises (X) or hangs (the tool's whole run is bounded by a timeout).
Fails below a floor; --list prints every text that is not byte-identical with its cause.
Skips (exit 77 with a message) when the corpus is missing, and without openpyxl after judging
the rest (the dependents and the equal-token share are then not judged); under CI both fail.
"""
import glob
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import extract  # noqa: E402

# Shares of the corpus's formula texts (dependents apart; the issue asked for 98 % and 99.5 %);
# raised as the code improves.
# Today's counts: a text that newly differs fails (raise a floor when texts improve).
FLOOR_IDENTICAL = 5860 / 5883
FLOOR_EQUAL = 5872 / 5883
FLOOR_DEPENDENTS = 1.0

try:
    from openpyxl.formula.tokenizer import Tokenizer
except ImportError:
    Tokenizer = None


def unesc(s):
    return re.sub(r"\\(.)", lambda m: {"t": "\t", "n": "\n", "r": "\r"}.get(m.group(1), m.group(1)),
                  s)


def canon(text):
    """The token values of a formula under openpyxl's tokenizer, compared loosely."""
    if Tokenizer is None:
        return text
    try:
        toks = Tokenizer("=" + text).items
    except Exception:
        return "<untokenizable>" + text
    out = []
    for t in toks:
        v = t.value
        if t.type == "WHITE-SPACE":
            continue  # intersections keep theirs as an operator token of their own below
        if t.type == "FUNC":
            v = v.upper()
        if t.type == "OPERAND" and t.subtype == "RANGE":
            v = re.sub(r"'([A-Za-z_][A-Za-z0-9_.]*)'!", r"\1!", v)
        out.append((t.type, t.subtype, v))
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
        return 77
    with tempfile.TemporaryDirectory() as tmp:
        extract.main(["extract.py", tmp] + files)
        ctx = sorted(glob.glob(os.path.join(tmp, "*.ctx")))
        r = subprocess.run([tool, "roundtrip"] + ctx, capture_output=True, text=True, timeout=300)
    if r.returncode != 0:
        print(f"xlsfmla roundtrip failed: {r.stderr}")
        return 1
    total = identical = equal = stable = 0
    dep_total = dep_ok = 0
    raised, listing = [], []
    for line in r.stdout.splitlines():
        status, pkg, origin, src, out, second, expected = (line.split("\t") + [""] * 7)[:7]
        src, out, second, expected = unesc(src), unesc(out), unesc(second), unesc(expected)
        if status.startswith("X"):
            raised.append(f"{pkg} {origin}: {src!r} -> {out}")
        if origin == "dep":
            if expected:
                dep_total += 1
                if status == "ok" and (out == expected or canon(out) == canon(expected)):
                    dep_ok += 1
                else:
                    listing.append(f"dependent {pkg}: {src!r} moved {out!r} expected {expected!r}")
            continue
        if status == "E0" and not src.strip():
            continue  # an empty text is no formula
        total += 1
        if status != "ok":
            listing.append(f"not compiled ({out}) {pkg} {origin}: {src!r}")
            continue
        if second == out:
            stable += 1
        else:
            listing.append(f"unstable {pkg}: {out!r} then {second!r}")
        if out == src:
            identical += 1
            equal += 1
        elif canon(out) == canon(src):
            equal += 1
            listing.append(f"equal tokens {pkg} {origin}: {src!r} -> {out!r}")
        else:
            listing.append(f"differs {pkg} {origin}: {src!r} -> {out!r}")
    share = lambda n, d: n / d if d else 1.0  # noqa: E731
    print(f"{total} texts: {identical} identical ({share(identical, total):.2%}), "
          f"{equal} equal tokens ({share(equal, total):.2%}), {stable} stable; "
          f"{dep_ok} of {dep_total} shared dependents as translated; {len(raised)} raised")
    if "--list" in argv:
        print("\n".join(sorted(listing)))
    failed = False
    # Without openpyxl there is no Translator (extract.py leaves the dependents' expected text
    # empty) and no Tokenizer: those two judgements are not made.
    unjudged = () if extract.Translator and Tokenizer else ("equal", "dependents")
    for what, n, d, floor in (("identical", identical, total, FLOOR_IDENTICAL),
                              ("equal", equal, total, FLOOR_EQUAL),
                              ("dependents", dep_ok, dep_total, FLOOR_DEPENDENTS),
                              ("stable", stable, total, FLOOR_EQUAL)):
        if what in unjudged:
            continue
        if share(n, d) < floor:
            print(f"FAIL: {what} {share(n, d):.2%} below the floor {floor:.2%}")
            failed = True
    if raised:
        print("FAIL: raised\n" + "\n".join(raised[:20]))
        failed = True
    if unjudged:
        ci = bool(os.environ.get("CI"))
        print(("FAIL under CI: " if ci else "skipped: ") + "openpyxl missing: the shares " +
              " and ".join(unjudged) + " are not judged")
        failed = failed or ci
        if not failed:
            return 77
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
