#!/bin/sh
# tirilo-tool's command line: every command listed by --help has its own
# --help with an example; a wrong command or option prints the usage and
# exits 2.
# usage: tool_cli.sh TIRILO_TOOL
set -u
tool=$1
fail() { echo "FAIL: $*"; exit 1; }

commands=$("$tool" --help | sed -n '/^Commands:/,/^$/p' | awk 'NF > 1 { print $1 }')
[ -n "$commands" ] || fail "--help lists no command"
for c in $commands; do
  out=$("$tool" "$c" --help) || fail "$c --help exits $?"
  echo "$out" | grep -q "^usage: tirilo-tool $c" || fail "$c --help has no usage line"
  echo "$out" | grep -q "^Example: .*tirilo-tool $c" || fail "$c --help has no example"
done

for args in "" "bogus" "events" "events a b" "lyrics a --bogus" "lyrics a --song" "devices extra" "play a --device" "play a --key" "singalong a --tempo"; do
  # shellcheck disable=SC2086 # the words are the arguments
  err=$("$tool" $args 2>&1 >/dev/null)
  rc=$?
  [ "$rc" -eq 2 ] || fail "'$args' exits $rc, not 2"
  echo "$err" | grep -q "^usage: tirilo-tool" || fail "'$args' prints no usage"
done
for args in "play a --key 8" "play a --tempo 40" "singalong a --key x" "singalong a --tempo 151"; do
  # shellcheck disable=SC2086 # the words are the arguments
  "$tool" $args >/dev/null 2>&1
  rc=$?
  [ "$rc" -eq 2 ] || fail "'$args' exits $rc, not 2"
done
# Every command's description stands apart from its name.
"$tool" --help | sed -n '/^Commands:/,/^$/p' | awk 'NF > 1' | grep -v '^  [a-z]*   *[^ ]' &&
  fail "--help runs a command name into its description"
for c in $commands; do
  "$tool" --help | grep -q "^  $c  " || fail "--help does not set $c two spaces from its description"
done

# A load error names the file it is about.
short=$(mktemp)
trap 'rm -f "$short"' EXIT
printf 'MThd\000\000' >"$short"
for c in events lyrics singalong; do
  err=$("$tool" "$c" "$short" 2>&1 >/dev/null | tail -n1)
  case $err in "$short: "?*) ;; *) fail "$c: the error does not name the file: $err" ;; esac
done

# --key kinder: the key for children's voices, from the song's melody (song 1
# lies in C, c¹ to a¹, and goes up a tone); a file without one is refused.
pdf=$(mktemp --suffix .pdf)
trap 'rm -f "$short" "$pdf"' EXIT
"$tool" sheet --song 1 --key kinder -o "$pdf" || fail "sheet --song 1 --key kinder exits $?"
if command -v pdftotext >/dev/null 2>&1; then
  pdftotext "$pdf" - | grep -q "in D-Dur" || fail "sheet --key kinder does not print song 1 in D-Dur"
fi
"$tool" play "$short" --key kinder >/dev/null 2>&1
rc=$?
[ "$rc" -eq 2 ] || fail "play --key kinder on a file without a melody exits $rc, not 2"
echo "tirilo-tool command line is fine"
