#!/bin/sh
# tirilo-tool's command line: every command listed by --help has its own
# --help with an example; a wrong command line, in every command, says so
# after "tirilo-tool: ", prints the usage and exits 2.
# usage: tool_cli.sh TIRILO_TOOL
set -u
tool=$1
fail() { echo "FAIL: $*"; exit 1; }

commands=$("$tool" --help | sed -n '/^Befehle:/,/^$/p' | awk 'NF > 1 { print $1 }')
[ -n "$commands" ] || fail "--help lists no command"
for c in $commands; do
  out=$("$tool" "$c" --help) || fail "$c --help exits $?"
  echo "$out" | grep -q "^Aufruf: tirilo-tool $c" || fail "$c --help has no usage line"
  echo "$out" | grep -q "^Beispiel: .*tirilo-tool $c" || fail "$c --help has no example"
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for args in "" "bogus" "events" "events a b" "lyrics a --bogus" "lyrics a --song" "devices extra" "play a --device" \
    "play a --key" "singalong a --tempo" "play a --key 8" "play a --tempo 40" "singalong a --key x" \
    "singalong a --tempo 151" "singalong a --song 0" "sheet -o $out/a.pdf" "sheet --song 1" "sheet --song 1 --all -o $out/a.pdf" \
    "sheet --song 99 -o $out/a.pdf" "sheet --all --key 8 -o $out/a.pdf" "export --song 1 -o $out/a.xml" \
    "export --song 1 --musicxml" "export --song x --musicxml -o $out/a.xml"; do
  # shellcheck disable=SC2086 # the words are the arguments
  err=$("$tool" $args 2>&1 >/dev/null)
  rc=$?
  [ "$rc" -eq 2 ] || fail "'$args' exits $rc, not 2"
  echo "$err" | grep -v "^QStandardPaths:" | head -n 1 | grep -q "^tirilo-tool: ." || fail "'$args' does not say what is wrong: $err"
  echo "$err" | grep -q "^Aufruf: tirilo-tool" || fail "'$args' prints no usage"
done
[ -z "$(ls "$out")" ] || fail "a wrong command line wrote $(ls "$out")"
# Every command's description stands apart from its name.
"$tool" --help | sed -n '/^Befehle:/,/^$/p' | awk 'NF > 1' | grep -v '^  [a-z]*   *[^ ]' &&
  fail "--help runs a command name into its description"
for c in $commands; do
  "$tool" --help | grep -q "^  $c  " || fail "--help does not set $c two spaces from its description"
done

# A load error names the file it is about.
short=$out/short.mid
printf 'MThd\000\000' >"$short"
for c in events lyrics singalong; do
  err=$("$tool" "$c" "$short" 2>&1 >/dev/null | tail -n1)
  case $err in "tirilo-tool: $short: "?*) ;; *) fail "$c: the error does not name the file: $err" ;; esac
done
echo "tirilo-tool command line is fine"
