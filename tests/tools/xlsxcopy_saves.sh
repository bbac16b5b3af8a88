#!/bin/bash
# What a workbook save through tools/xlsxcopy does with the files of its folder, and the cells it
# refuses to set:
# 1. "--set" with a reference that names no cell of the sheet (XFE1, A0, A1048577, B) fails with
#    the reference on stderr and writes nothing; the last cell of the sheet (XFD1048576) is set;
# 2. files a user named like temporary files ("x.tmp<pid of no process>-1", "offert.tmp32123-05")
#    survive saves into their folder, and a save leaves no other file there;
# 3. a save killed (SIGKILL) at any moment leaves the old file or the new one, whole: the one
#    xlsxcells reads with the new cell, or the old bytes; a later save clears nothing else.
# xlsxcopy_saves.sh XLSXCOPY XLSXCELLS: exit 1 on a fault, 77 without python3-openpyxl (which
# makes the input; 1 with CI set).
set -u
copy=$1 cells=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# A sheet "S" whose first row holds 20 formatted empty cells, and a number in A3.
if ! /usr/bin/python3 - "$work/in.xlsx" <<'EOF'
import sys
import openpyxl
from openpyxl.styles import PatternFill
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "S"
for col in range(1, 21):
    ws.cell(row=1, column=col).fill = PatternFill("solid", fgColor="FFC000")
ws["A3"] = 42
wb.save(sys.argv[1])
EOF
then
    echo "missing: python3-openpyxl"
    [ -n "${CI:-}" ] && exit 1
    exit 77
fi

# 1. References outside the sheet.
for ref in XFE1 A0 A1048577 B 1; do
    "$copy" --set "$ref=5" "$work/in.xlsx" "$work/set.xlsx" 2>"$work/err"
    rc=$?
    [ "$rc" -ne 0 ] || bad "--set $ref=5 exits 0"
    grep -q -- "--set $ref:" "$work/err" || bad "--set $ref: no message naming it: $(cat "$work/err")"
    [ ! -e "$work/set.xlsx" ] || bad "--set $ref wrote a file"
done
"$copy" --set XFD1048576=5 "$work/in.xlsx" "$work/set.xlsx" || bad "--set XFD1048576 failed"
"$cells" "$work/set.xlsx" | grep -q $'^XFD1048576\tn\t5$' || bad "XFD1048576 not set"

# 2. A user's files named like temporary files.
mkdir "$work/folder"
sh -c 'exit 0' &
dead=$!
wait "$dead"
users=("x.tmp$dead-1" "offert.tmp32123-05" "notes.tmp" ".zorvand-notes.tmp")
for f in "${users[@]}"; do
    echo "user's" >"$work/folder/$f"
    touch -d '2 days ago' "$work/folder/$f"
done
for i in 1 2; do
    "$copy" "$work/in.xlsx" "$work/folder/out.xlsx" || bad "save $i into the folder failed"
done
for f in "${users[@]}"; do
    [ "$(cat "$work/folder/$f" 2>/dev/null)" = "user's" ] || bad "the user's file $f is gone"
done
others=$(ls -A "$work/folder" | grep -v -x -F -e out.xlsx $(printf -- '-e %s ' "${users[@]}"))
[ -z "$others" ] || bad "files left beside the save: $others"

# 3. Saves killed midway: 50,000 new rows below the formatted row make a save of a few seconds.
"$copy" "$work/in.xlsx" "$work/kill.xlsx" || bad "the first save failed"
old=$(sha256sum <"$work/kill.xlsx")
for delay in 0.05 0.2 0.4 0.7 1.0 1.5; do
    "$copy" --set Z1=new --insert-rows S 2 50000 "$work/in.xlsx" "$work/kill.xlsx" \
        2>/dev/null &
    pid=$!
    sleep "$delay"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    if [ "$(sha256sum <"$work/kill.xlsx")" != "$old" ]; then
        "$cells" "$work/kill.xlsx" >"$work/dump" 2>"$work/err" ||
            bad "after a kill at ${delay}s the file cannot be read: $(cat "$work/err")"
        grep -q $'^Z1\ts\tnew$' "$work/dump" || bad "after a kill at ${delay}s: neither old nor new"
        grep -q $'^A50003\tn\t42$' "$work/dump" || bad "after a kill at ${delay}s: A3 not moved"
        old=$(sha256sum <"$work/kill.xlsx")
    fi
    left=$(ls -A "$work" | grep -v -x -e in.xlsx -e kill.xlsx -e set.xlsx -e folder -e dump -e err |
        grep -v '^\.zorvand-[0-9a-f]\{16\}\.tmp$')
    [ -z "$left" ] || bad "after a kill at ${delay}s unmarked files: $left"
done
"$copy" --set Z1=new --insert-rows S 2 50000 "$work/in.xlsx" "$work/kill.xlsx" ||
    bad "the save after the kills failed"
"$cells" "$work/kill.xlsx" | grep -q $'^A50003\tn\t42$' || bad "the last save is not whole"
exit $fail
