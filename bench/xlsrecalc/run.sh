#!/usr/bin/env bash
# Whole-book recalculation: W1 (running totals and a chain, 100,000 formulas), W3 (135,000
# formulas of mixed families, LINEST over 100,000 rows, 200 x 200 matrix functions) and W2 (ten
# formulas an order row: a chain, a running and a moving SUM, lookups, IF, SUMIFS, ROUND,
# MAX-MIN; W2:ROWS for ROWS rows, by default 1,000, 10,000 and 100,000: 10k to 1M formulas), each
# written as a workbook and recalculated RUNS times (default 5, medians) by us (Calculate on the
# loaded book), HyperFormula (setCellContents of the input every formula reads: A2 in W1, $Z$1
# in W3; npm, installed into bench/xlsrecalc/node_modules on first use) and LibreOffice Calc
# (calculateAll on the loaded book, through python3-uno), in the same run. HyperFormula runs with
# useColumnIndex (its fast path for lookups); every formula reads that input, so each set
# recomputes every formula, as our Calculate does (hf_calc.js counts it after the clock and
# fails otherwise). HyperFormula has no LINEST, MDETERM or MINVERSE: it gets W3 without them
# and the MMULT array, and is compared on the cells it has (ours still timed on the whole book).
# Every formula cell is compared with each peer's (cells_compare.py: LibreOffice within 1e-9
# relative and on the same cells, HyperFormula on the cells it has within 1e-7), beside the
# sums. Fails when a peer's values differ from ours or a running total differs from its range
# summed alone. W2 runs against LibreOffice alone (HyperFormula is left out: at a million
# formulas it would take hours), and fails when a running or moving sum differs from its range
# summed alone. Prints a summary line per book and peer (ours / peer, medians), and for W2 run at
# several sizes the growth of each side's time from one size to the next. W4 (ten SUMPRODUCTs of
# three 100,000-element arrays) and W5 (W5:ROWS rows, default 10,000, of a two-key
# INDEX/MATCH over a 1,000-row table on another sheet) run against LibreOffice alone and print
# CPU time beside wall time (the office's threads counted).
#   bench/xlsrecalc/run.sh BUILD-BENCH-DIR [W1|W3|W4|W2[:ROWS]|W5[:ROWS]]...
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../summary.sh"
build="$(cd "${1:-build-bench}" && pwd)"
shift || true
books=("$@")
[ ${#books[@]} -gt 0 ] || books=(W1 W3 W4 W5 W2:1000 W2:10000 W2:100000)
runs="${RUNS:-5}"
if [[ " ${books[*]} " == *" W1 "* || " ${books[*]} " == *" W3 "* ]] &&
    [ ! -d "$here/node_modules/hyperformula" ]; then
    (cd "$here" && npm install --silent --no-audit --no-fund --no-save hyperformula@2 >/dev/null)
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
for entry in "${books[@]}"; do
    w="${entry%%:*}"
    rows=()
    [ "$entry" != "$w" ] && rows=("${entry#*:}")
    echo "==> $entry"
    mkdir -p "$work/$w"
    out="$("$build/bench/xlsrecalc/bench_xlsrecalc" "$w" "$work/$w" "$runs" "${rows[@]}")" ||
        status=1
    ours="$(head -1 <<<"$out")"
    ourspeer="$(sed -n 2p <<<"$out")"
    tail -n +3 <<<"$out"
    if [ "$w" = W2 ] || [ "$w" = W4 ] || [ "$w" = W5 ]; then
        lo="$(/usr/bin/python3 "$here/../lo_calc.py" --cpu "$work/$w/lo.cpu" \
            "$work/$w/book.xlsx" "$work/$w/profile" "$runs" "$work/$w/lo.tsv")"
        lo_checked=equal
        /usr/bin/python3 "$here/../compare.py" ours "$ours" LibreOffice "$lo" || lo_checked=DIFFER
        /usr/bin/python3 "$here/../cells_compare.py" LibreOffice "$work/$w/cells.tsv" \
            "$work/$w/lo.tsv" --same || lo_checked=DIFFER
        [ "$lo_checked" = equal ] || status=1
        read -r t_ours n_ours _ <<<"$ours"
        read -r t_lo _ <<<"$lo"
        bench_summary xlsrecalc "$w $n_ours formula cells recalculated (LibreOffice calculateAll)" \
            "$t_ours" "$t_lo" "$lo_checked"
        if [ "$w" != W2 ]; then # the array sheets: CPU, the office's threads counted
            c_ours="$(sed -n 's/^cpu: \([0-9.]*\).*/\1/p' <<<"$out")"
            c_lo="$(cat "$work/$w/lo.cpu")"
            echo "cpu: ours $c_ours s, LibreOffice $c_lo s"
            bench_summary xlsrecalc "$w $n_ours formula cells recalculated (LibreOffice calculateAll)" \
                "$c_ours" "$c_lo" "$lo_checked" cpu
            rm -rf "$work/$w"
            continue
        fi
        if [ -n "${w2_prev:-}" ]; then # growth from the size before (target: linear)
            read -r p_ours p_n p_lo <<<"$w2_prev"
            awk -v a="$t_ours" -v b="$p_ours" -v c="$t_lo" -v d="$p_lo" -v n="$n_ours" -v m="$p_n" \
                'BEGIN { printf "growth %d -> %d formulas: ours %.1f x, LibreOffice %.1f x (formulas %.0f x)\n", m, n, a / b, c / d, n / m }'
        fi
        w2_prev="$t_ours $n_ours $t_lo"
        rm -rf "$work/$w"
        continue
    fi
    input=Z1
    [ "$w" = W1 ] && input=A2
    hf="$(cd "$here" && node ../hf_calc.js "$work/$w/sheet.tsv" "$input" "$runs" "$work/$w/hf.tsv")"
    lo="$(/usr/bin/python3 "$here/../lo_calc.py" "$work/$w/book.xlsx" "$work/$w/profile" "$runs" \
        "$work/$w/lo.tsv")"
    lo_checked=equal
    /usr/bin/python3 "$here/../compare.py" ours "$ours" LibreOffice "$lo" || lo_checked=DIFFER
    /usr/bin/python3 "$here/../cells_compare.py" LibreOffice "$work/$w/cells.tsv" "$work/$w/lo.tsv" \
        --same || lo_checked=DIFFER
    if [ "$ourspeer" != "$ours" ]; then
        echo "(the cells HyperFormula computes; ours timed on the whole book)"
    fi
    hf_checked=equal
    /usr/bin/python3 "$here/../compare.py" ours "$ourspeer" HyperFormula "$hf" || hf_checked=DIFFER
    # HyperFormula's T.DIST and T.TEST differ from ours (and scipy's) by about 1.5e-8 relative.
    /usr/bin/python3 "$here/../cells_compare.py" HyperFormula "$work/$w/cells.tsv" \
        "$work/$w/hf.tsv" --tol 1e-7 || hf_checked=DIFFER
    [ "$lo_checked" = equal ] && [ "$hf_checked" = equal ] || status=1
    read -r t_ours n_ours _ <<<"$ours"
    read -r t_lo _ <<<"$lo"
    read -r t_hf n_hf _ <<<"$hf"
    bench_summary xlsrecalc "$w $n_ours formula cells recalculated (LibreOffice calculateAll)" \
        "$t_ours" "$t_lo" "$lo_checked"
    bench_summary xlsrecalc "$w $n_hf formula cells recalculated (HyperFormula setCellContents)" \
        "$t_ours" "$t_hf" "$hf_checked"
done
exit $status
