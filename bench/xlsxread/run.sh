#!/usr/bin/env bash
# Makes the workbook (make_book.py, openpyxl), installs SheetJS and ExcelJS into this folder
# when missing, then times bench_xlsxread against SheetJS, ExcelJS (streaming), openpyxl
# (read-only) and LibreOffice (--convert-to csv) on it, checks the counts and sums agree and
# prints each peer's time over ours.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [ ! -d "$here/node_modules/exceljs" ] && command -v npm >/dev/null; then
    (cd "$here" && npm install --no-audit --no-fund --silent) || echo "peers not installed"
fi
book="$work/book.xlsx"
/usr/bin/python3 "$here/make_book.py" "$book" "${ROWS:-100000}"
read -r ours cells formulas sum chars held data < <("$build/bench/xlsxread/bench_xlsxread" "$book")
echo "ours        ${ours} s  cells $cells formulas $formulas sum $sum chars $chars"
echo "memory held ${held} KB for ${data} bytes of cell data ($(awk -v h="$held" -v d="$data" 'BEGIN { printf "%.2f", h * 1024 / d }')x; target 2x)"
status=0
peer() { # name, then the command printing "seconds cells formulas sum chars"
    local name="$1"; shift
    local out
    if ! out=$("$@" 2>/dev/null); then echo "$name: not run"; return; fi
    read -r t c f s ch <<<"$out"
    local ratio; ratio=$(awk -v a="$t" -v b="$ours" 'BEGIN { printf "%.1f", a / b }')
    echo "$name ${t} s  (${ratio}x ours)  cells $c sum $s chars $ch"
    if [ "$c" != "$cells" ] || [ "$s" != "$sum" ] || [ "$ch" != "$chars" ]; then
        echo "  $name disagrees"; status=1
    fi
}
if [ -d "$here/node_modules/xlsx" ]; then
    peer "SheetJS    " node "$here/sheetjs_read.js" "$book"
fi
if [ -d "$here/node_modules/exceljs" ]; then
    peer "ExcelJS    " node "$here/exceljs_read.js" "$book"
fi
read -r t c f s ch < <(/usr/bin/python3 "$here/openpyxl_read.py" "$book")
echo "openpyxl    ${t} s  ($(awk -v a="$t" -v b="$ours" 'BEGIN { printf "%.1f", a / b }')x ours)  cells $c"
[ "$c" = "$cells" ] || { echo "  openpyxl disagrees"; status=1; }
if command -v soffice >/dev/null; then
    t0=$(date +%s.%N)
    soffice --headless "-env:UserInstallation=file://$work/lo" --convert-to csv --outdir "$work" \
        "$book" >/dev/null 2>&1
    t=$(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }')
    echo "LibreOffice ${t} s  ($(awk -v a="$t" -v b="$ours" 'BEGIN { printf "%.1f", a / b }')x ours, start-up included)  rows $(wc -l < "$work/book.csv")"
fi
exit $status
