#!/bin/sh
# Installs what building and running need (the run set), builds the songbook
# and starts it; arguments go to the program (tirilo -h tells them).
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh run
# A tree of its own configures without the tests and benchmarks, which the
# run set does not have the libraries for; one made by the tests builds too.
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTIRILO_BUILD_TESTS=OFF -DTIRILO_BUILD_BENCH=OFF >/dev/null
cmake --build build --parallel "${JOBS:-$(nproc)}" --target tirilo
exec build/src/app/tirilo "$@"
