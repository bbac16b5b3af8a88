#!/usr/bin/env bash
# Writes the 1,000,000-cell sheet of bench/xlsxread (made by its make_book.py, its cells taken
# out to a TSV before any clock) through the worksheet into a new workbook and saves it; in the
# same run XlsxWriter (constant_memory), openpyxl (write-only), SheetJS, ExcelJS (streaming
# writer) and LibreOffice (headless, csv to xlsx) write the same cells. Each side is timed from
# its new workbook to the file written, medians of RUNS (3): ours and SheetJS make their cells
# inside the clock from values read before it; LibreOffice's start-up is taken off (each run
# also converts an empty book, and the median of the differences counts). Every written file is
# read back by the component (bench_xlsxwrite --dump) and compared with ours cell by cell: every
# number, text and formula text (formula values aside: the peers write none, or their own;
# LibreOffice's numbers at the 15 significant digits its CSV import keeps, rounded its way);
# the first differing cells are shown. Prints each side's median, a summary line per peer (ours
# / peer) and our peak memory growth against the cell data (target 2x): the heap's, counted
# block by block, and the resident memory's.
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
"$bin" --dump "$work/ours.xlsx" "$work/ours.cells"
cells=$(wc -l <"$work/ours.cells")
echo "ours        ${ours} s  (${times[*]}; $cells cells)"
ratio() { awk -v g="$1" -v d="$data" 'BEGIN { printf "%.2f", g * 1024 / d }'; }
echo "memory      heap peak growth ${heap} KB for ${data} bytes of cell data ($(ratio "$heap")x; target 2x)"
echo "            resident peak growth ${growth} KB ($(ratio "$growth")x; also the code pages the write touches first and the allocator's free lists)"
status=0
# The lines of two dumps (ours, the peer's) that differ, as diff marks them ("< ours", "> peer"),
# numbers compared at $DIGITS significant digits and the rest exactly. A peer's number is equal
# when it is ours rounded to $DIGITS digits, from the exact value or, as LibreOffice's import
# rounds, from its text at one digit more, half up: 0.4285714285714285 (0.42857142857142849...)
# is 0.428571428571428 exactly rounded, 0.428571428571429 by way of 0.4285714285714285.
digits_differ() {
    if [ "$(wc -l <"$1")" != "$(wc -l <"$2")" ]; then diff "$1" "$2" | grep '^[<>]'; return; fi
    paste "$1" "$2" | awk -F'\t' -v d="$DIGITS" '
        function halfup(v,   s, sign, e, m, n) {
            s = sprintf("%." d "e", v) # d + 1 significant digits, exactly rounded
            sign = ""
            if (substr(s, 1, 1) == "-") { sign = "-"; s = substr(s, 2) }
            e = substr(s, index(s, "e") + 1) + 0
            m = substr(s, 1, 1) substr(s, 3, d)
            n = substr(m, 1, d) + (substr(m, d + 1, 1) + 0 >= 5)
            return (sign sprintf("%.0f", n) "e" (e - d + 1)) + 0
        }
        {
            same = $1 == $5 && $2 == $6 && $3 == $7
            if (same && $3 == "n")
                same = $4 + 0 == $8 + 0 || sprintf("%." d "g", $4) + 0 == $8 + 0 ||
                       halfup($4) == $8 + 0
            else if (same)
                same = ($4 "") == ($8 "")
            if (!same) print "< " $1 "\t" $2 "\t" $3 "\t" $4 "\n> " $5 "\t" $6 "\t" $7 "\t" $8
        }'
}
peer() { # name, output file, then the command printing the seconds
    local name="$1" out="$2"; shift 2
    local ts=() t
    for _ in $(seq "$runs"); do
        rm -f "$out"
        if ! t=$("$@" 2>>"$work/peer.err" | tail -1) || [ ! -s "$out" ]; then echo "$name: not run"; return; fi
        ts+=("$t")
    done
    t=$(printf '%s\n' "${ts[@]}" | median)
    grep -h 'LibreOffice run' "$work/peer.err" 2>/dev/null && : >"$work/peer.err"
    "$bin" --dump "$out" "$work/peer.cells"
    local a="$work/ours.cells" b="$work/peer.cells" checked=equal
    if [ -n "${DIGITS:-}" ]; then # numbers compared at the precision the peer keeps
        digits_differ "$a" "$b" >"$work/differ" || true
        checked="equal to $DIGITS digits"
    else
        { diff "$a" "$b" | grep '^[<>]'; } >"$work/differ" || true
    fi
    if [ -s "$work/differ" ]; then
        echo "  $name wrote other cells ($(wc -l <"$work/differ") lines differ, row column kind value; < ours, > peer):"
        head -6 "$work/differ" | sed 's/^/    /'
        status=1; checked=DIFFER
    fi
    echo "$name ${t} s  (${ts[*]}; ours / peer $(awk -v a="$ours" -v b="$t" 'BEGIN { printf "%.3f", a / b }'))  $(wc -l <"$work/peer.cells") cells, $checked"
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
    : >"$work/empty.csv"
    convert() { # seconds of one conversion of a CSV file into lo-out
        local t0; t0=$(date +%s.%N)
        soffice --headless "-env:UserInstallation=file://$work/lo" --convert-to xlsx --outdir "$work/lo-out" \
            "$1" >/dev/null 2>&1
        awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f\n", b - a }'
    }
    convert "$work/empty.csv" >/dev/null # the profile made once, outside every run
    lo() { # the sheet's conversion less an empty book's (the office's start-up and exit)
        local e s; e=$(convert "$work/empty.csv"); s=$(convert "$work/sheet.csv")
        echo "  LibreOffice run: ${s} s, empty book ${e} s" >&2
        awk -v a="$s" -v b="$e" 'BEGIN { printf "%.3f\n", a - b }'
    }
    # Its CSV import keeps 15 significant digits of a number (0.142857142857143 for 1/7).
    DIGITS=15 peer "LibreOffice" "$work/lo-out/sheet.xlsx" lo
fi
exit $status
