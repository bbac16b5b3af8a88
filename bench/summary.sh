# Sourced by the benchmarks' run.sh: bench_summary BENCH ITEM OURS PEER CHECKED [MEASURE] prints
# the line bench/run.sh gathers into its table, "summary: BENCH ITEM: ours/peer MEASURE RATIO
# checked: CHECKED" (CHECKED "equal" when the results were compared and agree).
bench_summary() {
    awk -v b="$1" -v n="$2" -v o="$3" -v p="$4" -v c="$5" -v m="${6:-wall}" 'BEGIN {
        printf "summary: %s %s: ours/peer %s %.3f  checked: %s\n", b, n, m, o / p, c }'
}
