#!/bin/bash
# The songbook as a screen reader sees it: the real program under Xvfb on a
# private D-Bus session with its own accessibility bus (at-spi2-core), walked
# by screen_reader.py through python3-pyatspi. Exit code 77 (skipped, with
# the reason) where Xvfb, xdotool, D-Bus, at-spi or pyatspi are missing or
# the accessibility bus does not start.
#
#   tests/accessibility/screen_reader.sh [PROGRAM]
set -u
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../../build/src/app/tirilo}
skip() { echo "screen reader test: skipped, $1"; exit 77; }
for tool in Xvfb xdotool dbus-run-session; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is missing"
done
launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [ -x "$candidate" ] && launcher=$candidate && break
done
[ -n "$launcher" ] || skip "at-spi-bus-launcher (at-spi2-core) is missing"
# The Python that has pyatspi: the one on the path, else Debian's own.
python=""
for candidate in python3 /usr/bin/python3; do
  "$candidate" -c "import pyatspi" >/dev/null 2>&1 && python=$candidate && break
done
[ -n "$python" ] || skip "pyatspi (python3-pyatspi) is missing"
[ -x "$program" ] || { echo "screen reader test: no program at $program"; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || skip "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(cat "$work/display")
export TIRILO_REGISTRY_DIR=$work/registry TIRILO_SYNTH_WAV=$work/synth.wav
# Qt's bridge to at-spi, on whether or not a desktop asked for it.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_QPA_PLATFORM
export SCREEN_READER_PROGRAM=$program SCREEN_READER_LAUNCHER=$launcher SCREEN_READER_PYTHON=$python
export SCREEN_READER_SCRIPT=$here/screen_reader.py SCREEN_READER_LOG=$work/program.log
dbus-run-session -- bash -c '
  "$SCREEN_READER_LAUNCHER" --launch-immediately >/dev/null 2>&1 &
  launcher_pid=$!
  "$SCREEN_READER_PROGRAM" >"$SCREEN_READER_LOG" 2>&1 &
  app_pid=$!
  "$SCREEN_READER_PYTHON" "$SCREEN_READER_SCRIPT"
  code=$?
  if [ "$code" -eq 0 ]; then
    # Closed by its button: the program ends by itself, with code 0.
    for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$app_pid" 2>/dev/null; then
      echo "screen reader test: the program does not end after \"schliessen\""; code=1
    else
      wait "$app_pid"; ended=$?
      [ "$ended" -eq 0 ] || { echo "screen reader test: the program ended with code $ended"; code=1; }
    fi
  fi
  kill "$app_pid" "$launcher_pid" 2>/dev/null
  exit $code' 2> >(grep -v "Failed to set fd limit" >&2)
code=$?
[ "$code" -eq 0 ] || [ "$code" -eq 77 ] || tail -n 5 "$work/program.log"
exit $code
