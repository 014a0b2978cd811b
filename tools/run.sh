#!/usr/bin/env bash
# Builds sunpole and starts its dialogue in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target sunpole >/dev/null
exec ./build/sunpole
