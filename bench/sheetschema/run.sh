#!/usr/bin/env bash
# Installs SheetJS into this folder when missing, then runs bench_sheetschema.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [ ! -d "$here/node_modules/xlsx" ] && command -v npm >/dev/null; then
    (cd "$here" && npm install --no-audit --no-fund --silent) || echo "SheetJS not installed"
fi
"$1/bench/sheetschema/bench_sheetschema" 1000000 "$here"
