#!/usr/bin/env bash
# Rich cells bench: an RTF table of 20,000 rows x 5 cells (numbers, dates, texts, texts with a
# bold word) imported into a sheet by us (median of five in one process) and by LibreOffice
# Calc's RTF filter (through UNO, the load timed, warm median of five in one office session), in
# the same run; both must find the same cells and numbers.
#   bench/richcells/run.sh BUILD-BENCH-DIR
set -euo pipefail
build="${1:-build-bench}"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../summary.sh"
dir="$build/bench/richcells"
table="$dir/table.rtf"
[ -s "$table" ] || /usr/bin/python3 "$here/make_table.py" "$table" 20000
echo "file: $table, $(stat -c %s "$table") bytes"
ours=$("$dir/bench_richcells" "$table" 5)
echo "ours: $ours"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
lo=$(/usr/bin/python3 "$here/lo_load.py" "$table" "$work/profile" 5)
echo "LibreOffice: $lo"
ours_ms=$(echo "$ours" | sed -nE '1s/import ([0-9.]+) ms.*/\1/p')
lo_ms=$(echo "$lo" | sed -nE 's/load ([0-9.]+) ms.*/\1/p')
ours_cells=$(echo "$ours" | sed -nE '1s/.* ms, (.*)/\1/p')
lo_cells=$(echo "$lo" | sed -nE 's/.* ms, (.*)/\1/p')
if [ "$ours_cells" != "$lo_cells" ]; then
    echo "MISMATCH: ours $ours_cells, LibreOffice $lo_cells"
    bench_summary richcells "RTF table import (LibreOffice Calc)" "$ours_ms" "$lo_ms" DIFFER
    exit 1
fi
awk -v o="$ours_ms" -v l="$lo_ms" 'BEGIN { printf "ratio ours/LibreOffice %.2f (target below 1)\n", o/l }'
bench_summary richcells "RTF table import (LibreOffice Calc)" "$ours_ms" "$lo_ms" equal
