#!/usr/bin/env bash
# The waybill template with a shadowed logo in place of its placeholder image, written to PDF by
# svg2pdf (checked by qpdf), rasterised by pdftoppm, and painted on screen by svgrender, both
# images into docs/screens/ so that paper and screen can be compared:
#   tools/svg2pdf/shadow_logo_shots.sh BUILD
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
logo='<g id="imgLogo" filter="url(#shadow)"><rect x="18" y="18" width="68" height="68" rx="8" fill="#1F5FA8"/><text x="52" y="64" font-family="Arial" font-size="36" font-weight="bold" text-anchor="middle" fill="#FFFFFF">Z</text></g>'
sed -e "s|<image id=\"imgLogo\"[^>]*/>|<defs><filter id=\"shadow\"><feDropShadow dx=\"3\" dy=\"3\" stdDeviation=\"2.5\" flood-opacity=\"0.6\"/></filter></defs>$logo|" \
    "$root/resources/templates/QvWaybill.svg" > "$work/waybill.svg"
grep -q 'filter="url(#shadow)"' "$work/waybill.svg"
"$build/tools/svg2pdf/svg2pdf" "$work/waybill.svg" "$work/waybill.pdf"
qpdf --check "$work/waybill.pdf"
pdftoppm -r 96 -png -singlefile "$work/waybill.pdf" "$root/docs/screens/pdf-waybill-paper"
QT_QPA_PLATFORM=offscreen "$build/tools/svgrender/svgrender" "$work/waybill.svg" \
    "$root/docs/screens/pdf-waybill-screen.png"
echo "docs/screens/pdf-waybill-paper.png and pdf-waybill-screen.png written"
