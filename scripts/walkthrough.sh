#!/bin/bash
# A new user's path through the songbook, on the real program under Xvfb:
# cover, a second start that brings the first window forward and ends,
# contents, three titles under the pointer, "über Tirilo", "Hilfe" (the
# page's and panels' edges checked and saved zoomed), song 1 played, paused,
# played and stopped, fast clicks on play counting as slow ones, a grown-up's
# keys on song 1 (key, tempo, melody: notice and markers), back, song 19
# played, back, "Für Eltern" clicked and its controls reached in straight
# lines, "zurück"; then the same without the mouse:
# Enter on the cover, the arrow keys to title 5, Enter, Space plays and
# pauses, Escape back, Enter and Page Down to the next song, F11 into full
# screen and out, Escape twice back to the cover; "Meine Lieder": empty, a
# song added through the file dialog, sung, deleted from the parents'
# place into the trash, a file named to a second start offered for adding;
# "schliessen"; started again, song 1 still has its settings; a full own
# book of 40 songs turned through its double pages. The built-in
# synthesizer renders into a WAV file.
# Every step saves a screenshot and checks what it must show; the script ends
# with the name of the first step that fails (exit 1), or 0 when all passed.
#
#   scripts/walkthrough.sh [PROGRAM] [SHOT_DIR] [--docs[=DIR]]
#
# PROGRAM defaults to build/src/app/tirilo, SHOT_DIR to build/walkthrough.
# --docs refreshes the README's pictures in docs/screenshots (or DIR): the
# cover, contents and song pages cut to the page (cover.png, contents.png,
# song.png), the lyrics while sung, twice their size (lyrics-crop.png), and
# the notice and the parents' place (notice.png, parents.png), an empty and
# a full "Meine Lieder" and the add dialog (own-empty.png, own-full.png,
# add-dialog.png).
# Exit code 77: Xvfb, xdotool, ImageMagick or sox is missing (skipped).
set -u

here=$(cd "$(dirname "$0")" && pwd)
docs="" positional=()
for arg in "$@"; do
  case "$arg" in
    --docs) docs=$here/../docs/screenshots ;;
    --docs=*) docs=${arg#--docs=} ;;
    *) positional+=("$arg") ;;
  esac
done
program=${positional[0]:-$here/../build/src/app/tirilo}
shots=${positional[1]:-$here/../build/walkthrough}
[ -z "$docs" ] || mkdir -p "$docs"

for tool in Xvfb xdotool import convert sox python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "walkthrough: skipped, $tool is missing"
    exit 77
  fi
done
[ -x "$program" ] || { echo "walkthrough: no program at $program"; exit 1; }
[ -f "$here/shotcheck.py" ] || { echo "walkthrough: $here/shotcheck.py is missing"; exit 1; }

SW=1024 SH=768
# The pages are centred: integer divisions as the start-up does them.
OX=$(( (SW - 790) / 2 )) OY=$(( (SH - 570) / 2 ))
TIMEOUT=${WALKTHROUGH_TIMEOUT:-90} # seconds a step may wait for what it must show

