#!/usr/bin/env bash
# Formula texts of the spreadsheet corpus compiled and written back (1,000,000 in all, the
# corpus repeated) against HyperFormula's normalizeFormula on the same texts in the same run.
# Installs hyperformula into bench/xlsfmla/node_modules on first use (npm). Fails when the two
# disagree on more than 5 % of the texts both accept (compared case- and blank-blind).
set -euo pipefail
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
/usr/bin/python3 - "$tmp" <<'PY'
import re, sys
tmp = sys.argv[1]
ours = [l.split("\t") for l in open(f"{tmp}/ours.tsv", encoding="utf-8").read().splitlines()]
peer = [l.split("\t") for l in open(f"{tmp}/peer.tsv", encoding="utf-8").read().splitlines()]
canon = lambda s: re.sub(r"\s+", "", s).upper()
both = [(o[1], p[1]) for o, p in zip(ours, peer) if o[1] and p[1]]
agree = sum(canon(a) == canon(b) for a, b in both)
t = lambda f: float(re.search(r"([0-9.]+) s", open(f"{tmp}/{f}.txt").read()).group(1))
print(f"ours accept {sum(1 for o in ours if o[1])}, peer {sum(1 for p in peer if p[1])} of "
      f"{len(ours)} distinct texts; of {len(both)} both accept {agree} agree")
print(f"ratio ours / peer {t('ours') / t('peer'):.2f}")
sys.exit(0 if both and agree >= 0.95 * len(both) else 1)
PY
