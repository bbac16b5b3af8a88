#!/usr/bin/env bash
# Runs bench_cells: each step's wall time, CPU time and page faults for the cell store and its
# two peers, with the ratios; fails when the stores read back different sums.
set -euo pipefail
"$1/bench/cells/bench_cells"
