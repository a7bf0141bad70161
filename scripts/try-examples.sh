#!/bin/sh
# Runs every example the installed songbook gives, as a user would type it:
# those of `tirilo-tool --help`, of each command's `--help`, and of the
# manual pages tirilo(1) and tirilo-tool(1), one after another (remove takes
# away the song the import before it added) in one folder that is empty at
# the start, with a home of its own (no own songs, no settings). Each must
# exit 0 and say nothing is wrong; what it writes is checked: each file it
# names (a .wav, .pdf, .musicxml) is there and of its kind, JSON is JSON
# (with python3, where there is one), and the list of devices names the
# built-in synthesizer. The window (tirilo) passes when it is still up after
# 10 seconds; play sings each song to its end.
# usage: scripts/try-examples.sh [PREFIX]
#   PREFIX   where the songbook is installed (default /usr): PREFIX/bin,
#            PREFIX/share/man/man1; an example's /usr/ becomes PREFIX/
#   TIMEOUT  (environment) seconds an example may take (default 600); play
#            or the window still running then passes
#   KEEP     (environment) a folder to keep what the examples wrote in
# Prints each example with its result; ends with "N passed, N failed".
set -u
prefix=${1:-/usr}
limit=${TIMEOUT:-600}
tool=$prefix/bin/tirilo-tool
[ -x "$tool" ] || { echo "FAIL: no $tool"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty" "$work/home"

# The examples, in the order of the help and then of the pages.
"$tool" --help >"$work/help" || { echo "FAIL: tirilo-tool --help exits $?"; exit 1; }
{
  sed -n 's/^Beispiel: //p' "$work/help"
  for c in $(sed -n '/^Befehle:/,/^$/p' "$work/help" | awk 'NF > 1 { print $1 }'); do
    "$tool" "$c" --help >"$work/command-help" || echo "FAIL: tirilo-tool $c --help exits $?" >&2
    sed -n 's/^Beispiel: //p' "$work/command-help"
  done
  for page in tirilo tirilo-tool; do
    file=$prefix/share/man/man1/$page.1
    [ -f "$file.gz" ] && file=$file.gz
    [ -f "$file" ] || { echo "FAIL: no manual page $file" >&2; continue; }
    # roff's minus signs and backslashes as typed.
    gzip -dcf "$file" | sed -n '/^\.EX$/,/^\.EE$/p' | sed '/^\.E[XE]$/d; s/\\-/-/g; s/\\e/\\/g'
  done
} >"$work/all" 2>"$work/errors"
awk '!seen[$0]++' "$work/all" >"$work/examples"
passed=0
failed=0
fail() { echo "  FAIL: $*"; failed=$((failed + 1)); }
if [ -s "$work/errors" ]; then
  cat "$work/errors"
  failed=$((failed + $(wc -l <"$work/errors")))
fi
commands=$(sed -n '/^Befehle:/,/^$/p' "$work/help" | awk 'NF > 1' | wc -l)
[ "$(wc -l <"$work/examples")" -gt "$commands" ] || fail "only $(wc -l <"$work/examples") examples for $commands commands"

# usage: kind FILE: what a written file is, by its first bytes.
kind() {
  case $(head -c 5 "$1" | od -An -c | tr -d ' \n') in
    RIFF*) [ "$(dd if="$1" bs=1 skip=8 count=4 2>/dev/null)" = WAVE ] && echo wav ;;
    %PDF-) echo pdf ;;
    *) grep -q '<score-partwise' "$1" && echo musicxml ;;
  esac
}
json() {
  if command -v python3 >/dev/null; then
    python3 -c 'import json, sys
text = sys.stdin.read()
try:
    json.loads(text)
except ValueError:
    for line in text.splitlines():
        json.loads(line)' <"$1" 2>/dev/null
  else
    grep -q '^[[{]' "$1"
  fi
}

while IFS= read -r example; do
  echo "$ $example"
  run=$(echo "$example" | sed "s|/usr/|$prefix/|g")
  status=0
  seconds=$limit
  # The window sings only when a song is opened: up for a while is enough.
  case " $example " in *" tirilo ") [ "$limit" -gt 10 ] && seconds=10 ;; esac
  (cd "$work/empty" && env -i PATH="$prefix/bin:/usr/bin:/bin" HOME="$work/home" LANG=C.UTF-8 \
    XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=offscreen \
    timeout "$seconds" sh -c "$run") >"$work/out" 2>"$work/err" </dev/null || status=$?
  words=$(echo "$example" | tr ' =' '\n\n')
  # Cut short while singing: what it writes is not whole yet.
  cut=no
  case " $example " in
    *" play "* | *" tirilo ") [ $status -eq 124 ] && cut=yes && status=0 && echo "  (still singing after $seconds s)" ;;
  esac
  problems=$failed
  [ $status -eq 0 ] || fail "exit status $status"
  if cat "$work/err" "$work/out" | grep -v '^QStandardPaths:' | grep -q 'tirilo-tool: \|nicht gefunden'; then
    fail "it says something is wrong"
  fi
  for w in $words; do
    case $w in
      *.wav | *.pdf | *.musicxml)
        case $w in /*) f=$w ;; *) f=$work/empty/$w ;; esac
        [ "$cut" = yes ] && continue
        if [ ! -s "$f" ]; then
          fail "wrote no $w"
        elif [ "$(kind "$f")" != "${w##*.}" ]; then
          fail "$w is no ${w##*.} file"
        else
          echo "  wrote $w ($(wc -c <"$f") bytes)"
        fi
        ;;
    esac
  done
  case " $example " in
    *" --json "* | *" events "* | *" lyrics "* | *" singalong "*)
      json "$work/out" || fail "what it printed is no JSON" ;;
    *" devices "*)
      grep -q '^ *0  ' "$work/out" || fail "no built-in synthesizer (0) among the devices" ;;
  esac
  if [ $failed -eq "$problems" ]; then
    passed=$((passed + 1))
    echo "  ok: $(wc -l <"$work/out") lines printed"
  else
    sed 's/^/  | /' "$work/err" | head -n 20
    sed 's/^/  > /' "$work/out" | head -n 10
  fi
done <"$work/examples"
if [ -n "${KEEP:-}" ]; then
  mkdir -p "$KEEP" && cp -R "$work/empty/." "$KEEP/" && echo "what the examples wrote: $KEEP"
fi
echo "examples: $passed passed, $failed failed"
[ $failed -eq 0 ]
