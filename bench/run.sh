#!/usr/bin/env bash
# Builds the benchmarks into build-bench/ (Release) and runs each one given, or all, then prints
# one table of every row the benchmarks reported ("summary:" lines: what was timed, ours / peer
# and whether both sides' results were checked equal), and the benchmarks that failed or gave no
# row. ZV_JOBS sets the compile jobs (default: every core); run it on fixed cores for steadier
# figures, e.g. `taskset -c 0,1 bench/run.sh`.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_BENCH=ON >/dev/null
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    mapfile -t names < <(find bench -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)
    cmake --build build-bench -j "${ZV_JOBS:-$(nproc)}"
else # only what the named benchmarks need (and the tools their scripts run)
    targets=()
    for n in "${names[@]}"; do targets+=("bench_$n"); done
    [[ " ${names[*]} " == *" pdf "* ]] && targets+=(svg2pdf svgrender)
    [[ " ${names[*]} " == *" fir "* ]] && targets+=(zv_firdesign)
    cmake --build build-bench -j "${ZV_JOBS:-$(nproc)}" --target "${targets[@]}"
fi
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
failed=()
silent=()
for n in "${names[@]}"; do
    if [ -x "bench/$n/run.sh" ]; then
        cmd=("bench/$n/run.sh" "$root/build-bench")
    elif [ -x "build-bench/bench/$n/bench_$n" ]; then
        cmd=("build-bench/bench/$n/bench_$n")
    else
        continue
    fi
    echo "==> bench $n"
    rc=0
    "${cmd[@]}" 2>&1 | tee "$log.$n" || rc=$?
    grep -q '^summary: ' "$log.$n" || silent+=("$n")
    grep '^summary: ' "$log.$n" >> "$log" || true
    rm -f "$log.$n"
    [ "$rc" -eq 0 ] || failed+=("$n (exit $rc)")
done
echo
echo "==> every row: ours / peer (below 1: ours is faster); checked: both sides' results compared"
printf '%-12s %-70s %-5s %8s  %s\n' bench row measure ratio checked
sed -E 's/^summary: ([^ ]+) (.*): ours\/peer ([a-z]+) ([0-9.]+)  checked: (.*)$/\1\t\2\t\3\t\4\t\5/' "$log" |
    while IFS=$'\t' read -r bench row measure ratio checked; do
        printf '%-12s %-70s %-5s %8s  checked: %s\n' "$bench" "$row" "$measure" "$ratio" "$checked"
    done
[ ${#silent[@]} -eq 0 ] || echo "no row reported: ${silent[*]}"
[ ${#failed[@]} -eq 0 ] || { echo "failed: ${failed[*]}"; exit 1; }
