#!/usr/bin/env bash
# 2,000 each of exact VLOOKUP, INDEX/MATCH, SUMIF and COUNTIFS over a 50,000-row table, each
# formula compiled and evaluated once, against LibreOffice Calc and HyperFormula (npm, installed
# into bench/xlslookup/node_modules on first use) in the same run. Every side does the same
# steps on the same sheet: the table is in place before the clock, the timed work puts the
# formulas into their cells and calculates them once (ours SetAsFormula and Calculate;
# LibreOffice setFormulaArray and calculateAll with automatic calculation off, lo_calc.py
# --fill; HyperFormula setCellContents in one batch, hf_calc.js --fill). HyperFormula takes more
# than 30 minutes over the full table (each criteria and lookup range over the 50,000 rows is
# built up from the ranges one row shorter), so it gets the same sheet at HF_ROWS rows with
# HF_FORMULAS of each formula (default 5,000 and 200) and is compared with ours on that sheet.
# Every formula cell's value is compared with each peer's (cells_compare.py); fails on a
# difference.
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
. "$here/../summary.sh"
ours="$("$build/bench/xlslookup/bench_xlslookup" "$work/full")"
lo="$(/usr/bin/python3 "$here/../lo_calc.py" --fill "$work/full/book.xlsx" "$work/full/profile" 1 \
    "$work/full/lo.tsv")"
echo "==> 50,000 rows, 2,000 of each formula"
/usr/bin/python3 "$here/../compare.py" "ours" "$ours" "LibreOffice" "$lo" || status=1
check=equal
/usr/bin/python3 "$here/../cells_compare.py" LibreOffice "$work/full/cells.tsv" \
    "$work/full/lo.tsv" --same || check=DIFFER
[ "$check" = equal ] || status=1
bench_summary xlslookup LibreOffice "${ours%% *}" "${lo%% *}" "$check"
small="$("$build/bench/xlslookup/bench_xlslookup" "$work/small" "$hfrows" "$hfformulas")"
hf="$(cd "$here" && node ../hf_calc.js "$work/small/sheet.tsv" --fill "$work/small/hf.tsv")"
echo "==> HyperFormula's size: $hfrows rows, $hfformulas of each formula"
/usr/bin/python3 "$here/../compare.py" "ours" "$small" "HyperFormula" "$hf" || status=1
check=equal
/usr/bin/python3 "$here/../cells_compare.py" HyperFormula "$work/small/cells.tsv" \
    "$work/small/hf.tsv" --same || check=DIFFER
[ "$check" = equal ] || status=1
bench_summary xlslookup "HyperFormula ($hfrows rows)" "${small%% *}" "${hf%% *}" "$check"
exit $status
