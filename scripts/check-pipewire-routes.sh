#!/bin/sh
# Measures the songbook's live sound through PipeWire, as a Debian desktop
# routes it, in a Debian 12 or 13 root of its own: Debian's pipewire-alsa replaces
# pulseaudio, so PipeWire cannot be measured beside the PulseAudio the tests
# use. Installs pipewire, pipewire-pulse, wireplumber and pipewire-alsa with
# the songbook's package into the root (debootstrap, minbase, made when
# missing) and runs bench/live_sound.py there on both routes: the program's
# PulseAudio client through pipewire-pulse, and ALSA's default device
# through pipewire-alsa (the client finding no server), each with and
# without one core busy, the first also at a pipe sink (heard as PipeWire
# writes it, no monitor in the way; its cycle is then the one a desktop
# runs with our stream alone); then the songbook idling on its cover under
# Xvfb, on each route.
# The load average is printed with each set. Slow (fetches a base system
# once) and needs root, so it is run by hand, not by the tests.
# usage: scripts/check-pipewire-routes.sh [RELEASE] [DEB [ROOT]]
#   RELEASE  bookworm (12, the default: PipeWire 0.3) or trixie (13: PipeWire 1.x)
#   DEB      default: the newest build/tirilo_*_amd64.deb (scripts/package.sh)
#   ROOT     default: $TMPDIR/tirilo-pipewire-root-RELEASE; made by debootstrap when empty
#   RUNS  (environment) runs per set, default 10; SECONDS_PLAYED default 60
#   QUANTA (environment) fixed graph cycles in frames, e.g. "256 1024 2048":
#         both routes are measured at each too, quiet and with a core busy
#   ONLY_QUANTA=1 (environment) measures only those cycles (no default-cycle
#         sets, pipe sink or idle)
#   ROUTES (environment) the routes measured at fixed cycles, default "pulse alsa"
set -eu
cd "$(dirname "$0")/.."
. scripts/release-arg.sh
deb=${1:-$(ls -t build/tirilo_*_amd64.deb | head -n 1)}
deb=$(realpath "$deb")
root=${2:-${TMPDIR:-/tmp}/tirilo-pipewire-root-$release}
runs=${RUNS:-10}
played=${SECONDS_PLAYED:-60}
. scripts/debian-root.sh

cp "$deb" "$root/tmp/"
name=$(basename "$deb")
echo "== apt-get install ./$name and the PipeWire routes"
in_root apt-get update -qq
# A root kept from an earlier run gets this build of the songbook.
in_root apt-get purge -y -qq tirilo >/dev/null 2>&1 || true
# pulseaudio-utils: pactl and the client library the benchmark records
# with (it does not replace PipeWire); fluidsynth: the offline render.
# python3-audioop-lts: Python 3.13's audioop, which the benchmark uses (Debian 13).
extra=""
[ "$release" = bookworm ] || extra=python3-audioop-lts
in_root apt-get install -y -qq --no-install-recommends "./tmp/$name" pipewire pipewire-pulse wireplumber \
  pipewire-alsa pulseaudio-utils dbus fluidsynth python3 $extra xvfb xauth >"$root/tmp/apt.log" 2>&1 ||
  { tail -n 30 "$root/tmp/apt.log"; exit 1; }
in_root dpkg-query -W -f '${Package} ${Version}\n' pipewire pipewire-pulse wireplumber pipewire-alsa tirilo
if in_root dpkg-query -W -f '${Status}\n' pulseaudio 2>/dev/null | grep -q '^install ok installed'; then
  echo "pulseaudio is installed in the root: the ALSA route would not be PipeWire's"; exit 1
fi

bench=/tmp/tirilo-bench
mkdir -p "$root$bench"
cp bench/live_sound.py bench/note_timing.py bench/xscreen.py resources/compiled/1SOUND "$root$bench/"
measure() {
  echo "== $*; $(uptime | sed 's/.*load/load/')"
  in_root python3 -W ignore "$bench/live_sound.py" --server pipewire --tool /usr/bin/tirilo-tool \
    --program /usr/bin/tirilo --song "$bench/1SOUND" "$@" || echo "(failed: $?)"
}
for quantum in ${QUANTA:-}; do
  for route in ${ROUTES:-pulse alsa}; do
    measure --route "$route" --quantum "$quantum" --runs "$runs" --seconds "$played"
    measure --route "$route" --quantum "$quantum" --runs "$runs" --seconds "$played" --busy
  done
done
[ -n "${ONLY_QUANTA:-}" ] && exit 0
for route in pulse alsa; do
  measure --route "$route" --runs "$runs" --seconds "$played"
  measure --route "$route" --runs "$runs" --seconds "$played" --busy
done
measure --route pulse --sink pipe --runs "$runs" --seconds "$played"
measure --route pulse --sink pipe --runs "$runs" --seconds "$played" --busy
measure --idle 30
measure --idle 30 --route alsa
