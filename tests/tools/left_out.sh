#!/usr/bin/env bash
# svgrender and svg2pdf on a drawing the renderer leaves part of out (a turbulence filter), and on
# drawings the reader could not take whole (a mask, a pattern stroke, foreign content, a picture
# that is not there, a use of a missing id): the output is written, stderr names what was left
# out and the exit status is 3. A drawing painted whole exits 0 with nothing of its own on
# stderr; so does a blur over a drawing 20,000 units a side (on the largest page in PDF), which
# both tools paint with a bounded filter image.  left_out.sh SVGRENDER SVG2PDF
set -u
render=$1 svg2pdf=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

cat >"$work/turbulence.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">
  <filter id="t"><feTurbulence baseFrequency="0.05"/></filter>
  <rect width="100" height="100" fill="green" filter="url(#t)"/></svg>
SVG
cat >"$work/whole.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">
  <filter id="b"><feGaussianBlur stdDeviation="4"/></filter>
  <rect x="20" y="20" width="60" height="60" fill="green" filter="url(#b)"/></svg>
SVG
cat >"$work/huge.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="20000" height="20000">
  <filter id="b"><feGaussianBlur stdDeviation="300"/></filter>
  <rect x="2000" y="2000" width="16000" height="16000" fill="green" filter="url(#b)"/></svg>
SVG

# Drawings the reader leaves part of out, with what stderr must name.
svg='<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="100" height="100">'
cat >"$work/mask.svg" <<SVG
$svg<mask id="m"><rect width="50" height="50" fill="white"/></mask>
  <rect width="100" height="100" fill="green" mask="url(#m)"/></svg>
SVG
cat >"$work/stroke-pattern.svg" <<SVG
$svg<pattern id="p" width="10" height="10" patternUnits="userSpaceOnUse">
  <rect width="5" height="5" fill="red"/></pattern>
  <rect x="10" y="10" width="80" height="80" fill="green" stroke="url(#p)" stroke-width="8"/></svg>
SVG
cat >"$work/foreign.svg" <<SVG
$svg<rect width="100" height="100" fill="green"/>
  <foreignObject width="100" height="50"><p xmlns="http://www.w3.org/1999/xhtml">text</p></foreignObject></svg>
SVG
cat >"$work/picture.svg" <<SVG
$svg<rect width="100" height="100" fill="green"/>
  <image xlink:href="x.png" width="50" height="50"/></svg>
SVG
cat >"$work/use.svg" <<SVG
$svg<rect width="100" height="100" fill="green"/><use xlink:href="#nothing"/></svg>
SVG
loaded=(
    "mask|Unsupported element: mask"
    "stroke-pattern|Unsupported stroke paint: pattern"
    "foreign|Unsupported element: foreignObject"
    "picture|picture 'x.png' not found"
    "use|Can not find object: #nothing"
)

# check NAME EXPECTED-STATUS EXPECTED-STDERR-TEXT (empty: nothing on stderr) OUTPUT COMMAND...
check() {
    local name=$1 status=$2 text=$3 out=$4 rc=0
    shift 4
    rm -f "$out"
    "$@" 2>"$work/all" >/dev/null || rc=$?
    grep -v '^QStandardPaths:' "$work/all" >"$work/stderr" # Qt's note on a bare environment
    if [ "$rc" != "$status" ]; then
        echo "FAIL: $name exits $rc, not $status"; cat "$work/stderr"; fail=1
    elif [ -z "$text" ] && [ -s "$work/stderr" ]; then
        echo "FAIL: $name reports:"; cat "$work/stderr"; fail=1
    elif [ -n "$text" ] && ! grep -q "$text" "$work/stderr"; then
        echo "FAIL: $name does not name \"$text\":"; cat "$work/stderr"; fail=1
    elif [ ! -s "$out" ]; then
        echo "FAIL: $name wrote no output"; fail=1
    else
        echo "ok: $name"
    fi
}

left="Not painted: filter primitive feTurbulence"
check "svgrender, a primitive left out" 3 "$left" "$work/t.png" "$render" "$work/turbulence.svg" "$work/t.png"
check "svg2pdf, a primitive left out" 3 "$left" "$work/t.pdf" "$svg2pdf" "$work/turbulence.svg" "$work/t.pdf"
for case in "${loaded[@]}"; do
    name=${case%%|*} text=${case#*|}
    check "svgrender, $name" 3 "$text" "$work/$name.png" "$render" "$work/$name.svg" "$work/$name.png"
    check "svg2pdf, $name" 3 "$text" "$work/$name.pdf" "$svg2pdf" "$work/$name.svg" "$work/$name.pdf"
done
check "svgrender, drawn whole" 0 "" "$work/w.png" "$render" "$work/whole.svg" "$work/w.png"
check "svg2pdf, drawn whole" 0 "" "$work/w.pdf" "$svg2pdf" "$work/whole.svg" "$work/w.pdf"
check "svgrender, a huge blur" 0 "" "$work/h.png" "$render" "$work/huge.svg" "$work/h.png" --width 500
check "svg2pdf, a huge blur" 0 "" "$work/h.pdf" "$svg2pdf" "$work/huge.svg" "$work/h.pdf" \
    --width 19200 --height 19200
exit $fail
