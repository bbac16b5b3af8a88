#!/usr/bin/env bash
# Installs what is missing, builds, runs every test; then the Clang build with AddressSanitizer
# and UBSan runs the tests again (scripts/sanitize.sh; ZV_SKIP_SANITIZE=1 skips it locally).
# Prints the time of each stage.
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

start=$SECONDS
"$root/scripts/sanitize.sh" "$@"
stage "sanitizer build and tests" $((SECONDS - start))
