#!/bin/sh
# tirilo-tool's command line: every command listed by --help has its own
# --help with an example; a wrong command line, in every command, says what
# is wrong after "tirilo-tool: " and exits 2 (a wrong command or option
# with the usage).
# usage: tool_cli.sh TIRILO_TOOL SOURCE_DIR
set -u
tool=$1
source=$2
fail() { echo "FAIL: $*"; exit 1; }

commands=$("$tool" --help | sed -n '/^Befehle:/,/^$/p' | awk 'NF > 1 { print $1 }')
[ -n "$commands" ] || fail "--help lists no command"
for c in $commands; do
  out=$("$tool" "$c" --help) || fail "$c --help exits $?"
  echo "$out" | grep -q "^Aufruf: tirilo-tool $c" || fail "$c --help has no usage line"
  echo "$out" | grep -q "^Beispiel: .*tirilo-tool $c" || fail "$c --help has no example"
  # Each option of the usage line has a line of its own saying what it
  # does, which the manual page takes over.
  for o in $(echo "$out" | sed -n "s/^Aufruf: tirilo-tool $c//p" | grep -o -- '-[-a-z]*[a-z]'); do
    echo "$out" | grep -Eq -- "^  ([^ ].*[ ,])?$o( |,|\$)" || fail "$c --help does not say what $o does"
  done
  "$tool" --man | grep -q -- "^\.SS $c\$" || fail "the manual page has no section for $c"
done

for args in "" "bogus" "events a b" "lyrics a --bogus" "lyrics a --song" "lyrics a b" "devices extra" "play a --device" "play a --key" "singalong a --tempo" "remove" "library extra"; do
  # shellcheck disable=SC2086 # the words are the arguments
  err=$("$tool" $args 2>&1 >/dev/null)
  rc=$?
  [ "$rc" -eq 2 ] || fail "'$args' exits $rc, not 2"
  echo "$err" | grep -q "^Aufruf: tirilo-tool" || fail "'$args' prints no usage"
done
out=$(mktemp -d)
for args in "play a --key 8" "play a --tempo 40" "singalong a --key x" "singalong a --tempo 151" "events" "events a --song 1" \
    "sheet -o $out/a.pdf" "sheet --song 1" "sheet --song 1 --all -o $out/a.pdf" "export --musicxml -o $out/a.xml" \
    "sheet --all --key 8 -o $out/a.pdf" "export --song 1 -o $out/a.xml" "export --song 1 --musicxml" \
    "sheet --list a --all -o $out/a.pdf" "sheet --list a" \
    "play --song 1 --device x -o $out/a.wav" "play --song 1 -o"; do
  # shellcheck disable=SC2086 # the words are the arguments
  err=$("$tool" $args 2>&1 >/dev/null)
  rc=$?
  [ "$rc" -eq 2 ] || fail "'$args' exits $rc, not 2"
  echo "$err" | grep -v "^QStandardPaths:" | head -n 1 | grep -q "^tirilo-tool: ." ||
    fail "'$args' does not say what is wrong after 'tirilo-tool: ': $err"
done
[ -z "$(ls "$out")" ] || fail "a wrong command line wrote $(ls "$out")"
rm -rf "$out"
# Every command's description stands apart from its name.
"$tool" --help | sed -n '/^Befehle:/,/^$/p' | awk 'NF > 1' | grep -v '^  [a-z]*   *[^ ]' &&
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

# The library: an own song by its id, a damaged folder named, a removal.
work=$(mktemp -d)
trap 'rm -f "$short"; rm -rf "$work"' EXIT
export TIRILO_LIBRARY_DIR="$work/lieder" XDG_DATA_HOME="$work/daten"
mkdir -p "$work/lieder/mein-lied" "$work/lieder/kaputt"
printf 'titel=Mein Lied\nmelodiekanal=0\n' >"$work/lieder/mein-lied/lied.txt"
cp "$source/resources/compiled/1SOUND" "$work/lieder/mein-lied/melodie.mid"
json=$("$tool" library --json 2>"$work/err") || fail "library --json exits $?"
echo "$json" | grep -q '^ {"id": "mein-lied", "title": "Mein Lied", "book": "Meine Lieder"' || fail "library --json: $json"
echo "$json" | grep -q '^\[$' || fail "library --json is no list: $json"
echo "$json" | grep -q '^ {"id": "19", "title": " Weißt du, wieviel Sternlein stehen", "book": "Tirilo"}' ||
  fail "library --json lacks song 19"
grep -q 'Ordner „kaputt“ wird übersprungen' "$work/err" || fail "the damaged folder is not named: $(cat "$work/err")"
[ "$("$tool" lyrics --song mein-lied 2>/dev/null)" = "$("$tool" lyrics "$source/resources/compiled/1SOUND" --song 1)" ] ||
  fail "lyrics --song mein-lied differs from the melody's lyrics"
