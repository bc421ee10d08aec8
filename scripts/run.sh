#!/usr/bin/env bash
# Installs what is missing, builds the optimised build and launches Corvel.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
cmake --preset release
cmake --build --preset release --target corvel
exec ./build/release/corvel "$@"
