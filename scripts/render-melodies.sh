#!/bin/sh
# Plays every melody of the songbook to its end once through the built-in
# synthesizer, rendering into a WAV file each (in real time, JOBS at once,
# default 6), and checks: the tool reports no error, the recording is as long
# as the song (from the song's length to 3 s more: opening, closing, the last
# notes' release) and not silent. Prints one line per melody; exits non-zero
# on any failure. WAV files are left in build/melody-wavs/.
set -eu
cd "$(dirname "$0")/.."
jobs=${1:-6}
command -v soxi >/dev/null || { echo "render-melodies.sh: sox is missing (scripts/install-deps.sh)" >&2; exit 2; }
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target tirilo-tool >/dev/null
out=build/melody-wavs
rm -rf "$out"
mkdir -p "$out"

play() {
  name=$(basename "$1")
  TIRILO_SYNTH_WAV="$out/$name.wav" build/tools/tirilo-tool play "$1" --device "Built-in Synthesizer (FluidSynth)" \
    >"$out/$name.out" 2>"$out/$name.err" </dev/null
  echo $? >"$out/$name.rc"
}

running=0
for f in resources/compiled/*SOUND; do
  play "$f" &
  running=$((running + 1))
  if [ $running -ge "$jobs" ]; then
    wait
    running=0
  fi
done
wait

failed=0
passed=0
for f in resources/compiled/*SOUND; do
  name=$(basename "$f")
  rc=$(cat "$out/$name.rc")
  # "FILE spielt auf DEVICE: 6 Spuren, 150 Schläge in der Minute, 0:42"
  length=$(sed -n 's/^.* spielt auf .*, \([0-9]*\):\([0-9]*\)$/\1 \2/p' "$out/$name.out" | awk '{print $1 * 60 + $2}')
  wav=$(soxi -D "$out/$name.wav" 2>/dev/null || echo 0)
  peak=$(sox "$out/$name.wav" -n stat 2>&1 | sed -n 's/^Maximum amplitude: *//p')
  verdict=ok
  [ "$rc" = 0 ] || verdict="exit $rc"
  [ -s "$out/$name.err" ] && verdict="errors: $(head -n 1 "$out/$name.err")"
  awk -v w="$wav" -v l="${length:-0}" 'BEGIN { exit !(w >= l && w <= l + 4) }' || verdict="$verdict; wav ${wav}s for a ${length:-?}s song"
  awk -v p="${peak:-0}" 'BEGIN { exit !(p > 0.01) }' || verdict="$verdict; silent"
  printf '%-8s song %4ss  wav %8ss  peak %s  %s\n' "$name" "${length:-?}" "$wav" "${peak:-?}" "$verdict"
  if [ "$verdict" = ok ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done
echo "melodies: $passed passed, $failed failed"
[ $failed -eq 0 ]
