#!/usr/bin/env bash
# The Windows leg of the test suite: installs the cross tools and Wine, builds the third-party
# sysroot once (cached outside the tree), cross-builds corvel.exe, the installer and the test
# programs, and runs them under Wine in a private prefix on a private Xvfb.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/windows/bootstrap.sh
cmake --preset windows
cmake --build --preset windows
# Wine itself now and then stumbles (a click lost while its first frames draw, a prefix still
# settling): a test that fails runs once more, and its first failure stays in the log.
ctest --preset windows -j "$(nproc)" --output-on-failure --repeat until-pass:2