mkdir -p "$shots"
rm -f "$shots"/*.png
work=$(mktemp -d)
xvfb_pid="" app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

step="start"
started=$(date +%s)
fail() {
  echo "walkthrough: FAILED at step \"$step\": $*"
  [ -n "${saved:-}" ] && echo "walkthrough: last screenshot $saved"
  exit 1
}
say() { echo "walkthrough: [$(( $(date +%s) - started ))s] $step: $*"; }

# Xvfb picks a free display and writes its number.
Xvfb -displayfd 3 -screen 0 ${SW}x${SH}x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb
export TIRILO_REGISTRY_DIR="$work/registry"
# The own songs and the trash they are deleted into: this run's own,
# never the user's "Meine Lieder".
export TIRILO_LIBRARY_DIR="$work/library"
export XDG_DATA_HOME="$work/data"
# The machine's settings for every user: the parents' place without its sum.
printf 'elternfrage = nein\n' >"$work/tirilo.conf"
export TIRILO_SYSTEM_CONF="$work/tirilo.conf"
export TIRILO_SYNTH_WAV="$work/synth.wav"
wav=$TIRILO_SYNTH_WAV

# Pointer off the pages before the window appears.
xdotool mousemove $((SW - 2)) $((SH - 2))

n=0
shot=""
name=""
# Takes a screenshot; keep saves it under the step's name.
snap() {
  shot="$work/shot.ppm"
  import -window root -depth 8 "ppm:$shot" 2>/dev/null || fail "no screenshot"
}
keep() {
  convert "$shot" "$shots/$(printf %02d "$n")-$1.png"
  saved="$shots/$(printf %02d "$n")-$1.png"
}

# Counts in the last screenshot (page coordinates), one answer per query.
look() { python3 "$here/shotcheck.py" "$shot" "$OX" "$OY" "$@"; }

# Waits until the shell condition holds on a fresh screenshot, polling;
# fails with `why` after the timeout. The last screenshot is kept.
await() {
  local condition=$2 why=$3 deadline=$(( $(date +%s) + TIMEOUT ))
  name=$1
  n=$((n + 1))
  while :; do
    [ -n "$app_pid" ] && ! kill -0 "$app_pid" 2>/dev/null && { keep "$name"; fail "the program ended"; }
    snap
    if eval "$condition"; then keep "$name"; say "ok"; return 0; fi
    [ "$(date +%s)" -ge "$deadline" ] && { keep "$name"; fail "$why (waited ${TIMEOUT}s)"; }
    sleep 0.2
  done
}

# Page coordinates to the screen.
point() { xdotool mousemove $((OX + $1)) $((OY + $2)); }
click() { point "$1" "$2"; sleep 0.2; xdotool click 1; }

# The WAV grows in real time; its size marks a moment of the song.
mark() { stat -c %s "$wav"; }
# Peak amplitude (0..1) between two marks, the bytes read as raw PCM.
peak() {
  local from=$1 to=$2
  from=$(( (from - 44) / 4 * 4 + 44 ))
  tail -c +$((from + 1)) "$wav" | head -c $((to - from)) >"$work/part.raw"
  sox -t raw -r 44100 -e signed -b 16 -c 2 "$work/part.raw" -n stat 2>&1 |
    awk '/Maximum amplitude/ { print $3 }'
}
louder() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
# Sound between two marks, or silence.
sounds() { local p; p=$(peak "$1" "$2"); louder "$p" 0.05 || fail "no sound in the WAV (peak $p)"; say "sound, peak $p"; }
silent() { local p; p=$(peak "$1" "$2"); louder 0.01 "$p" || fail "sound in the WAV (peak $p)"; say "silence, peak $p"; }
second() { echo $((44100 * 4)); } # bytes of one second of 16-bit stereo at 44100 Hz
# Waits until the WAV has grown by `seconds` since the mark.
grown() {
  local deadline=$(( $(date +%s) + TIMEOUT + $2 ))
  while [ $(( $(mark) - $1 )) -lt $(( $2 * $(second) )) ]; do
    [ "$(date +%s)" -ge "$deadline" ] && fail "the WAV stopped growing"
    sleep 0.1
  done
}
# Waits until half a second of the WAV is sound (or silence): a click is
# taken up when the program gets to it, on a slow machine later.
await_wav() {
  local want=$1 deadline=$(( $(date +%s) + TIMEOUT )) from p
  while :; do
    from=$(mark)
    while [ $(( $(mark) - from )) -lt $(( $(second) / 2 )) ]; do
      [ "$(date +%s)" -ge "$deadline" ] && fail "the WAV stopped growing"
      sleep 0.05
    done
    p=$(peak "$from" "$(mark)")
    if [ "$want" = sound ]; then louder "$p" 0.05 && return 0; else louder 0.01 "$p" && return 0; fi
    [ "$(date +%s)" -ge "$deadline" ] && fail "the WAV does not turn to $want (peak $p, waited ${TIMEOUT}s)"
  done
}

# Places on the pages (page coordinates).
TITLE1="195 56" TITLE2="195 83" TITLE5="195 164" TITLE19="597 407"
PREVIEW="472,40,250,250"       # the info area
LYRICS="136,496,633,57"        # the lyrics display
PLAY="88 504" STOP="40 504" BACK_SONG="63 548"

count() { look "$1" | head -n1; }

############################################################################
step="start: cover shown"
"$program" >"$work/program.log" 2>&1 &
app_pid=$!
await cover '[ "$(count 0,300,3,100:page)" -ge 280 ] && [ "$(count 300,60,200,100:dark)" -ge 10000 ] && [ "$(count 155,506,162,48:yellow)" -ge 1000 ]' \
  "the cover (page colour, night sky, the buttons) is not shown"
[ -n "$docs" ] && convert "$saved" -crop 790x570+$OX+$OY +repage "$docs/cover.png"

step="second start"
# A double click too many on the menu entry: the second songbook brings the
# first window back onto the screen (here taken off it, as a minimised window
# is) and ends at once, before it opens a device or the WAV.
window=$(xdotool search --onlyvisible --name '^Tirilo$' | head -n1)
[ -n "$window" ] || fail "the songbook's window is not found"
windows=$(xdotool search --name '^Tirilo$' | wc -l)
xdotool windowunmap --sync "$window"
before=$(mark)
timeout "$TIMEOUT" "$program" >"$work/second.log" 2>&1
code=$?
[ "$code" -eq 0 ] || fail "the second start ended with code $code: $(tail -n3 "$work/second.log")"
kill -0 "$app_pid" 2>/dev/null || fail "the first songbook ended"
[ "$(xdotool search --name '^Tirilo$' | wc -l)" -eq "$windows" ] || fail "the second start left a window"
await second-start '[ "$(xdotool search --onlyvisible --name "^Tirilo\$" | head -n1)" = "$window" ] && [ "$(count 300,60,200,100:dark)" -ge 10000 ]' \
  "the first window does not come back after the second start"
[ "$(mark)" -ge "$before" ] || fail "the recording was cut by the second start"
say "the second start ended with 0, the first window is shown again"

step="zu den Liedern"
click 236 530
await contents '[ "$(count 300,60,200,100:dark)" -lt 2000 ] && [ "$(count 45,46,300,20:text)" -ge 40 ]' \
  "the contents page with its titles is not shown"
first_preview=$(look "$PREVIEW:hash")

step="hover title 1"
point $TITLE1
await title1 '[ "$(count 45,46,300,20:red)" -ge 40 ]' "title 1 does not light up"
h1=$(look "$PREVIEW:hash")
[ "$h1" = "$first_preview" ] || fail "the info area does not show the preview of song 1"
[ -n "$docs" ] && convert "$saved" -crop 790x570+$OX+$OY +repage "$docs/contents.png"

step="hover title 2"
point $TITLE2
await title2 '[ "$(count 45,73,300,20:red)" -ge 40 ] && [ "$(look $PREVIEW:hash)" != "$h1" ] && [ "$(count 45,46,300,20:red)" -eq 0 ]' \
  "title 2 does not light up with its preview, or title 1 stays red"
h2=$(look "$PREVIEW:hash")

step="hover title 5"
point $TITLE5
await title5 '[ "$(count 45,154,300,20:red)" -ge 40 ] && [ "$(look $PREVIEW:hash)" != "$h2" ] && [ "$(look $PREVIEW:hash)" != "$h1" ]' \
  "title 5 does not light up with its preview"

step="über Tirilo"
point 755 486
# The about panel: mostly page colour, the duckling's yellow at its top right.
await about '[ "$(count $PREVIEW:page)" -ge 40000 ] && [ "$(count 639,56,65,49:yellow)" -ge 200 ]' \
  "the about panel is not shown"

# Edges, zoomed for a look: the outer rims of the open book (its dark
# outline on both sides, inside the page) and the panel's right edge, which
# must hide the preview to its last column.
zoom() { convert "$shot" -crop "$3x$4+$((OX + $1))+$((OY + $2))" +repage -scale 600% "$shots/$(printf %02d "$n")-zoom-$5.png"; }
zoom 0 0 40 60 book-top-left
zoom 750 0 40 60 book-top-right
zoom 750 420 40 50 book-bottom-right
zoom 700 20 40 60 panel-right
[ "$(count 0,60,6,350:dark)" -ge 300 ] || fail "the left page's outline is not whole"
[ "$(count 784,60,6,350:dark)" -ge 300 ] || fail "the right page's outline is cut off"
[ "$(count 721,40,1,250:page)" -ge 245 ] || fail "a column of the preview shows beside the about panel"

step="Hilfe"
point 765 502
# The help panel: the device line in red, no duckling.
await help '[ "$(count 480,188,241,16:red)" -ge 30 ] && [ "$(count 639,56,65,49:yellow)" -lt 50 ]' \
  "the help panel with the device line does not replace the about panel"
[ "$(count 721,40,1,250:page)" -ge 245 ] || fail "a column of the preview shows beside the help panel"

step="open song 1"
point $TITLE1
sleep 0.3
xdotool click 1
# Ready: the song picture and the first two lines, nothing highlighted.
await song1-ready '[ "$(count 5,4,780,470:page)" -lt 200000 ] && [ "$(count $LYRICS:text)" -ge 100 ] && [ "$(count $LYRICS:red)" -eq 0 ]' \
  "song 1 is not ready (picture and first lines)"

step="play song 1"
played=$(mark)
click $PLAY
await song1-singing '[ "$(count $LYRICS:red)" -ge 20 ]' "no syllable turns red while singing"
if [ -n "$docs" ]; then
  convert "$saved" -crop 790x570+$OX+$OY +repage "$docs/song.png"
  IFS=, read -r lx ly lw lh <<<"$LYRICS"
  convert "$saved" -crop ${lw}x${lh}+$((OX + lx))+$((OY + ly)) +repage -scale 200% "$docs/lyrics-crop.png"
fi
grown "$played" 10
sounds $((played + $(second))) "$(mark)"

step="pause"
click $PLAY
await_wav silence
paused=$(mark)
grown "$paused" 2
silent "$paused" "$(mark)"
n=$((n + 1)); snap; keep paused

step="play again"
click $PLAY
await_wav sound
resumed=$(mark)
grown "$resumed" 2
sounds "$resumed" "$(mark)"
await song1-resumed '[ "$(count $LYRICS:red)" -ge 20 ]' "no red syllable after play again"

step="Alt+T while singing"
# Choosing the device again reopens the built-in synthesizer: the recording
# goes on in the same file, nothing of it lost.
before=$(mark)
xdotool key alt+t
sleep 1
after=$(mark)
[ "$after" -ge "$before" ] || fail "Alt+T cut the recording from $before to $after bytes"
grown "$after" 1
say "the recording went on from $before bytes to $(mark)"

step="stop"
click $STOP
await song1-stopped '[ "$(count $LYRICS:red)" -eq 0 ] && [ "$(count $LYRICS:text)" -ge 100 ]' \
  "after stop the first lines are not shown without highlight"
await_wav silence
stopped=$(mark)
grown "$stopped" 2
silent "$stopped" "$(mark)"

step="fast clicks"
# Children click fast: three quick clicks end playing, as three slow ones
# (play, pause, play) would; two more end playing again; one more pauses.
point $PLAY
sleep 0.3
xdotool click --repeat 3 --delay 90 1
await_wav sound
await song1-three-clicks '[ "$(count $LYRICS:red)" -ge 20 ]' "three fast clicks do not end playing"
sleep 1
xdotool click --repeat 2 --delay 90 1
sleep 1
await_wav sound
xdotool click 1
await_wav silence
n=$((n + 1)); snap; keep fast-clicks-paused
say "three fast clicks play, two more still play, one more pauses"
click $STOP
await song1-stopped-again '[ "$(count $LYRICS:red)" -eq 0 ]' "stop after the fast clicks does not reset the lyrics"

# The notice lies over the middle of the picture: page colour, dark blue text.
NOTICE="200,210,390,60" MARKERS="545,4,240,18"
step="grown-ups' keys on song 1"
markers_before=$(count $MARKERS:text)
for key in alt+Right alt+Right alt+Down alt+Down; do xdotool key $key; sleep 0.1; done
await notice-tempo '[ "$(count $NOTICE:page)" -ge 4000 ] && [ "$(count $NOTICE:text)" -ge 100 ]' \
  "no notice over the picture after Alt+arrows"
xdotool key alt+m
await notice-melody '[ "$(count $NOTICE:page)" -ge 4000 ] && [ "$(count $MARKERS:text)" -ge $((markers_before + 100)) ]' \
  "no notice or no markers after Alt+M"
[ -n "$docs" ] && convert "$saved" -crop 790x570+$OX+$OY +repage "$docs/notice.png"
await notice-gone '[ "$(count $NOTICE:page)" -lt 1000 ] && [ "$(count $MARKERS:text)" -ge $((markers_before + 100)) ]' \
  "the notice does not go after a moment, or the markers go with it"

step="back from song 1"
click $BACK_SONG
await back1 '[ "$(count 45,46,300,20:text)" -ge 40 ] && [ "$(look $PREVIEW:hash)" = "$h1" ]' \
  "the contents page does not show the preview it showed before the song"

step="open song 19"
point $TITLE19
sleep 0.3
xdotool click 1
await song19-ready '[ "$(count $LYRICS:text)" -ge 100 ] && [ "$(count $LYRICS:red)" -eq 0 ]' "song 19 is not ready"

step="play song 19"
played=$(mark)
click $PLAY
await song19-singing '[ "$(count $LYRICS:red)" -ge 20 ]' "no syllable of song 19 turns red"
grown "$played" 5
sounds $((played + $(second))) "$(mark)"

step="back from song 19"
click $BACK_SONG
await back19 '[ "$(count 45,397,300,20:text)" -ge 40 ]' "the contents page is not shown again"

step="Für Eltern"
# A click opens the parents' place over the darkened page (this machine's
# settings leave out the sum); it stays when the pointer goes.
[ "$(count 0,480,300,80:page)" -ge 20000 ] || fail "the page below the book is not in the page colour"
click 760 518
PLACE_FREE="420,290,300,40"      # room inside the place, right of its song's rows
await parents '[ "$(count $PLACE_FREE:page)" -ge 10000 ] && [ "$(count 0,480,300,80:page)" -lt 100 ]' \
  "the parents' place does not open on a click"
[ -n "$docs" ] && convert "$saved" -crop 790x570+$OX+$OY +repage "$docs/parents.png"
song_row=$(look "140,175,180,12:hash")

# Straight from the link to a control, across the titles and the links
# beneath: the place stays and keeps its song; the control takes the click.
straight() {
  local x0=760 y0=518 x1=$1 y1=$2 i
  for i in $(seq 1 25); do
    point $(( x0 + (x1 - x0) * i / 25 )) $(( y0 + (y1 - y0) * i / 25 ))
    sleep 0.02
  done
}
step="Für Eltern: straight to Tonart +"
key_row=$(look "180,200,130,22:hash")
straight 329 210
sleep 0.3
snap
[ "$(count $PLACE_FREE:page)" -ge 10000 ] || { keep place-crossed; fail "the place went as the pointer crossed the page"; }
[ "$(look 140,175,180,12:hash)" = "$song_row" ] || { keep place-crossed; fail "the place changed its song"; }
xdotool click 1
await place-key '[ "$(look 180,200,130,22:hash)" != "$key_row" ] && [ "$(count $PLACE_FREE:page)" -ge 10000 ]' \
  "Tonart + does not change the key in the place"
step="Für Eltern: straight to schließen"
straight 696 121
sleep 0.3
xdotool click 1
await place-closed '[ "$(count 0,480,300,80:page)" -ge 20000 ]' "✕ schließen does not close the place"

step="zurück"
click 394 514
await cover-again '[ "$(count 300,60,200,100:dark)" -ge 10000 ]' "the cover is not shown again"

############################################################################
# The keyboard alone (the pointer off the pages).
xdotool mousemove $((SW - 2)) $((SH - 2))

step="keys: Enter on the cover"
xdotool key Return
# (The preview of song 19 is a night picture: the sky is looked for left of it.)
await keys-contents '[ "$(count 100,60,150,100:dark)" -lt 500 ] && [ "$(count 45,46,300,20:text)" -ge 40 ]' \
  "Enter does not open the contents page"
before=$(look "$PREVIEW:hash")

step="keys: first arrow"
# The first arrow lights the first title, its preview in the info area.
xdotool key Down
await keys-title1 '[ "$(count 45,46,300,20:red)" -ge 40 ] && [ "$(count $PREVIEW:page)" -lt 20000 ]' \
  "the first arrow key does not light title 1 with its preview"

step="keys: arrows to title 5"
xdotool key Down Down Down Down
await keys-title5 '[ "$(count 45,154,300,20:red)" -ge 40 ] && [ "$(count 45,127,300,20:red)" -eq 0 ] && [ "$(look $PREVIEW:hash)" != "$before" ]' \
  "the arrow keys do not light title 5 alone with its preview"

step="keys: Enter opens song 5"
xdotool key Return
await keys-song5 '[ "$(count $LYRICS:text)" -ge 100 ] && [ "$(count $LYRICS:red)" -eq 0 ]' "song 5 is not ready"
song5=$(look "5,4,780,470:hash")

step="keys: Space plays"
played=$(mark)
xdotool key space
await keys-singing '[ "$(count $LYRICS:red)" -ge 20 ]' "Space does not start the singing"
grown "$played" 4
sounds $((played + $(second))) "$(mark)"

step="keys: Space pauses"
xdotool key space
await_wav silence
paused=$(mark)
grown "$paused" 2
silent "$paused" "$(mark)"

step="keys: Escape back"
xdotool key Escape
# Back on the contents page the title the keys lit is lit again.
await keys-back '[ "$(count 45,154,300,20:red)" -ge 40 ] && [ "$(count 5,4,780,470:page)" -ge 50000 ]' \
  "Escape does not go back to the contents page with title 5 lit"

step="keys: Page Down to the next song"
xdotool key Return
await keys-song5-again '[ "$(count $LYRICS:text)" -ge 100 ] && [ "$(look 5,4,780,470:hash)" = "$song5" ]' \
  "Enter does not open the lit song 5 again"
xdotool key Next
await keys-song6 '[ "$(count $LYRICS:text)" -ge 100 ] && [ "$(look 5,4,780,470:hash)" != "$song5" ]' \
  "Page Down does not open the next song"

step="keys: F11 full screen"
# The page fills the screen's height, scaled: the song picture reaches into
# what is the page's margin outside full screen.
xdotool key F11
await keys-fullscreen '[ "$(python3 "$here/shotcheck.py" "$shot" 0 0 "$((OX - 60)),300,40,100:page" | head -n1)" -eq 0 ]' \
  "F11 does not scale the page to the screen"
[ -n "$docs" ] && [ -n "${FULLSCREEN_DOCS:-}" ] && convert "$saved" "$docs/fullscreen-song.png"

step="keys: F11 back"
xdotool key F11
await keys-window '[ "$(python3 "$here/shotcheck.py" "$shot" 0 0 "$((OX - 60)),300,40,100:page" | head -n1)" -ge 4000 ] && [ "$(count $LYRICS:text)" -ge 100 ]' \
  "F11 does not bring the page back to its size"

step="keys: Escape twice to the cover"
xdotool key Escape
await keys-contents-again '[ "$(count 45,46,300,20:text)" -ge 40 ]' "Escape does not leave the song page"
xdotool key Escape
await keys-cover '[ "$(count 300,60,200,100:dark)" -ge 10000 ]' "Escape does not go back to the cover"

############################################################################
# Meine Lieder: the empty book, a song added through the file dialog, sung
# and removed again (into the trash of this run's own data folder).
OWN_WAY="597 514"            # "Meine Lieder ›" on the contents page
OWN_EMPTY="60,120,270,130"   # the empty book's sentence
OWN_ADD="195 299"            # its "Lied hinzufügen …"
OWN_TITLE1="195 56" OWN_SLOT1="45,46,300,20"
OWN_NEXT="597 514"           # "nächste Seite ›"
song_file="$work/Kleine Schnecke.mid"
python3 "$here/testsong.py" "$song_file" || fail "no song file for the file dialog"

# A label's text, at rest or lit.
shown() { echo $(( $(count "$1:text") + $(count "$1:red") )); }
# A dialog window of the songbook by its title (a regular expression).
# (Only one of some size: a list's pop-up may carry a title too.)
dialog_window() {
  local w
  for w in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)"
    [ "${WIDTH:-0}" -ge 200 ] && [ "${HEIGHT:-0}" -ge 80 ] && { echo "$w"; return; }
  done
}
await_dialog() {
  local deadline=$(( $(date +%s) + TIMEOUT )) w=""
  while [ -z "$w" ]; do
    [ "$(date +%s)" -ge "$deadline" ] && fail "no window \"$1\" (waited ${TIMEOUT}s)"
    sleep 0.2
    w=$(dialog_window "$1")
  done
  echo "$w"
}

step="Meine Lieder: empty"
xdotool key Return
await own-contents '[ "$(count 45,46,300,20:text)" -ge 40 ] && [ "$(count 477,504,240,20:text)" -ge 40 ]' \
  "the contents page does not show the way to Meine Lieder"
click $OWN_WAY
await own-empty '[ "$(count $OWN_EMPTY:text)" -ge 300 ] && [ "$(count $OWN_SLOT1:text)" -lt 10 ]' \
  "the empty own book does not say how to add a song"
[ -n "$docs" ] && convert "$saved" -crop 790x570+$OX+$OY +repage "$docs/own-empty.png"

step="Meine Lieder: add a song by the file dialog"
click $OWN_ADD
chooser=$(await_dialog '^Lied-Datei w')
say "the file dialog is open"
xdotool windowfocus --sync "$chooser" 2>/dev/null
sleep 0.5
xdotool type --delay 20 "$song_file"
xdotool key Return
adder=$(await_dialog '^Lied hinzuf')
sleep 0.5
n=$((n + 1)); snap; keep add-dialog
eval "$(xdotool getwindowgeometry --shell "$adder")"
[ -n "$docs" ] && convert "$shot" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$docs/add-dialog.png"
convert "$shot" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shots/$(printf %02d "$n")-add-dialog-window.png"
xdotool windowfocus --sync "$adder" 2>/dev/null
xdotool key Return
await own-added '[ "$(count $OWN_SLOT1:text)" -ge 40 ] && [ "$(count $OWN_EMPTY:text)" -lt 100 ] && [ -z "$(dialog_window "^Lied hinzuf")" ]' \
  "the added song is not in the own book"
[ "$(ls "$TIRILO_LIBRARY_DIR" | wc -l)" -eq 1 ] || fail "the library folder does not hold one song: $(ls "$TIRILO_LIBRARY_DIR")"
added=$(ls "$TIRILO_LIBRARY_DIR")
# A full book for later: the song's folder 40 times under other titles,
# without its pictures, so that each shows the default one with its title.
full="$work/full-library"
mkdir -p "$full"
for i in $(seq 1 40); do
  cp -r "$TIRILO_LIBRARY_DIR/$added" "$full/lied-$i"
  sed -i "s/^titel=.*/titel=Lied Nummer $i/" "$full/lied-$i/lied.txt"
  rm -f "$full/lied-$i"/bild.jpg "$full/lied-$i"/bild-gross.jpg "$full/lied-$i"/vorschau.jpg
