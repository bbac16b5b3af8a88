#!/usr/bin/env bash
# Runs bench_chartpart (series, points a series; default 20 x 20,000) against openpyxl and the
# bare reader; the corpus's chart parts too when ../shared holds the corpus.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$1/bench/chartpart/bench_chartpart" "${2:-20}" "${3:-20000}" "$here" \
    "$here/../../../shared/conformance/xlsx-read/files"
