#!/usr/bin/env bash
# Configures and builds the fuzz targets in build/fuzz with Debian's clang 16 and libFuzzer
# (installed by scripts/bootstrap.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-16 >/dev/null
cmake --build build/fuzz --target fuzz_targets
