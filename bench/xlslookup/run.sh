#!/usr/bin/env bash
# 2,000 each of exact VLOOKUP, INDEX/MATCH, SUMIF and COUNTIFS over a 50,000-row table, each
# formula compiled and evaluated once, against LibreOffice Calc (calculateAll on the loaded
# workbook, through python3-uno) and HyperFormula (buildFromArray: parse and evaluate; npm,
# installed into bench/xlslookup/node_modules on first use) in the same run. HyperFormula takes
# more than 30 minutes over the full table (each criteria and lookup range over the 50,000 rows
# is built up from the ranges one row shorter), so it gets the same sheet at HF_ROWS rows with
# HF_FORMULAS of each formula (default 5,000 and 200) and is compared with ours on that sheet.
# Fails when a peer's count or sum of the formulas' values differs from ours.
#   bench/xlslookup/run.sh BUILD-BENCH-DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "${1:-build-bench}" && pwd)"
hfrows="${HF_ROWS:-5000}"
hfformulas="${HF_FORMULAS:-200}"
[ -d "$here/node_modules/hyperformula" ] ||
    (cd "$here" && npm install --silent --no-audit --no-fund --no-save hyperformula@2 >/dev/null)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/full" "$work/small"
status=0
ours="$("$build/bench/xlslookup/bench_xlslookup" "$work/full")"
lo="$(/usr/bin/python3 "$here/../lo_calc.py" "$work/full/book.xlsx" "$work/full/profile" 1)"
echo "==> 50,000 rows, 2,000 of each formula"
/usr/bin/python3 "$here/../compare.py" "ours" "$ours" "LibreOffice" "$lo" || status=1
small="$("$build/bench/xlslookup/bench_xlslookup" "$work/small" "$hfrows" "$hfformulas")"
hf="$(cd "$here" && node ../hf_calc.js "$work/small/sheet.tsv")"
echo "==> HyperFormula's size: $hfrows rows, $hfformulas of each formula"
/usr/bin/python3 "$here/../compare.py" "ours" "$small" "HyperFormula" "$hf" || status=1
exit $status
