#!/usr/bin/env bash
# Builds corvel.exe for Windows and packs it: the portable zip and the per-user installer,
# both in build/windows/dist/. Installs what is missing and builds the sysroot first if needed.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/windows/bootstrap.sh
# A build of its own without the tests, so no test hook is compiled into the shipped program.
cmake --preset windows-package
cmake --build --preset windows-package --target windows_packages
ls -l build/windows-package/dist/
