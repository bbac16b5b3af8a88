#!/usr/bin/env bash
# The PDF writer against libharu, then file sizes against rsvg-convert over the rendering
# conformance set (every drawing; ZV_BENCH_EVERY=N for a sample), then 200 blurred objects to PDF
# and PNG, time and memory against rsvg-convert.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$1/bench/pdf/bench_pdf"
/usr/bin/python3 "$here/size.py" "$1"
/usr/bin/python3 "$here/blur.py" "$1"
