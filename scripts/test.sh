#!/usr/bin/env bash
# Installs what is missing, builds the Debian package and the sanitizer build, runs the whole
# test suite (which installs, runs and removes the package), then builds the fuzz targets and runs
# each over its seed corpus (seconds; scripts/fuzz.sh runs them long). Last, the Windows leg:
# the cross build and its tests under Wine (scripts/windows/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/package.sh
cmake --preset debug
cmake --build --preset debug
ctest --preset debug -j "$(nproc)"
bash scripts/fuzz_build.sh
ctest --test-dir build/fuzz --output-on-failure
bash scripts/windows/test.sh
