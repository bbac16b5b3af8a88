#!/usr/bin/env bash
# Shows that a change keeps what the drawing tools write: builds a base commit in a worktree of
# its own, runs svgdump (tree and --rewrite), svgrender and svg2pdf over the conformance drawings
# and the templates with both builds, and compares every output byte for byte.
#
#   tests/same_output.sh [BASE] [BUILD]
#
# BASE is the commit to compare against (default HEAD~1); BUILD the build folder of the current
# tree (default build/, its tools are rebuilt first). The base's outputs are kept under
# $ZV_SAME_CACHE (default ${TMPDIR:-/tmp}/zv-same-output/<commit>), so a second run only builds
# and runs the current tree. Messages and exit codes of each run are compared too. The dates of
# a PDF's information dictionary are blanked in place before comparing (same length, so the
# cross-reference offsets stay as written). Exit status 0 when everything is identical, 1 when
# something differs (listed), 2 on a usage or build error.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
base="${1:-HEAD~1}"
build="$(cd "$root" && realpath -m "${2:-build}")"
jobs="${ZV_JOBS:-3}"
# The conformance sets: $ZV_SHARED_DIR, else ../shared beside the tree, else ../../shared (as
# CMakeLists.txt finds them).
shared="${ZV_SHARED_DIR:-$root/../shared}"
[ -n "${ZV_SHARED_DIR:-}" ] || [ -d "$shared" ] || [ ! -d "$root/../../shared" ] || shared="$root/../../shared"
shared="$shared/conformance"
tools=(svgdump svgrender svg2pdf)

hash="$(git -C "$root" rev-parse --verify "$base^{commit}" 2>/dev/null)" || {
    echo "error: '$base' is not a commit" >&2
    exit 2
}
for set in svg-roundtrip svg-render; do
    [ -d "$shared/$set" ] || { echo "error: $shared/$set is missing" >&2; exit 2; }
done
cache="${ZV_SAME_CACHE:-${TMPDIR:-/tmp}/zv-same-output}/$hash"
export QT_QPA_PLATFORM=offscreen

build_tools() { # SOURCE BUILD: configures like CI (ccache keys shared) and builds the tools
    local src="$1" dir="$2"
    export CCACHE_BASEDIR="$src"
    if [ ! -f "$dir/build.ninja" ]; then
        local launcher=()
        command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache
            -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
        cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
            -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
            -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" >/dev/null
    fi
    cmake --build "$dir" -j "$jobs" --target "${tools[@]}" >/dev/null
}

# One job line: KIND IN OUT. Each run writes OUT and OUT.log (exit code, then messages).
job_lines() {
    local f rel
    for f in "$shared"/svg-roundtrip/*.svg "$root"/resources/templates/*.svg; do
        case "$f" in "$shared"/*) rel="${f#"$shared"/}" ;; *) rel="${f#"$root"/}" ;; esac
        echo "dump $f $rel.txt"
        echo "rewrite $f $rel.svg"
    done
    for f in "$root"/resources/templates/*.svg; do
        rel="${f#"$root"/}"
        echo "png $f $rel.png"
        echo "framebuf $f $rel.fb.png"
        echo "pdf $f $rel.pdf"
    done
    while IFS= read -r f; do
        rel="${f#"$shared"/}"
        echo "png $f $rel.png"
        echo "pdf $f $rel.pdf"
    done < <(find "$shared/svg-render" -name '*.svg' | sort)
}

run_one() { # BIN KIND IN OUT (relative to the output folder)
    local bin="$1" kind="$2" in="$3" out="$4" rc=0
    mkdir -p "$(dirname "$out")"
    case "$kind" in
    dump) "$bin/svgdump/svgdump" "$in" >"$out" 2>"$out.err" || rc=$? ;;
    rewrite) "$bin/svgdump/svgdump" --rewrite "$in" "$out" >/dev/null 2>"$out.err" || rc=$? ;;
    png) "$bin/svgrender/svgrender" "$in" "$out" >/dev/null 2>"$out.err" || rc=$? ;;
    framebuf) "$bin/svgrender/svgrender" "$in" "$out" --framebuf >/dev/null 2>"$out.err" || rc=$? ;;
    pdf) "$bin/svg2pdf/svg2pdf" "$in" "$out" >/dev/null 2>"$out.err" || rc=$? ;;
    esac
    { echo "exit $rc"; cat "$out.err"; } >"$out.log"
    rm -f "$out.err"
    if [ "$kind" = pdf ] && [ -f "$out" ]; then
        /usr/bin/python3 - "$out" <<'EOF'
import re, sys
p = sys.argv[1]
data = open(p, "rb").read()
blank = lambda m: m.group(1) + b"0" * len(m.group(2)) + b")"
open(p, "wb").write(re.sub(rb"(/(?:CreationDate|ModDate)\s*\()([^)]*)\)", blank, data))
EOF
    fi
}
export -f run_one

run_all() { # BIN OUTDIR
    local bin="$1" outdir="$2"
    rm -rf "$outdir"
    mkdir -p "$outdir"
    (cd "$outdir" && job_lines | xargs -P "$jobs" -L 1 bash -c 'run_one "$0" "$@"' "$bin")
}

if [ ! -f "$cache/done" ]; then
    echo "==> Building the base $(git -C "$root" log -1 --format='%h %s' "$hash")"
    rm -rf "$cache"
    mkdir -p "$cache"
    git -C "$root" worktree add --detach "$cache/src" "$hash" >/dev/null 2>&1
    build_tools "$cache/src" "$cache/build" || { echo "error: the base does not build" >&2; exit 2; }
    echo "==> Running the base's tools"
    run_all "$cache/build/tools" "$cache/out"
    git -C "$root" worktree remove --force "$cache/src"
    rm -rf "$cache/build"
    touch "$cache/done"
fi

echo "==> Building the current tree in $build"
build_tools "$root" "$build" || { echo "error: the current tree does not build" >&2; exit 2; }
echo "==> Running the current tools"
current="$(mktemp -d "${TMPDIR:-/tmp}/zv-same-current.XXXXXX")"
trap 'rm -rf "$current"' EXIT
run_all "$build/tools" "$current"

echo "==> Comparing"
total=$(find "$cache/out" -type f | wc -l)
report="$(diff -rq "$cache/out" "$current" | sed -e "s|$cache/out/||g" -e "s|$current/||g" || true)"
differ=0
[ -z "$report" ] || { echo "$report"; differ=$(echo "$report" | wc -l); }
echo "$((total - differ)) of $total outputs identical to $(git -C "$root" rev-parse --short "$hash")"
[ "$differ" -eq 0 ]
