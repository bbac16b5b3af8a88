#!/bin/sh
# Writes the PDFs of the templates into docs/templates/ with the build's svg2pdf, the way the
# program saves a page (96 drawing units per inch on an A4 page): each template as it is
# carried, each waybill copy and each label filled in. Each file must pass qpdf --check and
# carry its texts for pdftotext; a failure stops the script.
#   tools/templates/pdf_docs.sh [BUILD_DIR]
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
svg2pdf="$build/tools/svg2pdf/svg2pdf"
[ -x "$svg2pdf" ] || { echo "no $svg2pdf: build the svg2pdf target first" >&2; exit 1; }
review=$(mktemp -d)
trap 'rm -rf "$review"' EXIT
/usr/bin/python3 "$root/tools/templates/make_templates.py" --review "$review" >/dev/null
mkdir -p "$root/docs/templates"
for svg in "$root"/resources/templates/Qv*.svg "$review"/*.svg; do
    name=$(basename "$svg" .svg)
    pdf="$root/docs/templates/$name.pdf"
    QT_QPA_PLATFORM=offscreen "$svg2pdf" "$svg" "$pdf" 2>"$review/err" ||
        { cat "$review/err" >&2; exit 1; }
    if grep -v XDG_RUNTIME_DIR "$review/err" | grep -q .; then
        echo "$name:" >&2; cat "$review/err" >&2; exit 1
    fi
    qpdf --check "$pdf" | grep -q "No syntax or stream encoding errors" ||
        { echo "$name: qpdf --check fails" >&2; exit 1; }
    words=$(pdftotext "$pdf" - | wc -w)
    [ "$words" -gt 3 ] || { echo "$name: no text in the PDF" >&2; exit 1; }
    echo "$name.pdf: $(pdfinfo "$pdf" | sed -n 's/^Page size: *//p'), $words words"
done
