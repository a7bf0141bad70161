#!/bin/sh
# Installs what is missing (the test set), builds, and runs every test: the
# CTest tests, the programs of the blend's tests once more with the portable
# blend alone, then (where clang is installed) the soak of 1000 song cycles
# and each fuzzing harness for 30 seconds under the sanitizers. The last line
# counts them all: "N passed, N failed" (each CTest test, each test case of
# the portable runs, the soak and each harness count as one). Logs stay in
# build/test-logs/. JOBS (default: the number of cores) bounds the build's
# and CTest's parallel jobs.
set -eu
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
export JOBS=$jobs
./scripts/install-deps.sh test
./scripts/build.sh
export QT_QPA_PLATFORM=offscreen
logs=build/test-logs
mkdir -p "$logs"
passed=0
failed=0
skipped=0
tally() { passed=$((passed + $1)); failed=$((failed + $2)); }

echo "== CTest: every test of build/ ($jobs at a time)"
{ ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 600; echo $? >"$logs/ctest.status"; } 2>&1 |
  tee "$logs/ctest.log"
summary=$(sed -n 's/.*tests passed, \([0-9]*\) tests* failed out of \([0-9]*\).*/\1 \2/p' "$logs/ctest.log")
if [ -n "$summary" ]; then
  set -- $summary
  notrun=$(grep -c '(\(Skipped\|Disabled\))$' "$logs/ctest.log" || true)
  skipped=$((skipped + notrun))
  tally $(($2 - $1 - notrun)) "$1"
else
  tally 0 1
fi

# The morph blend's portable form alone, as built for processors without
# the x86 vector forms: the programs of the tests that run the blend (its
# table tests, the morph button, the pages).
echo "== the blend's portable form: test_controls and test_app (build-portable/)"
[ -f build-portable/build.ninja ] || cmake -S . -B build-portable -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTIRILO_PORTABLE_BLEND=ON -DTIRILO_BUILD_BENCH=OFF >/dev/null
cmake --build build-portable --parallel "$jobs" --target test_controls test_app >"$logs/portable-build.log" 2>&1 ||
  { tail -n 40 "$logs/portable-build.log"; echo "the portable build failed (log: $logs/portable-build.log)"; exit 1; }
for t in test_controls test_app; do
  log=$logs/portable-$t.log
  status=0
  "build-portable/tests/$t" --gtest_brief=1 >"$log" 2>&1 || status=$?
  ok=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests*\..*/\1/p' "$log")
  bad=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests*, listed below.*/\1/p' "$log")
  [ $status -ne 0 ] && [ -z "$bad" ] && bad=1
  echo "portable $t: ${ok:-0} passed, ${bad:-0} failed"
  [ $status -eq 0 ] || cat "$log"
  tally "${ok:-0}" "${bad:-0}"
done

if command -v clang++ >/dev/null; then
  echo "== soak: 1000 cycles of every song under AddressSanitizer and LeakSanitizer (build-fuzz/)"
  if ./scripts/soak.sh 1000; then tally 1 0; else tally 0 1; fi
  echo "== fuzzing: each harness for 30 s under the sanitizers (build-fuzz/)"
  ./scripts/fuzz.sh 30 | tee "$logs/fuzz.log" || true
  summary=$(sed -n 's/^fuzz: \([0-9]*\) harnesses passed, \([0-9]*\) failed$/\1 \2/p' "$logs/fuzz.log")
  if [ -n "$summary" ]; then tally $summary; else tally 0 1; fi
else
  echo "== soak and fuzzing left out: clang++ is not installed (scripts/install-deps.sh test)"
fi

if [ $skipped -gt 0 ]; then
  echo "$passed passed, $failed failed, $skipped skipped"
else
  echo "$passed passed, $failed failed"
fi
[ $failed -eq 0 ]
