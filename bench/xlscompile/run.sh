#!/usr/bin/env bash
# A workbook of 1,000,000 formulas (bench_xlscompile make: ten formulas a row over 100,000
# rows, a second sheet they look up) loaded and every formula compiled into its cell by us
# (LoadFromFile, then CompileFormulas, in process), against LibreOffice Calc loading the same
# workbook through python3-uno (lo_load.py: the office started before the clock, recalculation
# on load off so it takes the saved values as we do, loadComponentFromURL alone timed, the load
# of an empty workbook in the same office subtracted). Medians of RUNS (default 5) on both
# sides; every formula cell's text compared (ours decoded from the stored tokens, the office's
# from its cells: compare_texts.py). Prints the summary rows by CPU (the office parses on
# several threads; its CPU is that of every process of its session) and by wall time.
#   bench/xlscompile/run.sh BUILD-BENCH-DIR [ROWS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "${1:-build-bench}" && pwd)"
rows="${2:-100000}"
runs="${RUNS:-5}"
. "$here/../summary.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bench/xlscompile/bench_xlscompile" make "$work" "$rows"
/usr/bin/python3 -c "import openpyxl, sys; openpyxl.Workbook().save(sys.argv[1])" \
    "$work/empty.xlsx"
read -r wall cpu load compile formulas < <("$build/bench/xlscompile/bench_xlscompile" time \
    "$work" "$runs")
mkdir -p "$work/lo"
read -r lwall lcpu ewall ecpu < <(/usr/bin/python3 "$here/lo_load.py" "$work/book.xlsx" \
    "$work/empty.xlsx" "$work/lo" "$runs" "$work/lo.tsv")
echo "ours        wall ${wall} s  CPU ${cpu} s (load ${load} s, compile and store ${compile} s)" \
    "  ${formulas} formulas"
echo "LibreOffice wall ${lwall} s  CPU ${lcpu} s; an empty workbook: wall ${ewall} s  CPU ${ecpu} s"
checked=equal
/usr/bin/python3 "$here/compare_texts.py" "$work/ours.tsv" "$work/lo.tsv" || checked=DIFFER
peerwall=$(awk -v a="$lwall" -v b="$ewall" 'BEGIN { print a - b }')
peercpu=$(awk -v a="$lcpu" -v b="$ecpu" 'BEGIN { print a - b }')
bench_summary xlscompile "load + compile + store ${formulas} formulas (LibreOffice load)" \
    "$cpu" "$peercpu" "$checked" cpu
bench_summary xlscompile "load + compile + store ${formulas} formulas (LibreOffice load)" \
    "$wall" "$peerwall" "$checked" wall
[ "$checked" = equal ]
