#!/bin/sh
# Builds the fuzzing harnesses of fuzz/ (clang, libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs each for SECONDS
# (default 30), or only the harnesses named after it. Prints per harness its
# executions, coverage and findings; exits non-zero on any finding, which
# libFuzzer leaves in build-fuzz/findings/.
#
# Seeds: the songbook's own melodies and pictures, fuzz/seeds/, and the outside
# melodies in ../shared/corpus/smf beside the repository (or $TIRILO_SMF_CORPUS)
# when that exists; the MusicXML test suite in ../shared/corpus/musicxml (or
# $TIRILO_MUSICXML_CORPUS) and the fixtures of tests/import (MIDI files as
# melodies). The growing corpus stays in build-fuzz/corpus/ for the next run.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-30}
[ $# -gt 0 ] && shift
harnesses=${*:-"midi_reader_fuzzer midi_pass_fuzzer import_midi_fuzzer jpeg_fuzzer settings_fuzzer musicxml_fuzzer musicxml_notation_fuzzer abc_fuzzer system_config_fuzzer library_index_fuzzer"}
build=build-fuzz

command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is missing (scripts/install-deps.sh)" >&2; exit 2; }
if [ ! -f $build/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTIRILO_BUILD_FUZZERS=ON -DTIRILO_BUILD_TESTS=OFF -DTIRILO_BUILD_BENCH=OFF >/dev/null
fi
cmake --build $build --parallel "${JOBS:-$(nproc)}" --target fuzzers

# Seed folders by kind, refilled at every run.
seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$seeds/midi" "$seeds/jpeg" "$seeds/musicxml" "$build/findings"
for f in resources/compiled/*; do
  case $(head -c 4 "$f" | od -An -tx1 | tr -d ' \n') in
    4d546864) cp "$f" "$seeds/midi/" ;;
    ffd8*) cp "$f" "$seeds/jpeg/" ;;
  esac
done
smf=${TIRILO_SMF_CORPUS:-$root/../shared/corpus/smf}
[ -d "$smf" ] && find "$smf" -maxdepth 1 -type f -name '*.mid' -exec cp {} "$seeds/midi/" \;
find tests/import/fixtures -maxdepth 1 -type f \( -name '*.mid' -o -name '*.midi' \) -exec cp {} "$seeds/midi/" \;
musicxml=${TIRILO_MUSICXML_CORPUS:-$root/../shared/corpus/musicxml}
[ -d "$musicxml" ] && find "$musicxml" -maxdepth 1 -type f \( -name '*.xml' -o -name '*.mxl' \) -exec cp {} "$seeds/musicxml/" \;
find tests/import/fixtures -maxdepth 1 -type f \( -name '*.musicxml' -o -name '*.mxl' \) -exec cp {} "$seeds/musicxml/" \; 2>/dev/null || true
# The ABC harness takes a tune, a zero byte and abc2midi's karaoke file of it:
# the fixtures' tunes as abc2midi (where installed) makes them, and outside
# melodies under a one-note tune.
mkdir -p "$seeds/abc"
cp tests/import/fixtures/*.abc "$seeds/abc/"
if command -v abc2midi >/dev/null; then
  for f in tests/import/fixtures/*.abc; do
    n=$(basename "$f" .abc)
    (cd "$seeds/abc" && abc2midi "$root/$f" 1 -o "$n.mid" >/dev/null 2>&1) || true
    if [ -f "$seeds/abc/$n.mid" ]; then
      { cat "$f"; printf '\000'; cat "$seeds/abc/$n.mid"; } >"$seeds/abc/$n.seed"
      rm "$seeds/abc/$n.mid"
    fi
  done
fi
for f in $(ls "$seeds/midi" | head -n 12); do
  { printf 'X:1\nK:C\nC|\nw: a\n\000'; cat "$seeds/midi/$f"; } >"$seeds/abc/$f.seed"
done

# The settings harness writes a file at every run: a memory file system if there is one.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

failed=0
passed=0
failures=0
for h in $harnesses; do
  # Melodies are cut to 8 KB: the reader's paths are all there, and runs
  # are many times faster than over whole songs.
  maxlen=0
  dict=""
  case $h in
    midi_* | import_midi_*) dirs="$seeds/midi"; maxlen=8192 ;;
    jpeg_*) dirs="$seeds/jpeg" ;;
    settings_*) dirs="fuzz/seeds/settings" ;;
    system_config_*) dirs="fuzz/seeds/system_config" ;;
    # Scores are cut to 16 KB (nine in ten of the test suite's are smaller);
    # the dictionary's MusicXML words let mutations stay well-formed.
    musicxml_*) dirs="$seeds/musicxml"; maxlen=16384; dict="-dict=fuzz/musicxml.dict" ;;
    abc_*) dirs="$seeds/abc"; maxlen=16384 ;;
    library_*) dirs="fuzz/seeds/library" ;;
    *) echo "fuzz.sh: no harness $h" >&2; exit 2 ;;
  esac
  echo "fuzz: $h for $seconds s ..."
  corpus=$build/corpus/$h
  mkdir -p "$corpus"
  log=$build/$h.log
  before=$(ls "$build/findings" | wc -l)
  # A run over 25 s or 2 GB counts as a finding (hang, out of memory); the
  # program's own messages are dropped, the sanitizers' reports are kept.
  status=0
  "$build/fuzz/$h" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -max_len=$maxlen -close_fd_mask=3 \
    -print_final_stats=1 $dict -artifact_prefix="$build/findings/$h-" "$corpus" $dirs >"$log" 2>&1 || status=$?
  after=$(ls "$build/findings" | wc -l)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1)
  findings=$((after - before))
  [ $status -ne 0 ] && [ $findings -eq 0 ] && findings=1
  echo "$h: ${execs:-0} executions, ${cov:-cov: ? ft: ?}, corpus $(ls "$corpus" | wc -l), findings $findings"
  if [ $findings -eq 0 ]; then
    passed=$((passed + 1))
  else
    failed=1
    failures=$((failures + 1))
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | head -n 5
    echo "  log: $build/$h.log"
  fi
done
echo "fuzz: $passed harnesses passed, $failures failed"
exit $failed
