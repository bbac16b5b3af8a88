#!/usr/bin/env bash
# Writes the 1,000,000-cell sheet of bench/xlsxread (made by its make_book.py, its cells taken
# out to a TSV before any clock) through the worksheet into a new workbook and saves it; in the
# same run XlsxWriter (constant_memory), openpyxl (write-only), SheetJS, ExcelJS (streaming
# writer) and LibreOffice (headless, csv to xlsx, start-up included) write the same cells. Each
# side is timed from its new workbook to the file written, medians of RUNS (3). Every written
# file is read back by the component (bench_xlsxwrite --check): its cells, and the sum of the
# numbers and the characters of the texts outside the formula column, must equal ours. Prints
# each side's median, a summary line per peer (ours / peer) and our peak memory growth against
# the cell data (target 2x): the heap's, counted block by block, and the resident memory's.
# Installs SheetJS and ExcelJS into bench/xlsxwrite/node_modules on first use (npm).
#   bench/xlsxwrite/run.sh BUILD-BENCH-DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../summary.sh"
build="$(cd "${1:-build-bench}" && pwd)"
bin="$build/bench/xlsxwrite/bench_xlsxwrite"
runs="${RUNS:-3}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [ ! -d "$here/node_modules/exceljs" ] && command -v npm >/dev/null; then
    (cd "$here" && npm install --no-audit --no-fund --silent) || echo "peers not installed"
fi
book="$work/book.xlsx"
rows="${ROWS:-100000}"
/usr/bin/python3 "$here/../xlsxread/make_book.py" "$book" "$rows"
"$bin" --tsv "$book" "$work/sheet.tsv"
tr '\t' ',' <"$work/sheet.tsv" >"$work/sheet.csv"
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
times=()
for _ in $(seq "$runs"); do
    read -r t growth data heap < <("$bin" "$work/sheet.tsv" "$work/ours.xlsx")
    times+=("$t")
done
ours=$(printf '%s\n' "${times[@]}" | median)
read -r want < <("$bin" --check "$work/ours.xlsx" | tr ' ' '_')
cells="${want%%_*}"
echo "ours        ${ours} s  (${times[*]}; cells_sum_chars $want)"
ratio() { awk -v g="$1" -v d="$data" 'BEGIN { printf "%.2f", g * 1024 / d }'; }
echo "memory      heap peak growth ${heap} KB for ${data} bytes of cell data ($(ratio "$heap")x; target 2x)"
echo "            resident peak growth ${growth} KB ($(ratio "$growth")x; also the code pages the write touches first and the allocator's free lists)"
status=0
peer() { # name, output file, then the command printing the seconds
    local name="$1" out="$2"; shift 2
    local ts=() t
    for _ in $(seq "$runs"); do
        rm -f "$out"
        if ! t=$("$@" 2>/dev/null | tail -1) || [ ! -s "$out" ]; then echo "$name: not run"; return; fi
        ts+=("$t")
    done
    t=$(printf '%s\n' "${ts[@]}" | median)
    local got; got=$("$bin" --check "$out" | tr ' ' '_')
    local checked=equal
    if [ "$got" != "$want" ]; then echo "  $name wrote other values"; status=1; checked=DIFFER; fi
    echo "$name ${t} s  (${ts[*]}; ours / peer $(awk -v a="$ours" -v b="$t" 'BEGIN { printf "%.3f", a / b }'))  cells_sum_chars $got"
    bench_summary xlsxwrite "$cells cells written ($(echo $name))" "$ours" "$t" "$checked" wall
}
peer "XlsxWriter " "$work/xlsxwriter.xlsx" /usr/bin/python3 "$here/xlsxwriter_write.py" "$work/sheet.tsv" "$work/xlsxwriter.xlsx"
peer "openpyxl   " "$work/openpyxl.xlsx" /usr/bin/python3 "$here/openpyxl_write.py" "$work/sheet.tsv" "$work/openpyxl.xlsx"
if [ -d "$here/node_modules/xlsx" ]; then
    peer "SheetJS    " "$work/sheetjs.xlsx" node "$here/sheetjs_write.js" "$work/sheet.tsv" "$work/sheetjs.xlsx"
fi
if [ -d "$here/node_modules/exceljs" ]; then
    peer "ExcelJS    " "$work/exceljs.xlsx" node "$here/exceljs_write.js" "$work/sheet.tsv" "$work/exceljs.xlsx"
fi
if command -v soffice >/dev/null; then
    lo() {
        local t0; t0=$(date +%s.%N)
        soffice --headless "-env:UserInstallation=file://$work/lo" --convert-to xlsx --outdir "$work/lo-out" \
            "$work/sheet.csv" >/dev/null 2>&1
        awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f\n", b - a }'
    }
    peer "LibreOffice" "$work/lo-out/sheet.xlsx" lo
fi
exit $status
