#!/bin/sh
# Long use under AddressSanitizer and LeakSanitizer: builds fuzz/soak.cpp in
# the sanitizer build (build-fuzz/, clang) and runs CYCLES cycles of open,
# play, pause, play, stop, back over every melody (default 1000). Prints the
# heap's high-water marks of the first and last 100 cycles; fails on a leak,
# growing memory or a highlight sequence that changes between cycles.
set -eu
cd "$(dirname "$0")/.."
cycles=${1:-1000}
build=build-fuzz
command -v clang++ >/dev/null || { echo "soak.sh: clang++ is missing (scripts/install-deps.sh)" >&2; exit 2; }
if [ ! -f $build/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTIRILO_BUILD_FUZZERS=ON -DTIRILO_BUILD_TESTS=OFF -DTIRILO_BUILD_BENCH=OFF >/dev/null
fi
cmake --build $build --parallel "${JOBS:-$(nproc)}" --target soak
QT_QPA_PLATFORM=offscreen "$build/fuzz/soak" "$cycles"
