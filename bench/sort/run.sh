#!/usr/bin/env bash
# Sorts 100,000 rows x 5 columns by the first column with bench_sort and with LibreOffice
# through python3-uno (lo_sort.py, one office session) in the same run, each side reading the
# block from the same package before each of five sorts and timing the sort alone (medians of
# five); the two sorted blocks must be equal. Prints both times and ours / LibreOffice (target
# below 1).
#   bench/sort/run.sh BUILD-BENCH-DIR
set -euo pipefail
build="${1:-build-bench}"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../summary.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
ours=$("$build/bench/sort/bench_sort" "$work/block.xlsx" "$work/ours.tsv")
lo=$(/usr/bin/python3 "$here/lo_sort.py" "$work/block.xlsx" "$work/lo.tsv" A1:E100000 5)
echo "ours        $ours s"
echo "LibreOffice $lo s"
if ! cmp -s "$work/ours.tsv" "$work/lo.tsv"; then
    echo "MISMATCH: the sorted blocks differ"
    diff "$work/ours.tsv" "$work/lo.tsv" | head -5
    bench_summary sort "100000 x 5 sorted by column A (LibreOffice)" "$ours" "$lo" DIFFER
    exit 1
fi
awk -v o="$ours" -v l="$lo" 'BEGIN { printf "ratio ours/LibreOffice %.2f (target below 1)\n", o/l }'
bench_summary sort "100000 x 5 sorted by column A (LibreOffice)" "$ours" "$lo" equal
