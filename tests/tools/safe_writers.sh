#!/bin/bash
# A tool's output file is written whole or not at all: a FIFO, a device and a folder are refused
# without blocking, a failing write (a file-size limit standing in for a full disk) fails the run
# and leaves the old file and no temporary file, and "-" writes the same bytes to standard output
# (a full standard output fails the run). Files a user named like temporary files stay.
# safe_writers.sh TOOL ARGS...: the output path is appended after ARGS
# (safe_writers.sh pivotcache part.xml -o; safe_writers.sh svgrender in.svg).
set -u
tool=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() { # description, expected exit (0 or nonzero), actual exit
    if { [ "$2" = 0 ] && [ "$3" != 0 ]; } || { [ "$2" != 0 ] && { [ "$3" = 0 ] || [ "$3" = 124 ]; }; }; then
        echo "FAIL: $1 (exit $3)"
        fail=1
    else
        echo "ok: $1"
    fi
}
run() { timeout 60 "${tool[@]}" "$@" >"$work/stdout" 2>"$work/stderr"; }
sh -c 'exit 0' &
dead=$!
wait "$dead"
users=("x.tmp$dead-1" "offert.tmp32123-05")
for f in "${users[@]}"; do
    echo "user's" >"$work/$f"
    touch -d '2 days ago' "$work/$f"
done

run "$work/good"
check "a plain file is written" 0 $?
[ -s "$work/good" ] || { echo "FAIL: no output written"; fail=1; }

mkfifo "$work/fifo"
run "$work/fifo"
check "a FIFO is refused without blocking" 1 $?
grep -q "fifo" "$work/stderr" || { echo "FAIL: the FIFO's message does not name it"; fail=1; }
run /dev/full
check "a device is refused" 1 $?
mkdir "$work/folder"
run "$work/folder"
check "a folder is refused" 1 $?

echo old >"$work/kept"
(ulimit -f 0; trap '' XFSZ; timeout 60 "${tool[@]}" "$work/kept" >/dev/null 2>"$work/stderr")
check "a write that fails for want of space fails the run" 1 $?
[ "$(cat "$work/kept")" = old ] || { echo "FAIL: the old file was changed"; fail=1; }
left=$(ls -A "$work" | grep -v -x -F -e "${users[0]}" -e "${users[1]}" | grep -c '\.tmp')
[ "$left" = 0 ] || { echo "FAIL: $left temporary files left"; fail=1; }

timeout 60 "${tool[@]}" - >"$work/piped" 2>/dev/null
check "\"-\" writes to standard output" 0 $?
cmp -s "$work/piped" "$work/good" || { echo "FAIL: standard output differs from the file"; fail=1; }
timeout 60 "${tool[@]}" - >/dev/full 2>/dev/null
check "a full standard output fails the run" 1 $?
for f in "${users[@]}"; do
    [ "$(cat "$work/$f" 2>/dev/null)" = "user's" ] || { echo "FAIL: the user's $f is gone"; fail=1; }
done
exit $fail
