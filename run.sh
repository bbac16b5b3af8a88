#!/usr/bin/env bash
# Installs what is missing, builds, and starts Zorvand.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh"
echo "==> Starting build/app/zorvand"
exec "$root/build/app/zorvand" "$@"
