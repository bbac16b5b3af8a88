#!/usr/bin/env bash
# Runs the formula benchmark: per expression, our engine (seam) and evaluator on raw byte code
# (raw) against muparser, with the ratios ours / peer (< 1 is faster); fails when the sums of
# the results differ.
set -euo pipefail
"$1/bench/formula/bench_formula"
