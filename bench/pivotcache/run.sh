#!/usr/bin/env bash
# Runs bench_pivotcache with the folder of its peers' scripts.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$1/bench/pivotcache/bench_pivotcache" 200000 1000000 "$here"
# Reads a cache records part of 200,000 records x 10 fields from a package and writes it back
# beside openpyxl and the bare streaming reader, the parts written compared with the part read;
# builds a cache over 1,000,000 rows x 10 columns of the cell store beside pandas factorize and a
# LibreOffice data pilot, every field's items compared. Every side warm, medians of five.
