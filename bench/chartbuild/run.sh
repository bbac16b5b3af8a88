#!/usr/bin/env bash
# Runs bench_chartbuild (charts, rows; default 1,000 x 1,000) against openpyxl and xlsxwriter.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$1/bench/chartbuild/bench_chartbuild" "${2:-1000}" "${3:-1000}" "$here"
