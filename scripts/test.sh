#!/bin/sh
# Installs what is missing, builds, and runs every test (the blend's tests
# and the pages' once more with the portable blend alone), then (where clang is
# installed) the soak of 1000 song cycles and each fuzzing harness for 30
# seconds under the sanitizers.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
# Once more with the morph blend's portable form alone, as built for
# processors without the x86 vector forms: the programs of the tests that
# run the blend (its table tests, the morph button, the pages).
[ -f build-portable/build.ninja ] || cmake -S . -B build-portable -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTIRILO_PORTABLE_BLEND=ON -DTIRILO_BUILD_BENCH=OFF
cmake --build build-portable --parallel "$(nproc)" --target test_controls test_app
build-portable/tests/test_controls
build-portable/tests/test_app
if command -v clang++ >/dev/null; then
  ./scripts/soak.sh 1000
  ./scripts/fuzz.sh 30
fi
