#!/usr/bin/env bash
# RTF bench: a page of 2,000 formatted paragraphs and 200 tables, turned into RTF by
# LibreOffice (kept in the build folder), read into the model and written back; unrtf --text and
# pandoc -f rtf -t plain read the same file. Prints the times, the ratios and the peak memory.
#   bench/rtf/run.sh BUILD-BENCH-DIR
set -euo pipefail
build="${1:-build-bench}"
here="$(cd "$(dirname "$0")" && pwd)"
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
size=$(stat -c %s "$page")
echo "file: $page, $size bytes"
ours=$("$dir/bench_rtf" "$page" 5)
echo "ours:   $ours"
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
timeit() { # median of 3 runs in ms
    for _ in 1 2 3; do
        s=$(date +%s%N); "$@" >/dev/null 2>&1; e=$(date +%s%N)
        echo $(( (e - s) / 1000000 ))
    done | median
}
unrtf_ms=$(timeit unrtf --text "$page")
pandoc_ms=$(timeit pandoc -f rtf -t plain "$page")
# Both peers see the same paragraphs: count the word every generated paragraph starts with.
unrtf_words=$(unrtf --text "$page" 2>/dev/null | grep -o Paragraph | wc -l)
pandoc_words=$(pandoc -f rtf -t plain "$page" | grep -o Paragraph | wc -l)
our_words=$(echo "$ours" | sed -E 's/.* ([0-9]+) "Paragraph"/\1/')
echo "unrtf:  $unrtf_ms ms ($unrtf_words \"Paragraph\"),  pandoc: $pandoc_ms ms ($pandoc_words \"Paragraph\")"
if [ "$our_words" != "$pandoc_words" ]; then echo "MISMATCH: ours $our_words, pandoc $pandoc_words"; fi
read_ms=$(echo "$ours" | sed -E 's/read ([0-9.]+) ms.*/\1/')
both_ms=$(echo "$ours" | sed -E 's/.*read\+write ([0-9.]+) ms.*/\1/')
peak_kb=$(/usr/bin/time -f %M "$dir/bench_rtf" "$page" --once 2>&1 >/dev/null | tail -1)
awk -v r="$read_ms" -v b="$both_ms" -v u="$unrtf_ms" -v p="$pandoc_ms" -v k="$peak_kb" -v s="$size" 'BEGIN {
    printf "ratio read/unrtf %.2f, read/pandoc %.2f, read+write/unrtf %.2f (targets below 1)\n", r/u, r/p, b/u
    printf "peak memory %.1f MB, %.2f x the file (target at most 3)\n", k/1024, k*1024/s }'
