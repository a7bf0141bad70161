#!/bin/sh
# The songbook's command line: -h answers as --help does, and without a
# graphical display it says so in German and ends with 1 instead of aborting.
# usage: program_cli.sh TIRILO
set -u
program=$1
fail() { echo "FAIL: $*"; exit 1; }

help=$("$program" --help) || fail "--help exits $?"
short=$("$program" -h) || fail "-h exits $?"
[ "$short" = "$help" ] || fail "-h does not print the help of --help"
echo "$help" | grep -q "^Aufruf: tirilo" || fail "--help has no usage line"

err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" 2>&1 >/dev/null)
rc=$?
[ "$rc" -eq 1 ] || fail "without a display the program exits $rc, not 1"
[ "$err" = "Tirilo braucht eine grafische Oberfläche (DISPLAY oder WAYLAND_DISPLAY ist nicht gesetzt)." ] ||
  fail "without a display it says: $err"
echo "tirilo command line is fine"
