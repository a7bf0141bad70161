#!/bin/sh
# Installs the Debian packages the songbook needs to build, run and test.
# Idempotent: asks apt only for what is missing, so it is quick when all is there.
set -eu
PKGS="cmake ninja-build g++ pkg-config
qt6-base-dev qt6-svg-dev libqt6opengl6-dev libgl-dev qt6-translations-l10n
libasound2-dev libfluidsynth-dev fluidsynth timgm6mb-soundfont
libpulse-dev pulseaudio-utils libasound2-plugins
libjpeg62-turbo-dev libgtest-dev libgmock-dev libbenchmark-dev
fonts-dejavu-core fonts-freefont-ttf fluid-soundfont-gm sox aubio-tools vorbis-tools xvfb xauth x11-utils
python3 librsvg2-bin imagemagick xdotool poppler-utils python3-pyatspi at-spi2-core dbus-daemon
desktop-file-utils appstream dpkg-dev file lintian
clang libclang-rt-14-dev"
# The sound-server tests start a private PulseAudio. A desktop whose PipeWire
# serves PulseAudio clients (pipewire-pulse, which conflicts with pulseaudio)
# keeps its sound server: nothing is installed over it, and those tests start
# a private PipeWire with its pipewire-pulse and WirePlumber instead (they
# say they skip where WirePlumber is not its session manager).
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
installed pipewire-pulse || PKGS="$PKGS pulseaudio"
missing=""
for p in $PKGS; do
  installed "$p" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends $missing
