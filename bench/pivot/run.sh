#!/usr/bin/env bash
# Runs bench_pivot with the folder of its peer's script: bench/pivot/run.sh BUILD_DIR [ROWS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$1/bench/pivot/bench_pivot" "${2:-1000000}" "$here"
