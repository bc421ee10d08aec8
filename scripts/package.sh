#!/usr/bin/env bash
# Builds the Debian package build/package/corvel_<version>_amd64.deb (optimised, stripped).
# Install it with: sudo apt-get install ./build/package/corvel_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
cmake --preset package
cmake --build --preset package
cpack --preset package
