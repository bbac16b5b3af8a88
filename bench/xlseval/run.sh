#!/usr/bin/env bash
# 100,000 formulas of the evaluator's families (arithmetic, comparisons, IF, ROUND, MOD,
# LEN/MID/UPPER, AND, ISNUMBER) over 10,000 input cells against HyperFormula (npm, installed into
# bench/xlseval/node_modules on first use) in the same run. Both sides do the same steps: the
# inputs are in place before the clock; the timed work puts every formula into its cell and
# evaluates it once (ours SetAsFormula and Calculate, HyperFormula setCellContents in one batch,
# hf_calc.js --fill). Every formula cell's value is compared (cells_compare.py); fails on a
# difference.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "${1:-build-bench}" && pwd)"
count="${ZV_XLSEVAL_COUNT:-100000}"
[ -d "$here/node_modules/hyperformula" ] ||
    (cd "$here" && npm install --silent --no-audit --no-fund --no-save hyperformula@2 >/dev/null)
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
. "$here/../summary.sh"
ours="$("$build/bench/xlseval/bench_xlseval" "$count" "$tmp")"
peer="$(cd "$here" && node ../hf_calc.js "$tmp/sheet.tsv" --fill "$tmp/hf.tsv")"
status=0
/usr/bin/python3 "$here/../compare.py" ours "$ours" HyperFormula "$peer" || status=1
check=equal
/usr/bin/python3 "$here/../cells_compare.py" HyperFormula "$tmp/cells.tsv" "$tmp/hf.tsv" --same ||
    check=DIFFER
[ "$check" = equal ] || status=1
bench_summary xlseval "$count formulas (HyperFormula)" "${ours%% *}" "${peer%% *}" "$check"
exit $status
