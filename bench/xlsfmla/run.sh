#!/usr/bin/env bash
# Formula texts of the spreadsheet corpus compiled and written back (1,000,000 in all, the
# corpus repeated) against HyperFormula's normalizeFormula on the same texts in the same run.
# Installs hyperformula into bench/xlsfmla/node_modules on first use (npm). Fails when the two
# disagree on more than 5 % of the texts both accept (compared case- and blank-blind); lists up to
# 20 of the texts they disagree on (all of them in $ZV_XLSFMLA_DIFF when set) and prints a summary
# line.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../summary.sh"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$1"
corpus="$here/../../../shared/conformance/xlsx-read/files"
count="${ZV_XLSFMLA_COUNT:-1000000}"
if ! ls "$corpus"/*.xlsx >/dev/null 2>&1; then echo "corpus missing: $corpus (skipped)"; exit 0; fi
[ -d "$here/node_modules/hyperformula" ] ||
    (cd "$here" && npm install --silent --no-audit --no-fund --no-save hyperformula@2 >/dev/null)
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
/usr/bin/python3 "$here/../../tests/spreadsheet/formula/extract.py" "$tmp/ctx" "$corpus"/*.xlsx >/dev/null
"$build/bench/xlsfmla/bench_xlsfmla" "$count" "$tmp/ours.tsv" "$tmp"/ctx/*.ctx | tee "$tmp/ours.txt"
(cd "$here" && node peer.js "$count" "$tmp/ours.tsv" "$tmp/peer.tsv") | tee "$tmp/peer.txt"
rc=0
/usr/bin/python3 - "$tmp" "${ZV_XLSFMLA_DIFF:-}" <<'PY' | tee "$tmp/cmp.txt" || rc=$?
import re, sys
tmp, difffile = sys.argv[1], sys.argv[2]
ours = [l.split("\t") for l in open(f"{tmp}/ours.tsv", encoding="utf-8").read().splitlines()]
peer = [l.split("\t") for l in open(f"{tmp}/peer.tsv", encoding="utf-8").read().splitlines()]
# Quotes a sheet name does not need (the peer keeps them as written) are dropped before comparing;
# names that read as a cell reference or a boolean need them and keep them.
needs = re.compile(r"[A-Za-z]{1,3}[0-9]+|[Rr][0-9]*([Cc][0-9]*)?|[Cc][0-9]*|TRUE|FALSE", re.I)
plain = lambda s: re.sub(r"'([A-Za-z_][A-Za-z0-9_.]*)'!",
                         lambda m: m.group(0) if needs.fullmatch(m.group(1)) else m.group(1) + "!", s)
canon = lambda s: plain(re.sub(r"\s+", "", s)).upper()
# The peer's empty workbook holds no sheets: it turns a whole-row or whole-column range on a named
# sheet into #REF!, which counts as not accepting the text.
peer = [(p[0], "" if "#REF!" in p[1] and "#REF!" not in p[0].upper() else p[1]) for p in peer]
both = [(o[0], o[1], p[1]) for o, p in zip(ours, peer) if o[1] and p[1]]
differ = [(i, a, b) for i, a, b in both if canon(a) != canon(b)]
agree = len(both) - len(differ)
lines = [f"differ: {i}  ours: {a}  peer: {b}" for i, a, b in differ]
for l in lines[:20]:
    print(l)
if len(lines) > 20:
    print(f"... {len(lines) - 20} more")
if difffile:
    open(difffile, "w", encoding="utf-8").write("".join(l + "\n" for l in lines))
t = lambda f: float(re.search(r"([0-9.]+) s", open(f"{tmp}/{f}.txt").read()).group(1))
print(f"ours accept {sum(1 for o in ours if o[1])}, peer {sum(1 for p in peer if p[1])} of "
      f"{len(ours)} distinct texts; of {len(both)} both accept {agree} agree")
print(f"ratio ours / peer {t('ours') / t('peer'):.2f}")
print(f"times {t('ours')} {t('peer')} {'equal' if both and not differ else 'DIFFER'}")
sys.exit(0 if both and agree >= 0.95 * len(both) else 1)
PY
read -r _ o p c < <(grep '^times ' "$tmp/cmp.txt")
bench_summary xlsfmla "$count texts" "$o" "$p" "$c" wall
exit "$rc"
