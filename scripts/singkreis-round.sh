#!/bin/bash
# A Singkreis's whole round on the real program under Xvfb: an own song
# imported, a list of it and two built-in songs made with the mouse in the
# list editor, the program started again, the list still there and played
# to its end by a presenter remote's keys alone (each song's page in order,
# the pause showing the next song), "Gute Nacht …" reached by the remote,
# and the list printed as its own songbook into a PDF file. The pages and
# controls are found through the accessibility bus (at-spi), as a screen
# reader finds them; the mouse clicks on them with xdotool. Screenshots of
# the editor, the chooser, the pause and the next song in SHOT_DIR.
# Exit code 77 (skipped, with the reason) where Xvfb, xdotool, ImageMagick,
# D-Bus, at-spi, pyatspi or poppler's tools are missing.
#
#   scripts/singkreis-round.sh [PROGRAM] [TOOL] [SHOT_DIR]
set -u
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/src/app/tirilo}
tool=${2:-$here/../build/tools/tirilo-tool}
shots=${3:-$here/../build/singkreis-round}
skip() { echo "singkreis round: skipped, $1"; exit 77; }
for command in Xvfb xdotool import dbus-run-session pdfinfo pdftotext python3; do
  command -v "$command" >/dev/null 2>&1 || skip "$command is missing"
done
launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [ -x "$candidate" ] && launcher=$candidate && break
done
[ -n "$launcher" ] || skip "at-spi-bus-launcher (at-spi2-core) is missing"
python=""
for candidate in python3 /usr/bin/python3; do
  "$candidate" -c "import pyatspi" >/dev/null 2>&1 && python=$candidate && break
done
[ -n "$python" ] || skip "pyatspi (python3-pyatspi) is missing"
[ -x "$program" ] || { echo "singkreis round: no program at $program"; exit 1; }
[ -x "$tool" ] || { echo "singkreis round: no tirilo-tool at $tool"; exit 1; }

mkdir -p "$shots"
rm -f "$shots"/*.png
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || skip "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb
# This run's own settings, songs and trash; the parents' place without its sum.
export TIRILO_REGISTRY_DIR="$work/registry" TIRILO_LIBRARY_DIR="$work/library" XDG_DATA_HOME="$work/data"
export HOME="$work/home" TIRILO_SYNTH_WAV="$work/synth.wav"
mkdir -p "$HOME"
printf 'elternfrage = nein\n' >"$work/tirilo.conf"
export TIRILO_SYSTEM_CONF="$work/tirilo.conf"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# The own song, a MIDI file with words, imported as a grown-up would.
"$python" "$here/testsong.py" "$work/Kleine Schnecke.mid" || { echo "singkreis round: no song file"; exit 1; }
"$tool" import "$work/Kleine Schnecke.mid" >"$work/import.log" 2>&1 ||
  { echo "singkreis round: the import failed: $(cat "$work/import.log")"; exit 1; }

export ROUND_PROGRAM=$program ROUND_TOOL=$tool ROUND_SHOTS=$shots ROUND_WORK=$work
export ROUND_LAUNCHER=$launcher ROUND_PYTHON=$python ROUND_SCRIPT=$here/singkreis_round.py
dbus-run-session -- bash -c '
  "$ROUND_LAUNCHER" --launch-immediately >/dev/null 2>&1 &
  launcher_pid=$!
  "$ROUND_PYTHON" "$ROUND_SCRIPT"
  code=$?
  kill "$launcher_pid" 2>/dev/null
  exit $code' 2> >(grep -v "Failed to set fd limit" >&2)
code=$?
[ "$code" -eq 0 ] || [ "$code" -eq 77 ] || tail -n 5 "$work"/program*.log 2>/dev/null
exit $code
