#!/usr/bin/env bash
# Builds the benchmarks into build-bench/ (Release) and runs each one given, or all.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)"
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    mapfile -t names < <(find bench -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)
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
