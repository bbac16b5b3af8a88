#!/usr/bin/env bash
# Inserts 100 rows before row 10 and deletes columns B:AY of a 1,000,000-cell sheet (50,000
# formulas, 20 names, a second sheet referring into it) with bench_structedit and with
# LibreOffice through python3-uno (lo_structedit.py), both on the workbook loaded from the same
# file, the peer's automatic calculation off, the edits alone timed (medians of five, each on
# the workbook loaded afresh; the peer in one office session), in the same run; the names
# and every cell of both sheets of both results must agree (compare.py, openpyxl). Prints
# both times and ours / LibreOffice (target below 1).
#   bench/structedit/run.sh BUILD-BENCH-DIR [ROWS]
set -euo pipefail
build="${1:-build-bench}"
rows="${2:-10000}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
ours=$("$build/bench/structedit/bench_structedit" "$work/base.xlsx" "$work/ours.xlsx" "$rows")
lo=$(/usr/bin/python3 "$here/lo_structedit.py" "$work/base.xlsx" "$work/lo.xlsx" "$work")
echo "ours        $ours s"
echo "LibreOffice $lo s"
/usr/bin/python3 "$here/compare.py" "$work/ours.xlsx" "$work/lo.xlsx"
awk -v o="$ours" -v l="$lo" 'BEGIN { printf "ratio ours/LibreOffice %.2f (target below 1)\n", o/l }'
. "$here/../summary.sh"
bench_summary structedit "insert rows, delete columns (LibreOffice)" "$ours" "$lo" equal