done

step="Meine Lieder: sing the song"
point $OWN_TITLE1
sleep 0.3
xdotool click 1
# Its default picture: the title in the songbook's blue, a sun in its corner.
await own-ready '[ "$(count 5,4,780,470:text)" -ge 1500 ] && [ "$(count 5,4,200,150:yellow)" -ge 300 ] && [ "$(count $LYRICS:text)" -ge 100 ] && [ "$(count $LYRICS:red)" -eq 0 ]' \
  "the own song is not ready (its picture whole and its first line)"
played=$(mark)
click $PLAY
await own-singing '[ "$(count $LYRICS:red)" -ge 20 ]' "no syllable of the own song turns red"
grown "$played" 3
sounds $((played + $(second))) "$(mark)"
click $BACK_SONG
await own-back '[ "$(count $OWN_SLOT1:text)" -ge 40 ] && [ "$(count 5,4,780,470:page)" -ge 50000 ]' \
  "the song page does not lead back to the own book"

step="Meine Lieder: delete the song from the parents' place"
xdotool key Escape
await own-to-contents-first '[ "$(count 45,46,300,20:text)" -ge 40 ]' "Escape does not lead to the contents page"
click 760 518
await own-place '[ "$(count $PLACE_FREE:page)" -ge 10000 ]' "the parents' place does not open"
click 508 393
lister=$(await_dialog '^Meine Lieder$')
n=$((n + 1)); snap; keep own-list
xdotool windowfocus --sync "$lister" 2>/dev/null
xdotool key alt+l
asker=$(await_dialog '^Lied l')
n=$((n + 1)); snap; keep own-delete-asked
xdotool windowfocus --sync "$asker" 2>/dev/null
# The question's default keeps the song; the other button deletes it.
xdotool key shift+Tab space
deadline=$(( $(date +%s) + TIMEOUT ))
while [ -d "$TIRILO_LIBRARY_DIR/$added" ]; do
  [ "$(date +%s)" -ge "$deadline" ] && fail "the song's folder stays in the library"
  sleep 0.2
