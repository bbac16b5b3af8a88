#!/usr/bin/env bash
# Long runs of the fuzz loops outside CI, in a sanitizer build (ZV_SANITIZE=ON):
#   scripts/fuzz_long.sh BUILD_DIR OUT_DIR SECONDS [JOBS] [TARGET...]
# Each loop runs for SECONDS in chunks of inputs, each chunk with its own seed, the chunk
# growing until one takes about a minute; at most JOBS loops (default 3) run at once, under
# nice. Every loop works in OUT_DIR/NAME/ (where the watchdogs write the input that hung);
# a chunk that fails keeps its log there and ends that loop. The last lines give per loop the
# seconds run, inputs run and the result.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -lt 3 ]; then
    echo "usage: $0 BUILD_DIR OUT_DIR SECONDS [JOBS] [TARGET...]" >&2
    exit 2
fi
build="$(cd "$1" && pwd)"
mkdir -p "$2"
out="$(cd "$2" && pwd)"
seconds=$3
jobs=${4:-3}
shift $(($# > 3 ? 4 : 3))

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen ZV_SOURCE_DIR="$root" ZV_BINARY_DIR="$build"

cases=()
for f in "$root"/tests/spreadsheet/formula/oracle/cases/*.tsv; do cases+=("$f"); done
# The conformance sets: $ZV_SHARED_DIR, else ../shared beside the tree, else ../../shared (as
# CMakeLists.txt finds them).
shared="${ZV_SHARED_DIR:-$root/../shared}"
[ -n "${ZV_SHARED_DIR:-}" ] || [ -d "$shared" ] || [ ! -d "$root/../../shared" ] || shared="$root/../../shared"
xlsx="$shared/conformance/xlsx-read/files"
[ -d "$xlsx" ] || xlsx=/nonexistent

# Each loop's arguments; @N@ the inputs of a chunk, @S@ its seed.
declare -A args=(
    [fuzz_xml]="@N@ @S@" [fuzz_vrkxml]="@N@ @S@" [fuzz_opc]="@N@ @S@"
    [fuzz_keeper]="@N@ @S@" [fuzz_rtf]="@N@ @S@" [fuzz_schema]="@N@ @S@"
    [fuzz_dml]="@N@ @S@" [fuzz_drawing]="@N@ @S@" [fuzz_chart]="@N@ @S@"
    [fuzz_pivot]="@N@ @S@" [fuzz_pivot_table]="@N@ @S@"
    [fuzz_xlsformula]="@N@ @S@ 0 10 $root/tests/spreadsheet/formula/fuzz/regressions.txt"
    [fuzz_xlsevaluate]="@N@ @S@ 0 10 $root/tests/spreadsheet/formula/fuzz/evaluate_regressions.txt ${cases[*]}"
    [fuzz_xlsxread]="@N@ @S@ 0 $xlsx 25"
    [fuzz_zorvdoc]="@N@ @S@" [fuzz_formula]="@N@ @S@ 0 60"
    [fuzz_readsvg]="@N@ @S@" [fuzz_readsvgmini]="@N@ @S@" [fuzz_css]="@N@ @S@"
    [fuzz_palette]="@N@ @S@" [fuzz_fontblock]="$root/resources/fonts/arial-huge.qvbf @N@ @S@"
    [fuzz_gfx_rawbmp]="@N@ @S@" [fuzz_gfx_pathdata]="@N@ @S@" [fuzz_pdf]="@N@ @S@"
)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    mapfile -t targets < <(printf '%s\n' "${!args[@]}" | sort)
fi

# run NAME: the chunks of one loop; writes OUT_DIR/NAME/result.
run() {
    local name=$1 dir="$out/$1" n=20 seed=1 done=0 status=ok
    mkdir -p "$dir"
    local exe
    exe="$(find "$build" -type f -name "$name" -perm -u+x | head -1)"
    if [ -z "$exe" ]; then
        echo "$name - 0 not built" >"$dir/result"
        return
    fi
    local start=$SECONDS
    while [ $((SECONDS - start)) -lt "$seconds" ]; do
        local left=$((seconds - (SECONDS - start)))
        local a="${args[$name]//@N@/$n}"
        a="${a//@S@/$seed}"
        local t0=$SECONDS rc=0
        # shellcheck disable=SC2086
        (cd "$dir" && timeout $((left + 600)) nice -n 10 "$exe" $a) >"$dir/chunk.log" 2>&1 || rc=$?
        local took=$((SECONDS - t0))
        if [ "$rc" != 0 ]; then
            cp "$dir/chunk.log" "$dir/failed-seed$seed-n$n.log"
            status="FAILED (exit $rc, seed $seed, $n inputs; log failed-seed$seed-n$n.log)"
            break
        fi
        done=$((done + n))
        seed=$((seed + 1))
        # The next chunk: about a minute, and no longer than the time left.
        left=$((seconds - (SECONDS - start)))
        local rate=$((took > 0 ? n / took : n))
        [ "$rate" -lt 1 ] && rate=1
        if [ "$took" -lt 60 ]; then n=$((took < 15 ? n * 4 : n * 2)); fi
        [ $((rate * left)) -lt "$n" ] && n=$((rate * left))
        [ "$n" -lt 1 ] && n=1
    done
    echo "$name $((SECONDS - start)) $done $status" >"$dir/result"
}

active=0
for t in "${targets[@]}"; do
    if [ -z "${args[$t]+x}" ]; then
        echo "unknown loop: $t" >&2
        continue
    fi
    run "$t" &
    active=$((active + 1))
    if [ "$active" -ge "$jobs" ]; then
        wait -n
        active=$((active - 1))
    fi
done
wait
echo "loop seconds inputs result"
for t in "${targets[@]}"; do cat "$out/$t/result" 2>/dev/null; done
