#!/bin/sh
# Installs what is missing, builds, and runs every test, then each fuzzing
# harness for 30 seconds (where clang is installed).
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
if command -v clang++ >/dev/null; then
  ./scripts/fuzz.sh 30
fi
