#!/bin/bash
# Screenshots of the Singkreis on a virtual screen (Xvfb), for looking at:
# the contents page's chooser without a list and with two, a list's first
# song singing, the pause showing the next song, and a waiting list's pause.
#
#   scripts/singkreis-shots.sh OUT_DIR [PROGRAM] [TOOL]
set -eu
out=${1:?output folder}
here=$(cd "$(dirname "$0")" && pwd)
program=${2:-$here/../build/src/app/tirilo}
tool=${3:-$here/../build/tools/tirilo-tool}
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
SW=1024 SH=768
OX=$(( (SW - 790) / 2 )) OY=$(( (SH - 570) / 2 ))
Xvfb -displayfd 3 -screen 0 ${SW}x${SH}x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb
# The parents' place without its sum.
printf 'elternfrage = nein\n' >"$work/tirilo.conf"
export TIRILO_SYSTEM_CONF="$work/tirilo.conf"
export TIRILO_REGISTRY_DIR="$work/registry" TIRILO_SYNTH_WAV="$work/synth.wav" TIRILO_LIBRARY_DIR="$work/lieder"
click() { xdotool mousemove $((OX + $1)) $((OY + $2)); sleep 0.5; xdotool click 1; sleep "${3:-2}"; }
start() {
  "$program" >"$work/program.log" 2>&1 &
  app_pid=$!
  sleep 6
  xdotool key Return; sleep 3
}
stop() { kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=""; }

start
click 195 514
import -window root "$out/singkreis-none.png"
stop

"$tool" list Morgenkreis 3 5 1 >/dev/null
"$tool" list "Gute-Laune-Runde" 3 2 --wait >/dev/null
start
click 195 514
import -window root "$out/singkreis-chooser.png"
# The lists by name: "Gute-Laune-Runde", then "Morgenkreis".
click 597 114 6
import -window root "$out/singkreis-singing.png"
# Song 3 (42 s) to its end: the pause before song 5.
sleep 40
import -window root "$out/singkreis-pause.png"
sleep 8
import -window root "$out/singkreis-second-song.png"
stop
start
click 195 514
click 597 92 58
import -window root "$out/singkreis-waiting.png"
stop
# The grown-ups' list editor beside their place.
start
click 760 518
import -window root "$out/singkreis-parents.png"
click ${EDITOR_X:-388} ${EDITOR_Y:-393} 3
import -window root "$out/singkreis-editor.png"
stop
# Gute Nacht with a list of song 3 alone: the fade at its end, then the night.
"$tool" list Kurz 3 >/dev/null
start
click 195 514
click 597 270 3
import -window root "$out/goodnight-dialog.png"
xdotool key Down Down; sleep 1; xdotool key Return; sleep 55
import -window root "$out/goodnight-night.png"
xdotool key space; sleep 3
import -window root "$out/goodnight-woken.png"
stop
echo "singkreis-shots: $out"
