#!/usr/bin/env bash
# Runs the table-engine benchmark, which times the sqlite3 tool in the same run.
set -euo pipefail
"$1/bench/db/bench_db"
