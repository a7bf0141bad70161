#!/bin/bash
# Screenshots of the songbook in full screen, reached by keys alone, on a
# virtual screen (Xvfb) of the given size: the cover, the contents page with
# title 5 lit by the arrow keys, and song 5 singing.
#
#   scripts/fullscreen-shots.sh OUT_DIR [WIDTHxHEIGHT] [QT_SCALE_FACTOR] [PROGRAM]
#
# Writes OUT_DIR/fullscreen-cover.png, fullscreen-contents.png and
# fullscreen-song.png (default screen 1920x1080, scale factor 1).
set -eu
out=${1:?output folder}
size=${2:-1920x1080}
factor=${3:-1}
here=$(cd "$(dirname "$0")" && pwd)
program=${4:-$here/../build/src/app/tirilo}
mkdir -p "$out"
work=$(mktemp -d)
xvfb_pid="" app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$factor
export TIRILO_REGISTRY_DIR="$work/registry" TIRILO_SYNTH_WAV="$work/synth.wav" TIRILO_LIBRARY_DIR="$work/lieder"
xdotool mousemove "${size%x*}" "${size#*x}"
"$program" >"$work/program.log" 2>&1 &
app_pid=$!
# Generous pauses: the screenshots are for looking at, not timed.
sleep 6
xdotool key F11; sleep 3
import -window root "$out/fullscreen-cover.png"
xdotool key Return; sleep 3
xdotool key Down Down Down Down Down; sleep 3
import -window root "$out/fullscreen-contents.png"
xdotool key Return; sleep 4
xdotool key space; sleep 9
import -window root "$out/fullscreen-song.png"
echo "fullscreen-shots: $out/fullscreen-{cover,contents,song}.png ($size, QT_SCALE_FACTOR=$factor)"
