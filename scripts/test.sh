#!/bin/sh
# Installs what is missing, builds, and runs every test, then (where clang is
# installed) the soak of 1000 song cycles and each fuzzing harness for 30
# seconds under the sanitizers.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
if command -v clang++ >/dev/null; then
  ./scripts/soak.sh 1000
  ./scripts/fuzz.sh 30
fi
