#!/usr/bin/env bash
# Programs that read zip archives load libzip when the first one opens: none of them has it
# among the libraries loaded at start (ldd follows the libraries' own needs too).
# libzip_not_linked.sh BINARY...
set -u
fail=0
for binary in "$@"; do
    if ! deps=$(ldd "$binary"); then
        echo "FAIL: ldd cannot read $binary"; fail=1
    elif grep libzip <<<"$deps"; then
        echo "FAIL: $(basename "$binary") loads the library above at start"; fail=1
    fi
done
[ "$#" -ge 1 ] || { echo "FAIL: no binary given"; fail=1; }
exit $fail
