#!/usr/bin/env bash
# Runs bench_xlinkschema (cells cached in the link, default 500,000) against openpyxl.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$1/bench/xlinkschema/bench_xlinkschema" "${2:-500000}" "$here"
