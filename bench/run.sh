#!/usr/bin/env bash
# Builds the benchmarks into build-bench/ (Release) and runs each one given, or all.
# ZV_JOBS sets the compile jobs (default: every core).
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
    [[ " ${names[*]} " == *" pdf "* ]] && targets+=(svg2pdf)
    [[ " ${names[*]} " == *" fir "* ]] && targets+=(zv_firdesign)
    cmake --build build-bench -j "${ZV_JOBS:-$(nproc)}" --target "${targets[@]}"
fi
for n in "${names[@]}"; do
    if [ -x "bench/$n/run.sh" ]; then
        echo "==> bench $n"
        "bench/$n/run.sh" "$root/build-bench"
    elif [ -x "build-bench/bench/$n/bench_$n" ]; then
        echo "==> bench $n"
        "build-bench/bench/$n/bench_$n"
    fi
done
