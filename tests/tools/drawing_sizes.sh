#!/usr/bin/env bash
# The drawing tools bound a drawing's own size as they bound --width and --height: svgrender
# refuses an image past 20,000 pixels a side (exit 1, the size named, nothing written) whether
# the drawing's own size or the side that follows its aspect is past it, and renders it at a size
# that fits; svg2pdf scales a drawing past the largest page (14,400 points a side) down to it,
# says so and exits 3, and refuses such a --width or --height. pdfinfo and qpdf judge the pages.
#   drawing_sizes.sh SVGRENDER SVG2PDF
set -u
render=$1 svg2pdf=$2
for tool in pdfinfo qpdf; do
    if ! command -v $tool >/dev/null; then
        echo "$tool is not installed: the pages cannot be judged"
        [ -n "${CI:-}" ] && exit 1
        exit 77
    fi
done
# A refusal comes before any allocation: without the sanitizers (whose shadow memory needs a
# large address space) a tool that tried the 14 GB canvas would fail here at once.
grep -q __asan_init "$render" || ulimit -v 4000000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

drawing() { # NAME WIDTH HEIGHT
    cat >"$work/$1.svg" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="$2" height="$3" viewBox="0 0 100 100">
  <rect x="10" y="10" width="80" height="80" fill="green"/></svg>
SVG
}
drawing huge 60000 60000
drawing wide 1e10 100
drawing points 1e9 1e9

# run NAME EXPECTED-STATUS STDERR-TEXT (empty: none asked) OUTPUT COMMAND...
run() {
    local name=$1 status=$2 text=$3 out=$4 rc=0
    shift 4
    rm -f "$out"
    "$@" >/dev/null 2>"$work/stderr" || rc=$?
    if [ "$rc" != "$status" ]; then
        echo "FAIL: $name exits $rc, not $status"; cat "$work/stderr"; fail=1; return 1
    elif [ -n "$text" ] && ! grep -qF -- "$text" "$work/stderr"; then
        echo "FAIL: $name does not say \"$text\":"; cat "$work/stderr"; fail=1; return 1
    elif [ "$status" = 1 ] || [ "$status" = 2 ]; then
        [ ! -e "$out" ] || { echo "FAIL: $name wrote $out"; fail=1; return 1; }
    elif [ ! -s "$out" ]; then
        echo "FAIL: $name wrote no output"; fail=1; return 1
    fi
    echo "ok: $name"
}
# png_size NAME FILE EXPECTED ("W H")
png_size() {
    local got
    got=$(od -An -tu1 -j16 -N8 "$2" | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
    [ "$got" = "$3" ] || { echo "FAIL: $1 is $got pixels, not $3"; fail=1; }
}
# page_size NAME FILE EXPECTED ("W x H"): pdfinfo reads the page, qpdf checks the file
page_size() {
    local got
    got=$(pdfinfo "$2" 2>&1 | sed -n 's/^Page size: *\([0-9.]* x [0-9.]*\) pts.*/\1/p')
    [ "$got" = "$3" ] || { echo "FAIL: $1's page is \"$got\" points, not $3"; fail=1; }
    qpdf --check "$2" >/dev/null 2>&1 || { echo "FAIL: qpdf refuses $1's file"; fail=1; }
}

big="larger than 20000 pixels a side"
run "svgrender, 60000 x 60000 units" 1 "$big" "$work/a.png" "$render" "$work/huge.svg" "$work/a.png"
run "svgrender, 60000 x 60000 units at --width 300" 0 "" "$work/b.png" \
    "$render" "$work/huge.svg" "$work/b.png" --width 300 && png_size "--width 300" "$work/b.png" "300 300"
run "svgrender, 1e10 x 100 units" 1 "$big" "$work/c.png" "$render" "$work/wide.svg" "$work/c.png"
run "svgrender, 1e10 x 100 units at --height 50" 1 "$big" "$work/d.png" \
    "$render" "$work/wide.svg" "$work/d.png" --height 50
run "svgrender, 1e10 x 100 units at --width 400" 0 "" "$work/e.png" \
    "$render" "$work/wide.svg" "$work/e.png" --width 400 && png_size "--width 400" "$work/e.png" "400 1"
run "svgrender, --width 20001" 2 "usage" "$work/f.png" "$render" "$work/huge.svg" "$work/f.png" --width 20001

scaled="scaled down to a page of"
run "svg2pdf, pages of 7.5e8 points" 3 "$scaled 14400 x 14400 points" "$work/a.pdf" \
    "$svg2pdf" "$work/points.svg" "$work/a.pdf" && page_size "7.5e8 points" "$work/a.pdf" "14400 x 14400"
run "svg2pdf, 60000 x 60000 units" 3 "$scaled 14400 x 14400 points" "$work/b.pdf" \
    "$svg2pdf" "$work/huge.svg" "$work/b.pdf" && page_size "60000 units" "$work/b.pdf" "14400 x 14400"
run "svg2pdf, 1e10 x 100 units" 3 "$scaled 14400 x 1 points" "$work/c.pdf" \
    "$svg2pdf" "$work/wide.svg" "$work/c.pdf" && page_size "1e10 units" "$work/c.pdf" "14400 x 1"
run "svg2pdf, 60000 x 60000 units fitted to 800 x 600" 0 "" "$work/d.pdf" \
    "$svg2pdf" "$work/huge.svg" "$work/d.pdf" --width 800 --height 600 &&
    page_size "800 x 600 units" "$work/d.pdf" "600 x 450"
for bad in 1e10 19201 0 -5 nan abc; do
    run "svg2pdf, --width $bad" 2 "usage" "$work/e.pdf" "$svg2pdf" "$work/huge.svg" "$work/e.pdf" --width "$bad"
done
exit $fail
