#!/usr/bin/env bash
# RTF bench: a page of 2,000 formatted paragraphs and 200 tables, turned into RTF by
# LibreOffice (kept in the build folder), read into the model and written back (medians of 5 in
# one process); unrtf --text and pandoc -f rtf -t plain read the same file, each a process of
# its own: medians of 5, less the median of the same command on an empty RTF document (the
# process's start-up, which ours does not pay). Every side's text must hold the same paragraphs
# and table cells in the same order ("Paragraph N:" and "Cell N.R.C", each generated once).
# Prints the times, the ratios and the peak memory.
#   bench/rtf/run.sh BUILD-BENCH-DIR
set -euo pipefail
build="${1:-build-bench}"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../summary.sh"
dir="$build/bench/rtf"
page="$dir/page.rtf"
if [ ! -s "$page" ]; then
    work="$(mktemp -d)"
    "$here/make_page.py" "$work/page.html"
    soffice --headless "-env:UserInstallation=file://$work/profile" \
        --infilter="HTML (StarWriter)" --convert-to rtf --outdir "$work" "$work/page.html" >/dev/null 2>&1
    mv "$work/page.rtf" "$page"
    rm -rf "$work"
fi
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
printf '{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 \\par}\n' > "$tmp/empty.rtf"
size=$(stat -c %s "$page")
echo "file: $page, $size bytes"
ours=$("$dir/bench_rtf" "$page" 5)
echo "ours:   $ours"
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
timeit() { # median of 5 runs in ms (fractions kept)
    for _ in 1 2 3 4 5; do
        s=$(date +%s%N); "$@" >/dev/null 2>&1; e=$(date +%s%N)
        echo "$(( e - s ))" | awk '{ printf "%.3f\n", $1 / 1e6 }'
    done | median
}
# A peer's time on the page less its time on the empty document.
peer_ms() {
    local full empty
    full=$(timeit "$@" "$page")
    empty=$(timeit "$@" "$tmp/empty.rtf")
    awk -v f="$full" -v e="$empty" 'BEGIN { printf "%.1f", f - e }'
}
unrtf_ms=$(peer_ms unrtf --text)
pandoc_ms=$(peer_ms pandoc -f rtf -t plain)
# The paragraphs and cells in order, from each side's text.
labels() { grep -oE 'Paragraph [0-9]+:|Cell [0-9]+\.[0-9]+\.[0-9]+' "$1" > "$1.labels" || true; }
"$dir/bench_rtf" "$page" --text "$tmp/ours.txt"
unrtf --text "$page" > "$tmp/unrtf.txt" 2>/dev/null
pandoc -f rtf -t plain --wrap=none "$page" > "$tmp/pandoc.txt"
for side in ours unrtf pandoc; do labels "$tmp/$side.txt"; done
echo "labels: ours $(wc -l < "$tmp/ours.txt.labels"), unrtf $(wc -l < "$tmp/unrtf.txt.labels"), pandoc $(wc -l < "$tmp/pandoc.txt.labels") (want 2,000 paragraphs + 1,800 cells)"
status=0
check() { # the peer's labels against ours and the generated count
    if [ "$(wc -l < "$tmp/ours.txt.labels")" = 3800 ] &&
        cmp -s "$tmp/ours.txt.labels" "$tmp/$1.txt.labels"; then
        echo equal
    else
        echo DIFFER
    fi
}
unrtf_check=$(check unrtf)
pandoc_check=$(check pandoc)
[ "$unrtf_check" = equal ] && [ "$pandoc_check" = equal ] || status=1
echo "unrtf:  $unrtf_ms ms (start-up taken off; text $unrtf_check),  pandoc: $pandoc_ms ms (text $pandoc_check)"
read_ms=$(echo "$ours" | sed -E 's/read ([0-9.]+) ms.*/\1/')
both_ms=$(echo "$ours" | sed -E 's/.*read\+write ([0-9.]+) ms.*/\1/')
peak_kb=$(/usr/bin/time -f %M "$dir/bench_rtf" "$page" --once 2>&1 >/dev/null | tail -1)
awk -v r="$read_ms" -v b="$both_ms" -v u="$unrtf_ms" -v p="$pandoc_ms" -v k="$peak_kb" -v s="$size" 'BEGIN {
    printf "ratio read/unrtf %.2f, read/pandoc %.2f, read+write/unrtf %.2f (targets below 1)\n", r/u, r/p, b/u
    printf "peak memory %.1f MB, %.2f x the file (target at most 3)\n", k/1024, k*1024/s }'
bench_summary rtf "read (unrtf --text)" "$read_ms" "$unrtf_ms" "$unrtf_check"
bench_summary rtf "read (pandoc to plain)" "$read_ms" "$pandoc_ms" "$pandoc_check"
exit $status
