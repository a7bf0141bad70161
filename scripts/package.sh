#!/bin/sh
# Builds the program and tirilo-tool and packs them with the desktop entry,
# icons and metadata into build/tirilo_<version>-1_amd64.deb.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh test
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "${JOBS:-$(nproc)}" --target tirilo tirilo-tool tirilo_icons tirilo_docs
cd build
cpack --config CPackConfig.cmake -B "$PWD"
