#!/usr/bin/env bash
# Runs bench_sst: time per string and heap bytes against a map with an id-to-text table; fails
# when the sides hand out different ids or read different texts back.
set -euo pipefail
"$1/bench/sst/bench_sst"
