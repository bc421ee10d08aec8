#!/usr/bin/env bash
# Installs what is missing, builds the Debian package and the sanitizer build and runs the whole
# test suite (which installs, runs and removes the package).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/package.sh
cmake --preset debug
cmake --build --preset debug
ctest --preset debug -j "$(nproc)"
