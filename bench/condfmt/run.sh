#!/usr/bin/env bash
# Five conditional-format rules (cell value between, top 10 %, duplicates, three-colour scale,
# data bar) over 100,000 cells with bench_condfmt, and LibreOffice working out the same answers
# over the same cells through python3-uno in the same run; every answer must agree. The peer is
# a proxy: the office has no call that evaluates a conditional format's rules and hands back
# their answers, so peer.py has it compute each answer with its own formulas (thresholds in
# helper cells, a formula a cell and rule, duplicates through a sorted copy; the sort and
# calculateAll timed, automatic calculation off while the formulas go in). Prints both times and
# ours / LibreOffice (target below 1).
#   bench/condfmt/run.sh BUILD-BENCH-DIR
set -euo pipefail
build="${1:-build-bench}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
ours=$("$build/bench/condfmt/bench_condfmt" "$work/column.xlsx" "$work/ours.tsv")
lo=$(/usr/bin/python3 "$here/peer.py" "$work/column.xlsx" "$work/ours.tsv") || {
    echo "$lo"
    exit 1
}
echo "ours        $ours s"
echo "LibreOffice $lo s (a proxy: its formulas computing the rules' answers)"
awk -v o="$ours" -v l="$lo" 'BEGIN { printf "ratio ours/LibreOffice %.3f (target below 1)\n", o/l }'
. "$here/../summary.sh"
bench_summary condfmt "five rules (LibreOffice's formulas, a proxy)" "$ours" "$lo" equal
