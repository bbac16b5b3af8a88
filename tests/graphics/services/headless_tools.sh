#!/usr/bin/env bash
# The tools without windows link no Qt Widgets and no printing, and start (their usage text)
# without an application object: headless_tools.sh TOOL...
set -u
fail=0
for tool in "$@"; do
    if ldd "$tool" | grep -E 'libQt6(Widgets|PrintSupport)'; then
        echo "FAIL: $(basename "$tool") links the libraries above"
        fail=1
    fi
    out=$("$tool" 2>&1)
    case "$out" in
        *usage*) ;;
        *) echo "FAIL: $(basename "$tool") without arguments printed: $out"; fail=1 ;;
    esac
done
[ "$#" -ge 3 ] || { echo "FAIL: expected three tools, got $#"; fail=1; }
exit $fail