done
ls "$XDG_DATA_HOME/Trash/files" | grep -q "^$added" || fail "the song is not in the trash: $(ls -R "$XDG_DATA_HOME" | head)"
told=$(await_dialog '^Lied l')
n=$((n + 1)); snap; keep own-deleted-told
xdotool windowfocus --sync "$told" 2>/dev/null
xdotool key Return
sleep 0.5
xdotool windowfocus --sync "$lister" 2>/dev/null
xdotool key Escape
await own-list-closed '[ -z "$(dialog_window "^Meine Lieder\$")" ]' "the list of the own songs does not close"
xdotool key Escape
await own-place-closed '[ "$(count 0,480,300,80:page)" -ge 20000 ]' "the parents' place does not close"
say "the song went into the trash"
click $OWN_WAY
await own-empty-again '[ "$(count $OWN_EMPTY:text)" -ge 300 ]' "the own book is not empty again"

step="Meine Lieder: a file named to a second start"
# As from the file manager: the running songbook offers the file for
# adding; left with Escape, nothing is added.
timeout "$TIMEOUT" "$program" "$song_file" >"$work/second-file.log" 2>&1
code=$?
[ "$code" -eq 0 ] || fail "the second start with a file ended with code $code: $(tail -n3 "$work/second-file.log")"
handed=$(await_dialog '^Lied hinzuf')
n=$((n + 1)); snap; keep own-handed-over
xdotool windowfocus --sync "$handed" 2>/dev/null
xdotool key Escape
await own-handed-left '[ -z "$(dialog_window "^Lied hinzuf")" ] && [ "$(count $OWN_EMPTY:text)" -ge 300 ]' \
  "the add dialog does not go on Escape, or the book is no longer empty"
