#!/usr/bin/env bash
# Runs bench_pivotparts with the folder of its peer's script.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$1/bench/pivotparts/bench_pivotparts" 100000 "$here"
