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
echo "==> Main build tests passed"

# The second compiler and the sanitizers: Clang with AddressSanitizer and UBSan builds the project
# into build-asan/ and runs the tests there (scripts/sanitize.sh; ZV_SKIP_SANITIZE=1 skips it on
# a developer's machine). A sanitizer finding fails the run.
# CI allows ZV_CI_LIMIT seconds (60 minutes on two cores) for the whole run. The stage gets what
# the first two left: it builds and runs its four groups in turn (the unit tests and fuzz loops
# of platform/, spreadsheet/ and graphics/, and the rest), starting where the last run stopped,
# until that time is up, and always runs a library group. Its verdict, the run's last line, says
# "passed" when every group ran, else "partial" with the groups that ran and those that did not.
limit="${ZV_CI_LIMIT:-3600}"
until=$(($(date +%s) - SECONDS + limit - 60))
echo "==> Sanitizer stage: $((until - $(date +%s))) s left of the $limit s limit"
start=$SECONDS
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! "$root/scripts/sanitize.sh" --until "$until" "$@" | tee "$log"; then
    stage "sanitizer build and tests" $((SECONDS - start))
    echo "==> Sanitizer stage FAILED"
    exit 1
fi
stage "sanitizer build and tests" $((SECONDS - start))
tail -n 1 "$log"
