#!/usr/bin/env bash
# Runs bench_drawings on the corpus (runs, pictures, charts; default 3, 1,000, 100) against
# openpyxl.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$1/bench/drawings/bench_drawings" "$here/../../../shared/conformance/xlsx-read" "${2:-3}" \
    "${3:-1000}" "${4:-100}" "$here"
