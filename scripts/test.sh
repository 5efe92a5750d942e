#!/usr/bin/env bash
# Installs what is missing, builds Arvelo with its tests and runs the whole suite.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ARVELO_BUILD_DIR:-"$here/build"}
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" "$build" "$@"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)"
