#!/usr/bin/env bash
# The second compiler and the sanitizers: builds the project with Clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ (-O1, no debug info: the build stays short) and
# runs the tests there (the conformance sets run in the normal build only).
#   scripts/sanitize.sh [--until EPOCH_SECONDS] [CTEST ARGS...]
# The tests come in groups, each built and run in turn: the unit tests and fuzz loops of
# platform/, of spreadsheet/, of graphics/, then everything else (the program, the tools and
# the judges that drive them). With --until a group starts only while time is left before that
# moment, and a build that would run past it is stopped; the first group always runs, so the
# stage never ends without a sanitizer run. The last line names the groups that ran.
# ZV_SKIP_SANITIZE=1 skips the stage on a developer's machine (never under CI).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

if [ "${ZV_SKIP_SANITIZE:-0}" = "1" ] && [ "${CI:-}" != "true" ]; then
    echo "==> Sanitizer build skipped (ZV_SKIP_SANITIZE=1)"
    exit 0
fi

until=""
if [ "${1:-}" = "--until" ]; then
    until="$2"
    shift 2
fi

# Group name, then the pattern of its targets and ctest entries (extended regular expressions).
groups=(
    "platform" '^(test_(rtl|xml|zip|db|mail)|fuzz_xml)(_|$)'
    "spreadsheet" '^(test_(ss|schema)_|fuzz_(vrkxml|opc|keeper|xlsxread|xlsformula|xlsevaluate|rtf|schema|dml|chart|drawing|pivot|pivot_table)$)'
    "graphics" '^(test_gfx_|test_gui$|fuzz_(gfx_|formula$|css$|readsvg|palette$|fontblock$|pdf$))'
)
# What no group runs here: the conformance sets.
never='conformance'

jobs="${ZV_JOBS:-$(nproc)}"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$root"
fi

echo "==> Configuring the Clang sanitizer build in build-asan/"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Sanitize \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_SANITIZE="-O1 -g0" -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g0" \
    -DZV_SANITIZE=ON "${launcher[@]}" >/dev/null

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen

ran=()
left() { echo $((until - $(date +%s))); }

# build NAME BOUNDED TARGETS...: builds with Clang and the sanitizers (all targets when none are
# named); BOUNDED=1 stops the build at the --until moment (status 2).
build() {
    local name=$1 bounded=$2
    shift 2
    local limit=() target=()
    if [ -n "$until" ] && [ "$bounded" = 1 ]; then limit=(timeout "$(left)"); fi
    if [ $# -gt 0 ]; then target=(--target "$@"); fi
    local start=$SECONDS status=0
    echo "==> Building $name with Clang, AddressSanitizer and UBSan ($jobs jobs)"
    "${limit[@]}" cmake --build build-asan -j "$jobs" "${target[@]}" >>build-asan/build.log 2>&1 ||
        status=$?
    if [ "$status" = 124 ]; then
        echo "==> The build of $name did not finish in the time left: not run"
        return 2
    fi
    if [ "$status" != 0 ]; then
        grep -v '^\[' build-asan/build.log | tail -60
        echo "Sanitizer build failed"
        exit 1
    fi
    echo "==> Built $name in $((SECONDS - start)) s"
}

# run NAME BOUNDED CTEST ARGS...: runs the entries under the sanitizers; BOUNDED=1 stops them at
# the --until moment.
run() {
    local name=$1 bounded=$2
    shift 2
    local start=$SECONDS stop=()
    if [ -n "$until" ] && [ "$bounded" = 1 ]; then stop=(--stop-time "$(date -d "@$until" +%T)"); fi
    echo "==> Running $name under AddressSanitizer and UBSan"
    (cd build-asan && ctest --output-on-failure -j "$jobs" "${stop[@]}" "$@")
    echo "==> Ran $name in $((SECONDS - start)) s"
    ran+=("$name")
}

: >build-asan/build.log
finished=1
all=""
for ((i = 0; i < ${#groups[@]}; i += 2)); do
    name="the unit tests and fuzz loops of ${groups[i]}/"
    pattern=${groups[i + 1]}
    all="${all:+$all|}$pattern"
    # The first group runs whatever the clock says; the others while time is left.
    bounded=0
    if [ "${#ran[@]}" -gt 0 ] && [ -n "$until" ]; then
        bounded=1
        if [ "$(left)" -le 60 ]; then
            finished=0
            break
        fi
    fi
    mapfile -t targets < <(ninja -C build-asan -t targets all |
        sed -n 's/^\([A-Za-z0-9_]*\): phony$/\1/p' | grep -v '_autogen' | grep -E "$pattern" |
        grep -Ev "$never" || true)
    if ! build "$name" "$bounded" "${targets[@]}"; then
        finished=0
        break
    fi
    run "$name" "$bounded" -R "$pattern" -E "$never" "$@"
done
if [ "$finished" = 1 ] && { [ -z "$until" ] || [ "$(left)" -gt 60 ]; }; then
    name="the program, the tools and their judges"
    if build "$name" 1; then
        run "$name" 1 -E "$all|$never" "$@"
    else
        finished=0
    fi
else
    finished=0
fi
warnings=$(grep -c 'warning:' build-asan/build.log || true)
grep -A3 'warning:' build-asan/build.log | head -80 || true
echo "==> Clang build: $warnings warnings"
if [ "$finished" = 1 ]; then
    echo "==> Ran under the sanitizers: every test but the conformance sets"
else
    printf '==> Ran under the sanitizers, as time allowed: %s\n' "$(IFS=';'; echo "${ran[*]}")"
fi