[ -z "$(ls "$TIRILO_LIBRARY_DIR")" ] || fail "a song was added although the dialog was left"
click 394 514
await own-back-to-contents '[ "$(count 45,46,300,20:text)" -ge 40 ]' "zurück does not lead to the contents page"
xdotool mousemove $((SW - 2)) $((SH - 2))
xdotool key Escape
await own-to-cover '[ "$(count 300,60,200,100:dark)" -ge 10000 ]' "Escape does not go back to the cover"

step="schliessen"
click 553 530
deadline=$(( $(date +%s) + TIMEOUT ))
while kill -0 "$app_pid" 2>/dev/null; do
  [ "$(date +%s)" -ge "$deadline" ] && fail "the program does not end"
  sleep 0.2
done
wait "$app_pid"
code=$?
app_pid=""
[ "$code" -eq 0 ] || fail "the program ended with code $code: $(tail -n5 "$work/program.log")"
say "the program ended"

step="started again: song 1 keeps its settings"
"$program" >"$work/program2.log" 2>&1 &
app_pid=$!
await cover2 '[ "$(count 155,506,162,48:yellow)" -ge 1000 ]' "the cover is not shown again"
click 236 530
await contents2 '[ "$(count 45,46,300,20:text)" -ge 40 ]' "the contents page is not shown again"
point $TITLE1
sleep 0.3
xdotool click 1
await song1-remembered '[ "$(count $LYRICS:text)" -ge 100 ] && [ "$(count $MARKERS:text)" -ge $((markers_before + 100)) ]' \
  "song 1 does not show its remembered settings"
