#!/usr/bin/env bash
# Shared by run.sh and test.sh: installs the missing Debian packages, makes the Swedish
# locale the tests use, then configures and builds the project with Ninja into build/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

mapfile -t wanted < <(grep -vE '^\s*(#|$)' scripts/packages.txt)
missing=()
for p in "${wanted[@]}"; do
    # Node builds that bundle npm conflict with Debian's npm package: an npm on the PATH is enough.
    if [ "$p" = npm ] && command -v npm >/dev/null; then continue; fi
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "==> Installing missing packages: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
else
    echo "==> All packages present"
fi

# sv_SE: the program's language; de_DE: a decimal comma the pivot parts must not pick up.
for loc in sv_SE de_DE; do
    if ! locale -a 2>/dev/null | grep -qi "^$loc\.utf-\?8\$"; then
        echo "==> Generating locale $loc.UTF-8"
        "${sudo_cmd[@]}" sed -i "s/^# *$loc.UTF-8 UTF-8/$loc.UTF-8 UTF-8/" /etc/locale.gen
        grep -q "^$loc.UTF-8 UTF-8" /etc/locale.gen || echo "$loc.UTF-8 UTF-8" | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
        "${sudo_cmd[@]}" locale-gen >/dev/null
    fi
done

build_type="${ZV_BUILD_TYPE:-RelWithDebInfo}"
jobs="${ZV_JOBS:-$(nproc)}"
echo "==> Configuring ($build_type) in build/"
launcher=()
if command -v ccache >/dev/null; then
    # Paths below the root are hashed relative to it, so a fresh clone reuses the cache.
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$root"
fi
flags=()
if [ "${CI:-}" = "true" ] && [ -z "${ZV_BUILD_TYPE:-}" ]; then
    # CI never debugs the build: no debug information, which is a quarter of the compile time.
    flags=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG")
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "${launcher[@]}" "${flags[@]}" ${ZV_CMAKE_ARGS:-} >/dev/null
echo "==> Building with $jobs jobs"
cmake --build build -j "$jobs"
