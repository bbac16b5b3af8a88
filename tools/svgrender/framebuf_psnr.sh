#!/bin/sh
# Renders each fixture through the canvas and through the frame-buffer surface (also at twice
# the size) and lets ImageMagick judge how close they are: PSNR at least the floor in dB.
# usage: framebuf_psnr.sh SVGRENDER FLOOR SVG...
set -eu
render=$1 floor=$2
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
    echo "$name zoom $zoom: PSNR $psnr dB"
    if ! awk -v p="$psnr" -v f="$floor" 'BEGIN { exit !(p == "inf" || p + 0 >= f) }'; then
      echo "  below the floor of $floor dB"
      status=1
    fi
  done
done
exit $status
