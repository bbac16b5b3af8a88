#!/usr/bin/env bash
# Runs bench_numfmt: it fails first when a text differs from its peer's, then prints each side's
# wall time, CPU time, page faults and ns per value with the ratios ours / peer (< 1 is faster).
set -euo pipefail
"$1/bench/numfmt/bench_numfmt"
