#!/bin/sh
# Installs the Debian packages the songbook needs, on Debian 12 (bookworm)
# and 13 (trixie).
# usage: scripts/install-deps.sh [run|test]
#   run   what building and running the songbook needs (scripts/run.sh)
#   test  that and what the tests, fuzzers, walkthrough and package need
#         (the default; scripts/test.sh, scripts/package.sh)
# Asks apt only for what is missing: where all is installed it calls neither
# apt nor sudo, so it also passes for a user without sudo. apt's own output
# goes to build/install-deps.log; the terminal gets one line per phase.
set -eu
cd "$(dirname "$0")/.."
set=${1:-test}

# Building and running: compiler, CMake, Qt and its German texts, ALSA,
# FluidSynth and a sound font, the sound server's client library, libjpeg,
# libzip (.mxl) and abcmidi (ABC) for own songs, LilyPond for their sheets,
# the face, and the renderer of the menu icons.
RUN_PKGS="cmake ninja-build g++ pkg-config
qt6-base-dev qt6-svg-dev qt6-qpa-plugins libgl-dev qt6-translations-l10n
libasound2-dev libfluidsynth-dev timgm6mb-soundfont libpulse-dev
libjpeg62-turbo-dev libzip-dev abcmidi lilypond fonts-freefont-ttf librsvg2-bin"
# The tests, benchmarks, fuzzers and soak (clang), the walkthrough under
# Xvfb, the screen reader's view (at-spi on its own D-Bus session), the
# sound measured (sox, aubio), the full sound font the sound tests compare,
# and the package's own checks.
TEST_PKGS="libgtest-dev libgmock-dev libbenchmark-dev
fluidsynth fluid-soundfont-gm fonts-dejavu-core pulseaudio-utils libasound2-plugins
sox aubio-tools vorbis-tools xvfb xauth x11-utils xdotool
python3 imagemagick poppler-utils python3-pyatspi at-spi2-core dbus-daemon
desktop-file-utils appstream dpkg-dev file lintian
clang libclang-rt-dev"
case $(. /etc/os-release && echo "${VERSION_CODENAME:-}") in
  # Debian 13's qt6-base-dev brings Qt's OpenGL headers itself; on 12 they
  # are a package of their own.
  bookworm) RUN_PKGS="$RUN_PKGS libqt6opengl6-dev" ;;
  # Python 3.13 left out audioop, which bench/live_sound.py uses.
  *) TEST_PKGS="$TEST_PKGS python3-audioop-lts" ;;
esac

# What is installed, and every name an installed package provides (a name
# that is only provided, such as libqt6opengl6-dev on Debian 13, counts as
# installed once its provider is).
have=$(dpkg-query -W -f='${db:Status-Abbrev}|${Package}|${Provides}\n' 2>/dev/null |
  awk -F'|' '$1 ~ /^ii/ { print $2; n = split($3, p, ", "); for (i = 1; i <= n; i++) { sub(/ .*/, "", p[i]); print p[i] } }')
installed() { printf '%s\n' "$have" | grep -qx -- "$1"; }

case $set in
  run) PKGS=$RUN_PKGS ;;
  test)
    PKGS="$RUN_PKGS $TEST_PKGS"
    # The sound-server tests start a private PulseAudio. A desktop whose
    # PipeWire serves PulseAudio clients (pipewire-pulse, which conflicts
    # with pulseaudio) keeps its sound server: nothing is installed over it,
    # and those tests start a private PipeWire with its pipewire-pulse and
    # WirePlumber instead (they say they skip where WirePlumber is not its
    # session manager), and through PipeWire's ALSA plug-in (pipewire-alsa,
    # the ALSA route of such a desktop).
    if installed pipewire-pulse; then PKGS="$PKGS pipewire-alsa"; else PKGS="$PKGS pulseaudio"; fi
    ;;
  *) echo "usage: scripts/install-deps.sh [run|test]" >&2; exit 2 ;;
esac
missing=""
for p in $PKGS; do
  installed "$p" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

count=$(echo $missing | wc -w)
echo "install-deps: $count Debian packages missing for the $set set:$missing"
without_root() {
  echo "install-deps: installing needs root. Type root's password after:"
  echo "  su -c 'apt-get update && apt-get install --no-install-recommends$missing'"
  echo "or ask whoever looks after this machine to install these packages."
  exit 1
}
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || without_root
  sudo -v || without_root
  SUDO="sudo"
fi
mkdir -p build
log=build/install-deps.log
: >"$log"
# usage: apt STEP ARGS...: apt-get into the log; its size lines to the
# terminal; on failure the log's end.
apt() {
  step=$1
  shift
  status=$(
    { $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -q "$@" 2>&1; echo "status $?"; } |
      awk -v file="$log" '/^status / { print $2; next }
        /^(Need to get|After this operation)/ { print "apt:   " $0 > "/dev/stderr" }
        { print >> file; fflush(file) }'
  )
  if [ "${status:-1}" != 0 ]; then
    tail -n 20 "$log"
    echo "install-deps: apt-get $step failed (whole log: $log)"
    exit 1
  fi
}
echo "apt: updating the package lists (log: $log)"
apt update update
echo "apt: installing $count packages and what they need"
apt install install -y --no-install-recommends $missing
echo "apt: done, $(grep -c '^Setting up' "$log") packages set up"
