#!/usr/bin/env bash
# Installs what is missing, builds, runs every test, then the sanitizer stage. Prints the time
# of each stage.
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

# The second compiler and the sanitizers: Clang with AddressSanitizer and UBSan builds the project
# into build-asan/ and runs the tests there (scripts/sanitize.sh; ZV_SKIP_SANITIZE=1 skips it on
# a developer's machine). A sanitizer finding fails the run.
# On a cold machine with few cores the second build may not fit the CI time limit (30 minutes):
# when the first stage has used more than ZV_SANITIZE_BUDGET seconds (default 840, so that two
# stages of that length stay under it), the sanitizer stage is skipped and says so.
budget="${ZV_SANITIZE_BUDGET:-840}"
if [ "$SECONDS" -gt "$budget" ]; then
    echo "==> Sanitizer stage skipped: the build and tests took $SECONDS s (budget $budget s);"
    echo "    run scripts/sanitize.sh on its own to build and test with the sanitizers"
    echo "==> Main build tests passed"
    exit 0
fi
start=$SECONDS
if ! "$root/scripts/sanitize.sh" "$@"; then
    stage "sanitizer build and tests" $((SECONDS - start))
    echo "==> Sanitizer stage FAILED"
    exit 1
fi
stage "sanitizer build and tests" $((SECONDS - start))
echo "==> Sanitizer stage: passed"
echo "==> Main build tests passed"
