#!/bin/sh
# Regenerates the templates and paints the review images in docs/templates/ with the build's
# svgrender: each template as it is carried, each waybill copy, each label filled in.
#   tools/templates/render_docs.sh [BUILD_DIR]
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
review=$(mktemp -d)
trap 'rm -rf "$review"' EXIT
/usr/bin/python3 "$root/tools/templates/make_templates.py" --review "$review" >/dev/null
mkdir -p "$root/docs/templates"
for svg in "$root"/resources/templates/Qv*.svg "$review"/*.svg; do
    name=$(basename "$svg" .svg)
    QT_QPA_PLATFORM=offscreen "$build/tools/svgrender/svgrender" "$svg" \
        "$root/docs/templates/$name.png" 2>/dev/null
done
