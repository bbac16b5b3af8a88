#!/usr/bin/env bash
# Makes the receivers workbook (make_book.py, openpyxl) and runs the import benchmark, which
# times the openpyxl + sqlite3 peer (peer_import.py) in the same run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/make_book.py" "$work/receivers.xlsx" "${ROWS:-20000}"
"$1/bench/receiversimport/bench_receiversimport" "$work/receivers.xlsx" "$here/peer_import.py"
