#!/bin/sh
# Paper against screen: each drawing painted through the canvas (svgrender) and written through
# the PDF back-end (svg2pdf, a page of the drawing's size) then rasterised by pdftoppm at 4 times
# 96 dpi and reduced to the drawing's size, as a reader zoomed in or a printer sees the page.
# ImageMagick judges how close they are: PSNR at least the floor in dB. With KEEP set, the two
# images stay in that folder.
# usage: pdf_psnr.sh SVGRENDER SVG2PDF FLOOR SVG...
set -eu
render=$1 svg2pdf=$2 floor=$3
shift 3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
for svg in "$@"; do
  name=$(basename "$svg" .svg)
  "$render" "$svg" "$tmp/$name-qt.png" 2>/dev/null
  size=$(identify -format %wx%h "$tmp/$name-qt.png")
  "$svg2pdf" "$svg" "$tmp/$name.pdf" 2>/dev/null
  pdftoppm -r 384 -png -singlefile "$tmp/$name.pdf" "$tmp/$name-pdf4"
  convert "$tmp/$name-pdf4.png" -resize "$size!" -background white -flatten "$tmp/$name-pdf.png"
  convert "$tmp/$name-qt.png" -background white -flatten "$tmp/$name-qtw.png"
  psnr=$(compare -metric PSNR "$tmp/$name-qtw.png" "$tmp/$name-pdf.png" null: 2>&1 || true)
  echo "$name: PSNR $psnr dB"
  if [ -n "${KEEP:-}" ]; then
    mkdir -p "$KEEP"
    cp "$tmp/$name-qtw.png" "$KEEP/$name-screen.png"
    cp "$tmp/$name-pdf.png" "$KEEP/$name-pdf.png"
  fi
  if ! awk -v p="$psnr" -v f="$floor" 'BEGIN { exit !(p == "inf" || p + 0 >= f) }'; then
    echo "  below the floor of $floor dB"
    status=1
  fi
done
exit $status
