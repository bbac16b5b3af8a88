#!/usr/bin/env bash
# 2,000 each of exact VLOOKUP, INDEX/MATCH, SUMIF and COUNTIFS over a 50,000-row table, each
# formula compiled and evaluated once, against HyperFormula (buildFromArray: parse and evaluate;
# npm, installed into bench/xlslookup/node_modules on first use) and LibreOffice Calc
# (calculateAll on the loaded workbook, through python3-uno) in the same run. Fails when a
# peer's count or sum of the formulas' values differs from ours.
#   bench/xlslookup/run.sh BUILD-BENCH-DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "${1:-build-bench}" && pwd)"
[ -d "$here/node_modules/hyperformula" ] ||
    (cd "$here" && npm install --silent --no-audit --no-fund --no-save hyperformula@2 >/dev/null)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
ours="$("$build/bench/xlslookup/bench_xlslookup" "$work")"
hf="$(cd "$here" && node ../hf_calc.js "$work/sheet.tsv")"
lo="$(/usr/bin/python3 "$here/../lo_calc.py" "$work/book.xlsx" "$work/profile" 1)"
/usr/bin/python3 "$here/../compare.py" "ours" "$ours" "HyperFormula" "$hf" "LibreOffice" "$lo"