"$tool" lyrics --song 6 | grep -q '"Ein Vogel wollte Hochzeit machen' || fail "lyrics --song 6"
for args in "lyrics --song nichts" "singalong --song 7" "remove 1" "remove nichts"; do
  # shellcheck disable=SC2086 # the words are the arguments
  "$tool" $args >/dev/null 2>&1
  rc=$?
  [ "$rc" -eq 1 ] || fail "'$args' exits $rc, not 1"
done
# A song the library does not have: the same words in every command.
for args in "lyrics --song nichts" "play --song nichts -o $work/a.wav" "sheet --song 99 -o $work/a.pdf" \
    "sheet --song nichts -o $work/a.pdf" "export --song nichts --musicxml -o $work/a.xml"; do
  # shellcheck disable=SC2086 # the words are the arguments
  "$tool" $args >/dev/null 2>"$work/err"
  rc=$?
  err=$(grep -v "^QStandardPaths:" "$work/err")
  [ "$rc" -eq 1 ] || fail "'$args' exits $rc, not 1"
  case $err in "tirilo-tool: es gibt kein Lied "*" (tirilo-tool library listet sie auf)") ;;
    *) fail "'$args' says: $err" ;; esac
done
[ -z "$(ls "$work"/a.* 2>/dev/null)" ] || fail "an unknown song wrote $(ls "$work"/a.*)"
err=$("$tool" lyrics 2>&1 >/dev/null)
[ $? -eq 2 ] && [ "$err" = "tirilo-tool: DATEI oder --song ID fehlt" ] || fail "lyrics without a song: $err"
# An outside file imported in memory sings as the melody it came from; once
# imported it is a song of the own book; a file no importer takes stores nothing.
cp "$source/resources/compiled/1SOUND" "$work/Entchen.MID"
[ "$("$tool" lyrics "$work/Entchen.MID" 2>/dev/null)" = "$("$tool" lyrics --song 1)" ] ||
  fail "lyrics of an outside file differ from the melody's"
out=$("$tool" import "$work/Entchen.MID" --title "Alle meine Entchen" --source "Test") || fail "import exits $?"
[ "$out" = "$(printf 'alle-meine-entchen\tAlle meine Entchen')" ] || fail "import says: $out"
[ -e "$work/lieder/alle-meine-entchen/import.mid" ] || fail "import keeps not the imported file"
"$tool" library | grep -q "^alle-meine-entchen	Meine Lieder	Alle meine Entchen$" || fail "library lacks the import"
[ "$("$tool" lyrics --song alle-meine-entchen 2>/dev/null)" = "$("$tool" lyrics --song 1)" ] ||
  fail "the imported song's lyrics differ"
printf 'kein Lied' >"$work/notiz.txt"
before=$(ls -A "$work/lieder" | wc -l)
"$tool" import "$work/notiz.txt" 2>"$work/err" >/dev/null && fail "import of a text file succeeds"
grep -q '^tirilo-tool: „notiz.txt“' "$work/err" || fail "import of a text file says: $(cat "$work/err")"
"$tool" import "$work/Entchen.MID" --picture "$work/notiz.txt" 2>"$work/err" >/dev/null && fail "a text file as picture"
grep -q 'Das Bild „notiz.txt“ kann nicht gelesen werden' "$work/err" || fail "bad picture: $(cat "$work/err")"
[ "$(ls -A "$work/lieder" | wc -l)" -eq "$before" ] || fail "a refused import left something"

# Notation: an .mxl exported by MuseScore sings its three verses, also two
# semitones up; of an ABC file with two tunes, --tune takes the second.
fixtures=$source/tests/import/fixtures
out=$("$tool" import "$fixtures/der-kleine-hase.mxl" 2>/dev/null) || fail "import of the .mxl exits $?"
[ "$out" = "$(printf 'der-kleine-hase\tDer kleine Hase')" ] || fail "import of the .mxl says: $out"
"$tool" lyrics --song der-kleine-hase | grep -q '"Morgens früh im grünen Gras hüpft ein kleiner Hase, "' ||
  fail "the .mxl's lyrics"
[ "$("$tool" singalong --song der-kleine-hase --key 2 2>/dev/null | grep -c '"event": "versepause"')" -eq 3 ] ||
  fail "the .mxl does not sing three verses"
# Its sheet in another key, engraved where LilyPond is installed; without
# LilyPond, and for a song from a MIDI file, a sheet without staff that says why.
"$tool" sheet --song der-kleine-hase --key 2 -o "$work/hase.pdf" 2>/dev/null || fail "sheet of an own song exits $?"
TIRILO_LILYPOND=none "$tool" sheet --song der-kleine-hase -o "$work/hase-ohne.pdf" 2>/dev/null ||
  fail "sheet of an own song without LilyPond exits $?"
"$tool" sheet --song alle-meine-entchen -o "$work/entchen.pdf" 2>/dev/null || fail "sheet of a MIDI song exits $?"
if command -v pdftotext >/dev/null 2>&1; then
  pdftotext "$work/hase.pdf" - | grep -q "in A-Dur · 4/4-Takt · Viertel = 96" || fail "the own sheet is not in A-Dur"
  pdftotext "$work/hase-ohne.pdf" - | tr '\n' ' ' | grep -q "Debian-Paket „lilypond“" || fail "without LilyPond: no line why"
  pdftotext "$work/entchen.pdf" - | tr '\n' ' ' | grep -q "MIDI- oder Karaoke-Datei" || fail "the MIDI song's sheet says not why"
