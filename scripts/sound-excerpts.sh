#!/bin/sh
# Renders songs 1 and 13 through the built-in synthesizer with each of
# Debian's two General MIDI sound fonts (tirilo-tool play, real time, about
# 2.5 minutes a song) and keeps the first SECONDS of each as an OGG file in
# docs/sound/, faded out over its last second, for the README.
# usage: scripts/sound-excerpts.sh [SECONDS]   (default 20)
# Needs sox and oggenc (vorbis-tools); both sound fonts installed.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-20}
tool=build/tools/tirilo-tool
[ -x "$tool" ] || cmake --build build --target tirilo-tool
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p docs/sound
for song in 1 13; do
  for font in FluidR3_GM TimGM6mb; do
    path=/usr/share/sounds/sf2/$font.sf2
    [ -f "$path" ] || { echo "$path is missing"; exit 1; }
    TIRILO_SOUNDFONT=$path TIRILO_SYNTH_WAV="$work/song.wav" "$tool" play "resources/compiled/${song}SOUND" >/dev/null
    out=docs/sound/song$song-$font.ogg
    sox "$work/song.wav" "$work/excerpt.wav" trim 0 "$seconds" fade t 0 "$seconds" 1
    oggenc -Q -q 2 -o "$out" "$work/excerpt.wav"
    echo "$out: $(stat -c %s "$out") bytes, peak $(sox "$work/song.wav" -n stat 2>&1 | sed -n 's/^Maximum amplitude: *//p')"
  done
done
