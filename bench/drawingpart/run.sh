#!/usr/bin/env bash
# Runs bench_drawingpart (anchors; default 20,000) against openpyxl and the bare reader.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$1/bench/drawingpart/bench_drawingpart" "${2:-20000}" "$here"
