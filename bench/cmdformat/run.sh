#!/usr/bin/env bash
# Times bench_cmdformat against openpyxl formatting the same cells (each the median of five
# runs), checks that both files give every cell the same bold, number format and border lines
# as read back by our component and by openpyxl, and prints openpyxl's time over ours and both
# files' cellXfs entries (target: faster, no more entries than openpyxl's file).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$1"
. "$here/../summary.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
peer_t=$(/usr/bin/python3 "$here/openpyxl_format.py" "$work/peer.xlsx")
read -r ours xfs peer_xfs differ < <("$build/bench/cmdformat/bench_cmdformat" "$work/ours.xlsx" "$work/peer.xlsx")
differ_py=$(/usr/bin/python3 "$here/openpyxl_check.py" "$work/ours.xlsx" "$work/peer.xlsx")
echo "ours     ${ours} s  cellXfs $xfs  (medians of 5 runs)"
echo "openpyxl ${peer_t} s  cellXfs $peer_xfs  ($(awk -v a="$peer_t" -v b="$ours" 'BEGIN { printf "%.1f", a / b }')x ours)"
status=0
checked=equal
[ "$differ" = "0" ] || { echo "  $differ cells differ read back here"; status=1; checked=DIFFER; }
[ "$differ_py" = "0" ] || { echo "  $differ_py cells differ read back by openpyxl"; status=1; checked=DIFFER; }
bench_summary cmdformat "1000 x 100 cells formatted and written (openpyxl)" "$ours" "$peer_t" "$checked"
# A target, not an agreement of results: reported, the run does not fail for it.
[ "$xfs" -le "$peer_xfs" ] || echo "  target missed: more cellXfs entries than openpyxl"
exit $status
