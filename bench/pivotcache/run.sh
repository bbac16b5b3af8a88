#!/usr/bin/env bash
# Runs bench_pivotcache with the folder of its peers' scripts.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$1/bench/pivotcache/bench_pivotcache" 200000 1000000 "$here"
