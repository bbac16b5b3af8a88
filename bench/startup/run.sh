#!/usr/bin/env bash
# Start-up to a settled main window: the program against the minimal Qt window (startup.py).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
/usr/bin/python3 "$here/startup.py" "$1/app/zorvand" "$1/bench/startup/bench_startup" ${RUNS:-7}
