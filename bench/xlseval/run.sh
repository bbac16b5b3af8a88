#!/usr/bin/env bash
# 100,000 formulas of the evaluator's families (arithmetic, comparisons, IF, ROUND, MOD,
# LEN/MID/UPPER, AND, ISNUMBER) over 10,000 input cells, each compiled and evaluated once, against
# HyperFormula building the same sheet (parse and evaluate) in the same run. Installs hyperformula
# into bench/xlseval/node_modules on first use (npm). Fails when the two sums of values differ.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$1"
count="${ZV_XLSEVAL_COUNT:-100000}"
[ -d "$here/node_modules/hyperformula" ] ||
    (cd "$here" && npm install --silent --no-audit --no-fund --no-save hyperformula@2 >/dev/null)
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
ours="$("$build/bench/xlseval/bench_xlseval" "$count" "$tmp/sheet.tsv")"
peer="$(cd "$here" && node peer.js "$tmp/sheet.tsv")"
echo "$ours"
echo "$peer"
/usr/bin/python3 - "$ours" "$peer" <<'PY'
import re, sys
t = [float(re.search(r"in ([0-9.]+) s", a).group(1)) for a in sys.argv[1:]]
v = [float(re.search(r"sum (-?[0-9.]+)", a).group(1)) for a in sys.argv[1:]]
print(f"ratio ours / peer {t[0] / t[1]:.2f}")
sys.exit(0 if abs(v[0] - v[1]) <= 1e-9 * max(1.0, abs(v[1])) else 1)
PY
