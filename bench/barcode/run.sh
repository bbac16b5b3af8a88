#!/usr/bin/env bash
# Runs the barcode benchmark: per task our times against libzint's in the same run, with the
# ratios ours / zint (< 1: faster); fails when the modules or bar counts differ.
set -euo pipefail
"$1/bench/barcode/bench_barcode"
