#!/usr/bin/env bash
# Installs what is missing, builds, runs every test. Prints the time of each stage.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
stage() { echo "==> Stage '$1': $2 s"; }

start=$SECONDS
"$root/scripts/setup.sh"
stage "set-up and build" $((SECONDS - start))

start=$SECONDS
echo "==> Running the tests"
cd "$root/build"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j "${ZV_JOBS:-$(nproc)}" "$@"
stage "tests" $((SECONDS - start))
