#!/usr/bin/env bash
# Five conditional-format rules (cell value between, top 10 %, duplicates, three-colour scale,
# data bar) over 100,000 cells with bench_condfmt (the median of five runs), reported as our own
# figure: no peer evaluates a conditional format's rules and hands back their answers. The
# answers are judged by LibreOffice through python3-uno in the same run, computing each with its
# own formulas (thresholds in helper cells, a formula a cell and rule, duplicates through a
# sorted copy: peer.py); every answer must agree. Its time is printed beside, not as a ratio:
# formulas standing in for the rules are other work.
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
echo "ours        $ours s (median of 5 runs; 500,000 Execute calls)"
echo "LibreOffice $lo s (its formulas computing the rules' answers: the judge, not a peer)"
. "$here/../summary.sh"
# Our own figure in milliseconds, not a ratio to a peer.
bench_summary condfmt "five rules over 100,000 cells, ms of ours alone (no peer; answers judged by LibreOffice's formulas)" "$(awk -v o="$ours" 'BEGIN { print o * 1000 }')" 1 equal ms
