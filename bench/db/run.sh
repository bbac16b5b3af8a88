#!/usr/bin/env bash
# Runs the table-engine benchmark, which times the SQLite C API in the same run.
set -euo pipefail
"$1/bench/db/bench_db"
