#!/usr/bin/env bash
# Start-up to a settled main window: the program against the minimal Qt windows, empty and with a
# label and a line edit (startup.py);
# with CALLGRIND=1 also the instructions of a first start by cost centre (callgrind.py).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
/usr/bin/python3 "$here/startup.py" "$1/app/zorvand" "$1/bench/startup/bench_startup" \
    "$1/bench/startup/bench_startup_form" ${RUNS:-7}
if [ "${CALLGRIND:-0}" = 1 ]; then
    /usr/bin/python3 "$here/callgrind.py" "$1/app/zorvand" "$1/bench/startup/bench_startup" first
fi
