#!/bin/sh
# tirilo(1) against `tirilo -h`: the same synopsis, and the same options and
# environment variables, none left out and none that the program does not
# know.
# With the sources of the window's keys after them, every key they handle
# is named in the page's TASTEN too.
# usage: man_page.sh TIRILO PAGE [SOURCE...]
set -u
program=$1
page=$2
shift 2
fail() { echo "FAIL: $*"; exit 1; }

help=$("$program" -h) || fail "tirilo -h exits $?"
# The page as text: font changes and escapes as the characters they print.
text=$(sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\&//g' "$page")
section() { echo "$text" | sed -n "/^\.SH $1\$/,/^\.SH /p" | sed '1d;$d'; }

usage=$(echo "$help" | sed -n 's/^Aufruf: //p')
synopsis=$(section 'ÜBERSICHT' | sed 's/^\.B //' | tr '\n' ' ' | sed 's/  */ /g; s/ $//')
[ "$synopsis" = "$usage" ] ||
  fail "the page's synopsis is '$synopsis', tirilo -h says '$usage' ($page)"

# Options: those the help lists on lines of their own, those the page's
# OPTIONEN names in bold.
echo "$help" | sed -n 's/^  \(-[-a-z, ]*[a-z]\)  .*/\1/p' | tr ',' '\n' | tr -d ' ' | LC_ALL=C sort >"${TMPDIR:-/tmp}/help-options.$$"
section OPTIONEN | sed -n 's/^\.BR* \(-[-a-z]*\)\( "[^"]*" \(-[-a-z]*\)\)*.*/\1 \3/p' | tr ' ' '\n' | grep . |
  LC_ALL=C sort >"${TMPDIR:-/tmp}/page-options.$$"
options=$(diff "${TMPDIR:-/tmp}/help-options.$$" "${TMPDIR:-/tmp}/page-options.$$")
rm -f "${TMPDIR:-/tmp}/help-options.$$" "${TMPDIR:-/tmp}/page-options.$$"
[ -z "$options" ] || fail "options of tirilo -h (<) and of $page (>) differ:
$options"

helpenv=$(echo "$help" | grep -o '^  TIRILO_[A-Z_]*' | tr -d ' ' | LC_ALL=C sort)
pageenv=$(section UMGEBUNG | sed -n 's/^\.B \(TIRILO_[A-Z_]*\)$/\1/p' | LC_ALL=C sort)
[ "$helpenv" = "$pageenv" ] || fail "environment of tirilo -h ($(echo $helpenv)) and of $page ($(echo $pageenv)) differ"
# The keys: each Qt key the window's sources handle by its name, as the
# page names it.
keys=$(section TASTEN | sed -e 's/^\.[A-Z]* //' -e 's/"//g')
for source in "$@"; do
  for key in $(grep -o 'Qt::Key_[A-Za-z0-9]*' "$source" | sort -u); do
    case ${key#Qt::Key_} in
      PageDown) name="Bild ab" ;;
      PageUp) name="Bild auf" ;;
      Up | Down | Left | Right) name=Pfeiltasten ;;
      Return | Enter) name=Enter ;;
      Space) name=Leertaste ;;
      Backspace) name=Rücktaste ;;
      Tab) name=Tab ;;
      Backtab) name=Umschalt+Tab ;;
      Period) name=. ;;
      *) name=${key#Qt::Key_} ;;
    esac
    pattern=$(printf '%s' "$name" | sed 's/[.+]/\\&/g')
    echo "$keys" | grep -Eq -- "(^|[ (])$pattern([ ,;)]|\$)" || fail "$(basename "$source") handles $key, which $page does not name ($name)"
  done
done
echo "tirilo(1) matches tirilo -h"
