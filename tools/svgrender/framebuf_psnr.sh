#!/bin/sh
# Renders each fixture through the canvas and through the frame-buffer surface (also at twice
# the size) and lets ImageMagick judge how close they are: PSNR at least the drawing's floor in
# dB at that zoom, from FLOORS ("name zoom dB" lines; a drawing without its line fails).
# usage: framebuf_psnr.sh SVGRENDER FLOORS SVG...
set -eu
render=$1 floors=$2
shift 2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
for svg in "$@"; do
  name=$(basename "$svg" .svg)
  for zoom in 1 2; do
    size=""
    [ "$zoom" = 2 ] && size="--width $(($(identify -format %w "$tmp/$name-1-fb.png") * 2))"
    "$render" "$svg" "$tmp/$name-$zoom-qt.png" $size 2>/dev/null
    "$render" "$svg" "$tmp/$name-$zoom-fb.png" $size --framebuf 2>/dev/null
    convert "$tmp/$name-$zoom-qt.png" -background white -flatten "$tmp/$name-$zoom-qtw.png"
    psnr=$(compare -metric PSNR "$tmp/$name-$zoom-qtw.png" "$tmp/$name-$zoom-fb.png" null: 2>&1 || true)
    floor=$(awk -v n="$name" -v z="$zoom" '$1 == n && $2 == z { print $3 }' "$floors")
    echo "$name zoom $zoom: PSNR $psnr dB (floor ${floor:-none})"
    if [ -z "$floor" ]; then
      echo "  no floor in $floors"
      status=1
    elif ! awk -v p="$psnr" -v f="$floor" 'BEGIN { exit !(p == "inf" || p + 0 >= f) }'; then
      echo "  below the floor of $floor dB"
      status=1
    fi
  done
done
exit $status
