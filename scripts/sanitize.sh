#!/usr/bin/env bash
# The second compiler and the sanitizers: builds the project with Clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ (-O1, no debug info: the build stays short) and
# runs the tests there (the conformance sets run in the normal build only).
#   scripts/sanitize.sh [--until EPOCH_SECONDS] [CTEST ARGS...]
# The tests come in four groups, each built and run in turn: the unit tests and fuzz loops of
# platform/, of spreadsheet/, of graphics/, and everything else (the program, the tools and the
# judges that drive them). The group to start with rotates, so that successive time-boxed runs
# cover every group: a note in build-asan/ names the group the last run did not reach (or the
# one after its first), and without the note the commit's hash picks it.
# With --until a group starts only while time is left before that moment, and a build or a test
# run that would go past it is stopped; the first library group always runs, so the stage never
# ends without a sanitizer run. The last line says "passed" when every group ran, "partial"
# naming the groups that ran and those that did not (or were cut short) otherwise; a group left
# out is never reported as passed. A sanitizer finding or a failing test fails the stage.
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

# Group label, then the pattern of its targets and ctest entries (extended regular expressions);
# the last group, "rest", is what the others leave: all targets, every other entry.
groups=(
    "platform/" '^(test_(rtl|xml|zip|db|mail)|fuzz_xml)(_|$)'
    "spreadsheet/" '^(test_(ss|schema)_|fuzz_(vrkxml|opc|keeper|xlsxread|xlsformula|xlsevaluate|rtf|schema|dml|chart|drawing|pivot|pivot_table)$)'
    "graphics/" '^(test_gfx_|test_gui$|fuzz_(gfx_|formula$|css$|readsvg|palette$|fontblock$|pdf$))'
    "the program, the tools and their judges" rest
)
count=$((${#groups[@]} / 2))
# What no group runs here: the conformance sets.
never='conformance'
libraries=""
for ((g = 0; g < count - 1; g++)); do libraries="${libraries:+$libraries|}${groups[2 * g + 1]}"; done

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

left() { echo $((until - $(date +%s))); }

# build LABEL BOUNDED TARGETS...: builds with Clang and the sanitizers (all targets when none are
# named); BOUNDED=1 stops the build at the --until moment (status 2).
build() {
    local label=$1 bounded=$2
    shift 2
    local limit=() target=()
    if [ -n "$until" ] && [ "$bounded" = 1 ]; then limit=(timeout "$(left)"); fi
    if [ $# -gt 0 ]; then target=(--target "$@"); fi
    local start=$SECONDS status=0
    echo "==> Building $label with Clang, AddressSanitizer and UBSan ($jobs jobs)"
    "${limit[@]}" cmake --build build-asan -j "$jobs" "${target[@]}" >>build-asan/build.log 2>&1 ||
        status=$?
    if [ "$status" = 124 ]; then
        echo "==> The build of $label did not finish in the time left: not run"
        return 2
    fi
    if [ "$status" != 0 ]; then
        grep -v '^\[' build-asan/build.log | tail -60
        echo "Sanitizer build failed"
        exit 1
    fi
    echo "==> Built $label in $((SECONDS - start)) s"
}

# run LABEL BOUNDED CTEST ARGS...: runs the entries under the sanitizers; BOUNDED=1 stops them at
# the --until moment. Status 0 when every entry ran, 2 when the stop cut the run short (ctest
# then ends the entries still running as "Timeout" and starts no more: those are not failures,
# and the group is not reported as passed); a failing entry ends the stage.
run() {
    local label=$1 bounded=$2
    shift 2
    local start=$SECONDS stop=() status=0
    if [ -n "$until" ] && [ "$bounded" = 1 ]; then stop=(--stop-time "$(date -d "@$until" +%T)"); fi
    echo "==> Running $label under AddressSanitizer and UBSan"
    (cd build-asan && ctest --output-on-failure -j "$jobs" "${stop[@]}" "$@") | tee build-asan/run.log ||
        status=$?
    echo "==> Ran $label in $((SECONDS - start)) s"
    if grep -q '^The stop time has been passed' build-asan/run.log; then
        # Failures other than the entries the stop ended are failures all the same.
        if sed -n '/^The following tests FAILED:/,$p' build-asan/run.log | grep -E '^\s+[0-9]+ - ' |
            grep -vq '(Timeout)$'; then
            echo "Sanitizer tests failed"
            exit 1
        fi
        local total finished
        total=$(grep -oE '^ *[0-9]+/[0-9]+ Test ' build-asan/run.log | head -1 | sed -E 's|.*/([0-9]+) .*|\1|')
        finished=$(grep -E '^ *[0-9]+/[0-9]+ Test ' build-asan/run.log | grep -vc '\*\*\*Timeout' || true)
        cut+=("$label (${finished:-0} of ${total:-?} entries finished)")
        return 2
    fi
    if [ "$status" != 0 ]; then
        echo "Sanitizer tests failed"
        exit 1
    fi
}

# The group to start with: the note's, else one picked by the commit.
note=build-asan/sanitize-next
first=0
if [ -f "$note" ] && [[ "$(cat "$note")" =~ ^[0-9]+$ ]] && [ "$(cat "$note")" -lt "$count" ]; then
    first=$(cat "$note")
    echo "==> Starting with ${groups[2 * first]} (named by $note)"
elif hash=$(git -C "$root" rev-parse --short=7 HEAD 2>/dev/null); then
    first=$((16#$hash % count))
    echo "==> Starting with ${groups[2 * first]} (picked by the commit $hash)"
else
    echo "==> Starting with ${groups[0]}"
fi

: >build-asan/build.log
ran=() left_out=() cut=() next=""
for ((k = 0; k < count; k++)); do
    g=$(((first + k) % count))
    label=${groups[2 * g]}
    pattern=${groups[2 * g + 1]}
    # The first library group runs whatever the clock says; the others while time is left.
    bounded=0
    if [ -n "$until" ] && { [ "${#ran[@]}" -gt 0 ] || [ "$pattern" = rest ]; }; then bounded=1; fi
    if [ "$bounded" = 1 ] && [ "$(left)" -le 60 ]; then
        left_out+=("$label")
        next=${next:-$g}
        continue
    fi
    if [ "$pattern" = rest ]; then
        targets=()
        filter=(-E "$libraries|$never")
    else
        mapfile -t targets < <(ninja -C build-asan -t targets all |
            sed -n 's/^\([A-Za-z0-9_]*\): phony$/\1/p' | grep -v '_autogen' | grep -E "$pattern" |
            grep -Ev "$never" || true)
        filter=(-R "$pattern" -E "$never")
    fi
    status=0
    build "$label" "$bounded" "${targets[@]}" || status=$?
    if [ "$status" = 0 ]; then run "$label" "$bounded" "${filter[@]}" "$@" || status=$?; fi
    if [ "$status" = 0 ]; then
        ran+=("$label")
        continue
    fi
    next=${next:-$g}
    # A run cut short is named as such (in cut); a build that did not finish is left out.
    [ "$status" = 2 ] && [[ "${cut[*]}" == *"$label ("* ]] || left_out+=("$label")
done
# The next run starts with the first group this one did not finish, else with the one after
# this run's first.
echo "${next:-$(((first + 1) % count))}" >"$note"

warnings=$(grep -c 'warning:' build-asan/build.log || true)
grep -A3 'warning:' build-asan/build.log | head -80 || true
echo "==> Clang build: $warnings warnings"
list() { local IFS=';'; echo "$*" | sed 's/;/; /g'; }
if [ "${#ran[@]}" = "$count" ]; then
    echo "==> Sanitizer stage: passed. Every group ran: $(list "${ran[@]}") (every test but the conformance sets)"
else
    line="==> Sanitizer stage: partial, out of time. Ran: $([ "${#ran[@]}" -gt 0 ] && list "${ran[@]}" || echo nothing)."
    [ "${#cut[@]}" = 0 ] || line="$line Cut short: $(list "${cut[@]}")."
    [ "${#left_out[@]}" = 0 ] || line="$line Not run: $(list "${left_out[@]}")."
    echo "$line"
fi
