#!/usr/bin/env bash
# Makes the workbook (make_book.py, openpyxl: 1,000,000 cells), installs SheetJS and ExcelJS
# into this folder when missing (npm), then reads it RUNS times (default 5) on each side, each
# side warm in one process and timed in it, medians: bench_xlsxread (load and walk every value),
# SheetJS (dense sheets, cellText off), ExcelJS (streaming), openpyxl (read-only) and
# LibreOffice (loadComponentFromURL through python3-uno in an office started before the clock,
# so its start-up stays out). Every cell's value is compared with ours (cells_compare.py; a
# formula's cached result; openpyxl, which gives formulas instead of their results, on the
# other cells), beside the counts and sums. Prints each side's median and a summary line per
# peer (ours / peer); fails when a peer's cells differ from ours.
#   bench/xlsxread/run.sh BUILD-BENCH-DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../summary.sh"
build="$(cd "${1:-build-bench}" && pwd)"
runs="${RUNS:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [ ! -d "$here/node_modules/exceljs" ] && command -v npm >/dev/null; then
    (cd "$here" && npm install --no-audit --no-fund --silent) || echo "peers not installed"
fi
book="$work/book.xlsx"
/usr/bin/python3 "$here/make_book.py" "$book" "${ROWS:-100000}"
read -r ours cells formulas sum chars held data < <("$build/bench/xlsxread/bench_xlsxread" "$book" \
    "$runs" "$work/ours.tsv")
echo "ours        ${ours} s  cells $cells formulas $formulas sum $sum chars $chars"
echo "memory held ${held} KB for ${data} bytes of cell data ($(awk -v h="$held" -v d="$data" 'BEGIN { printf "%.2f", h * 1024 / d }')x; target 2x)"
status=0
peer() { # name, row, cells file, compare options, then the command printing "seconds cells formulas sum chars"
    local name="$1" row="$2" file="$3" opts="$4"; shift 4
    local out
    if ! out=$("$@"); then echo "$name: not run"; status=1; return; fi
    read -r t c f s ch <<<"$out"
    echo "$name ${t} s  (ours / peer $(awk -v a="$ours" -v b="$t" 'BEGIN { printf "%.3f", a / b }'))  cells $c formulas $f sum $s chars $ch"
    local checked=equal
    # shellcheck disable=SC2086 # opts: cells_compare.py's options, word by word
    /usr/bin/python3 "$here/../cells_compare.py" "$name" "$work/ours.tsv" "$file" $opts ||
        checked=DIFFER
    if [ "$c" != "$cells" ] || [ "$f" != "$formulas" ] || [ "$ch" != "$chars" ]; then
        echo "  $name counts differ from ours"; checked=DIFFER
    fi
    [ "$checked" = equal ] || status=1
    bench_summary xlsxread "$cells cells read ($row)" "$ours" "$t" "$checked"
}
if [ -d "$here/node_modules/xlsx" ]; then
    peer SheetJS "SheetJS dense, cellText off" "$work/sheetjs.tsv" --same \
        node "$here/sheetjs_read.js" "$book" "$runs" "$work/sheetjs.tsv"
fi
if [ -d "$here/node_modules/exceljs" ]; then
    peer ExcelJS "ExcelJS streaming" "$work/exceljs.tsv" --same \
        node "$here/exceljs_read.js" "$book" "$runs" "$work/exceljs.tsv"
fi
peer openpyxl "openpyxl read-only" "$work/openpyxl.tsv" "" \
    /usr/bin/python3 "$here/openpyxl_read.py" "$book" "$runs" "$work/openpyxl.tsv"
if command -v soffice >/dev/null; then
    peer LibreOffice "LibreOffice load, start-up out" "$work/lo.tsv" --same \
        /usr/bin/python3 "$here/lo_read.py" "$book" "$work/lo" "$runs" "$work/lo.tsv"
fi
exit $status