fi
# Own songs as MusicXML: their notes from the file they came from, none from MIDI.
"$tool" export --song der-kleine-hase --musicxml --key 2 -o "$work/hase.musicxml" 2>/dev/null ||
  fail "export of an own MusicXML song exits $?"
grep -q '<text>Mor</text>' "$work/hase.musicxml" || fail "the exported song lacks its words"
err=$("$tool" export --song alle-meine-entchen --musicxml -o "$work/entchen.musicxml" 2>&1 >/dev/null)
[ $? -eq 1 ] || fail "export of a song from a MIDI file does not exit 1"
[ "$(echo "$err" | grep -v '^QStandardPaths:')" = "tirilo-tool: „Alle meine Entchen“ kommt aus einer MIDI- oder Karaoke-Datei; darin sind keine Noten, die sich als MusicXML schreiben ließen" ] ||
  fail "export of a song from a MIDI file says: $err"
if command -v abc2midi >/dev/null 2>&1; then
  out=$("$tool" import "$fixtures/der-kleine-hase.abc" --tune 2 2>/dev/null) || fail "import --tune 2 exits $?"
  [ "$out" = "$(printf 'kuckucksruf\tKuckucksruf')" ] || fail "import --tune 2 says: $out"
  # the tune taken, by its number
  "$tool" export --song kuckucksruf --musicxml -o "$work/kuckuck.musicxml" 2>/dev/null || fail "export of an ABC tune exits $?"
  grep -q '<work-title>Kuckucksruf</work-title>' "$work/kuckuck.musicxml" || fail "export of the second tune: not it"
  "$tool" import "$fixtures/der-kleine-hase.abc" --tune 5 2>"$work/err" >/dev/null && fail "import --tune 5 succeeds"
  grep -q 'kein Lied mit der Nummer 5' "$work/err" || fail "import --tune 5 says: $(cat "$work/err")"
fi

out=$("$tool" remove mein-lied) || fail "remove exits $?"
[ "$out" = "„Mein Lied“ liegt jetzt im Papierkorb." ] || fail "remove says: $out"
[ ! -e "$work/lieder/mein-lied" ] && [ -e "$work/daten/Trash/files/mein-lied/melodie.mid" ] || fail "remove: not in the trash"
[ -e "$work/lieder/kaputt" ] || fail "the damaged folder is gone"

# --key kinder: the key for children's voices, from the song's melody (song 1
# lies in C, c¹ to a¹, and goes up a tone); a file without one is refused.
pdf=$work/kinder.pdf
"$tool" sheet --song 1 --key kinder -o "$pdf" || fail "sheet --song 1 --key kinder exits $?"
if command -v pdftotext >/dev/null 2>&1; then
  pdftotext "$pdf" - | grep -q "in D-Dur" || fail "sheet --key kinder does not print song 1 in D-Dur"
fi
# A Singkreis's own songbook: the title page, the contents and each of its
# songs' sheets; a list that is not there is named.
export TIRILO_REGISTRY_DIR="$work/registry"
"$tool" list Morgenkreis 19 3 >/dev/null || fail "list Morgenkreis exits $?"
"$tool" sheet --list morgenkreis -o "$work/heft.pdf" 2>/dev/null || fail "sheet --list exits $?"
if command -v pdfinfo >/dev/null 2>&1; then
  pages=$(pdfinfo "$work/heft.pdf" 2>/dev/null | sed -n 's/^Pages: *//p')
  [ "$pages" = 4 ] || fail "sheet --list prints $pages pages, not 4"
  title=$(pdfinfo "$work/heft.pdf" 2>/dev/null | sed -n 's/^Title: *//p')
  [ "$title" = "Morgenkreis – Tirilo" ] || fail "sheet --list names its PDF \"$title\""
fi
if command -v pdftotext >/dev/null 2>&1; then
  cover=$(pdftotext -f 1 -l 1 "$work/heft.pdf" - 2>/dev/null | tr '\f\n' '  ' | tr -s ' ' | sed 's/^ //; s/ $//')
  [ "$cover" = "Morgenkreis Tirilo Liederheft mit 2 Kinderliedern" ] || fail "sheet --list's title page reads: $cover"
fi
"$tool" sheet --list Abendkreis -o "$work/abend.pdf" 2>"$work/err" && fail "sheet --list of no list succeeds"
grep -q "Einen Singkreis „Abendkreis“ gibt es nicht" "$work/err" || fail "sheet --list of no list says: $(cat "$work/err")"
"$tool" play "$short" --key kinder >/dev/null 2>&1
rc=$?
[ "$rc" -eq 2 ] || fail "play --key kinder on a file without a melody exits $rc, not 2"
echo "tirilo-tool command line is fine"