xdotool key alt+0
await song1-own '[ "$(count $MARKERS:text)" -le $((markers_before + 20)) ]' "Alt+0 leaves the markers"
kill "$app_pid"
wait "$app_pid" 2>/dev/null
app_pid=""

step="Meine Lieder: a full book"
# 40 songs: three double pages, turned with "nächste Seite".
TIRILO_LIBRARY_DIR="$full" "$program" >"$work/program3.log" 2>&1 &
app_pid=$!
await full-cover '[ "$(count 155,506,162,48:yellow)" -ge 1000 ]' "the cover is not shown"
xdotool key Return
await full-contents '[ "$(count 477,504,240,20:text)" -ge 40 ]' "the contents page is not shown"
click $OWN_WAY
await full-page1 '[ "$(count 45,46,300,20:text)" -ge 40 ] && [ "$(count 447,397,300,20:text)" -ge 40 ] && [ "$(shown 477,504,240,20)" -ge 40 ]' \
  "the full own book's first double page is not shown with its titles and the page turn"
[ -n "$docs" ] && convert "$saved" -crop 790x570+$OX+$OY +repage "$docs/own-full.png"
page1=$(look "45,46,300,372:hash")
click $OWN_NEXT
await full-page2 '[ "$(count 45,46,300,20:text)" -ge 40 ] && [ "$(look 45,46,300,372:hash)" != "$page1" ] && [ "$(shown 75,504,240,20)" -ge 40 ]' \
  "nächste Seite does not turn to the second double page"
click $OWN_NEXT
await full-page3 '[ "$(count 45,46,300,20:text)" -ge 40 ] && [ "$(count 45,154,300,20:text)" -lt 10 ] && [ "$(shown 477,504,240,20)" -lt 10 ]' \
  "the last double page does not show the last four titles alone"
kill "$app_pid"
wait "$app_pid" 2>/dev/null
app_pid=""

echo "walkthrough: all steps passed in $(( $(date +%s) - started ))s; screenshots in $shots"
