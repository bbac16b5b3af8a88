#!/bin/bash
# rewrite_hashes.sh SVGDUMP [SOURCE_DIR]: rewrites every SVG of the shared conformance sets, the
# templates and the test fixtures with "svgdump --rewrite" and prints the SHA-1 of each output
# with its file name. Run it with the svgdump of two builds and diff the lists to check that a
# change to the drawing writer leaves its output byte for byte as it was.
set -u
svgdump=$1
root=${2:-$(cd "$(dirname "$0")/../.." && pwd)}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The conformance sets: $ZV_SHARED_DIR, else ../shared beside the tree, else ../../shared (as
# CMakeLists.txt finds them).
shared="${ZV_SHARED_DIR:-$root/../shared}"
[ -n "${ZV_SHARED_DIR:-}" ] || [ -d "$shared" ] || [ ! -d "$root/../../shared" ] || shared="$root/../../shared"
sets=("$shared/conformance/svg-render" "$shared/conformance/svg-roundtrip")
for d in "${sets[@]}"; do
    [ -d "$d" ] || echo "rewrite_hashes.sh: $d is missing; its drawings are left out" >&2
done
{
    find "${sets[@]}" -name '*.svg' 2>/dev/null
    find "$root/resources" "$root/tests/fixtures" -name '*.svg'
} | sort | while read -r f; do
    # A drawing read with errors is still written: its output is compared as well.
    timeout 20 "$svgdump" --rewrite "$f" "$out/o.svg" >/dev/null 2>&1
    if [ -e "$out/o.svg" ]; then
        echo "$(sha1sum <"$out/o.svg" | cut -c1-40) ${f#$root/}"
    else
        echo "no-output ${f#$root/}"
    fi
    rm -f "$out/o.svg"
done
