#!/usr/bin/env bash
# The second compiler and the sanitizers: builds the project with Clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ (-O1, no debug info: the build stays short) and
# runs the unit tests and fuzz loops there (the conformance sets run in the normal build only).
# test.sh calls it after the normal build and tests; ZV_SKIP_SANITIZE=1 skips it on a
# developer's machine (CI always runs it unless the time budget in test.sh says otherwise).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

if [ "${ZV_SKIP_SANITIZE:-0}" = "1" ] && [ "${CI:-}" != "true" ]; then
    echo "==> Sanitizer build skipped (ZV_SKIP_SANITIZE=1)"
    exit 0
fi

jobs="${ZV_JOBS:-$(nproc)}"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$root"
fi

start=$SECONDS
echo "==> Configuring the Clang sanitizer build in build-asan/"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Sanitize \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_SANITIZE="-O1 -g0" -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g0" \
    -DZV_SANITIZE=ON "${launcher[@]}" >/dev/null
echo "==> Building with Clang, AddressSanitizer and UBSan ($jobs jobs)"
if ! cmake --build build-asan -j "$jobs" >build-asan/build.log 2>&1; then
    grep -v '^\[' build-asan/build.log | tail -60
    echo "Sanitizer build failed"
    exit 1
fi
warnings=$(grep -c 'warning:' build-asan/build.log || true)
grep -A3 'warning:' build-asan/build.log | head -80 || true
echo "==> Clang build: $warnings warnings, $((SECONDS - start)) s"

start=$SECONDS
echo "==> Running the tests under AddressSanitizer and UBSan"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
# The conformance sets judge output fidelity, which the normal build already checks; here they
# would only repeat minutes of rendering under the sanitizers' slowdown.
(cd build-asan && ctest --output-on-failure -j "$jobs" -E conformance "$@")
echo "==> Sanitizer tests: $((SECONDS - start)) s"
