#!/bin/sh
# Configures and builds everything (program, tool, tests, benchmarks) into build/;
# a tree that scripts/run.sh configured without tests gets them.
set -eu
cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ] || grep -q '^TIRILO_BUILD_\(TESTS\|BENCH\):BOOL=OFF' build/CMakeCache.txt; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIRILO_BUILD_TESTS=ON -DTIRILO_BUILD_BENCH=ON >/dev/null
fi
cmake --build build --parallel "${JOBS:-$(nproc)}"
