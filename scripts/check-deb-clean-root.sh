#!/bin/sh
# Installs the package into a clean Debian 12 or 13 root (debootstrap, minbase) with
# apt, as a parent's machine would: first without its recommends (the small
# sound font), then with them (the full one). Each way it starts the program
# there under Xvfb, opens song 1 with the pointer and sings it for a while,
# the built-in synthesizer writing into a WAV file; prints what the program
# printed, the peak of the WAV, and leaves a screenshot beside the root;
# each way every example of the help and of the manual pages runs from the
# installed package in an empty folder (scripts/try-examples.sh).
# Slow (fetches a base system once) and needs root, so it is not one of the
# tests.
# usage: scripts/check-deb-clean-root.sh [RELEASE] [DEB [ROOT]]
#   RELEASE  bookworm (12, the default) or trixie (13)
#   DEB      default: the newest build/tirilo_*_amd64.deb (scripts/package.sh)
#   ROOT     default: $TMPDIR/tirilo-clean-root-RELEASE; made by debootstrap when empty
set -eu
cd "$(dirname "$0")/.."
. scripts/release-arg.sh
deb=${1:-$(ls -t build/tirilo_*_amd64.deb | head -n 1)}
deb=$(realpath "$deb")
root=${2:-${TMPDIR:-/tmp}/tirilo-clean-root-$release}
. scripts/debian-root.sh

cp "$deb" "$root/tmp/"
name=$(basename "$deb")
echo "== apt-get install ./$name (no recommends: the declared Depends alone)"
in_root apt-get update -qq
# A root kept from an earlier run starts without the songbook and what it pulled in.
in_root apt-get purge -y -qq tirilo fluid-soundfont-gm >/dev/null 2>&1 || true
in_root apt-get autoremove -y -qq --purge >/dev/null 2>&1 || true
in_root apt-get install -y -qq --no-install-recommends "./tmp/$name" >"$root/tmp/apt.log" 2>&1 ||
  { tail -n 30 "$root/tmp/apt.log"; exit 1; }
grep -c '^Setting up' "$root/tmp/apt.log" | sed 's/^/packages set up: /'
echo "== libraries the program and Qt's X11 plugin cannot find (none expected)"
in_root sh -c 'ldd /usr/bin/tirilo /usr/bin/tirilo-tool /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqxcb.so | grep "not found" || true'
echo "== installed files"
in_root dpkg -L tirilo | while read -r f; do [ -f "$root$f" ] && echo "$f"; done
echo "== tirilo --version; tirilo-tool --version; tirilo-tool devices"
in_root tirilo --version
in_root tirilo-tool --version
in_root tirilo-tool devices
cp scripts/try-examples.sh "$root/tmp/"
failed=""
# usage: examples LABEL: every example of the help and the manual pages, run
# from the installed package in an empty folder; the log beside the root.
examples() {
  echo "== every example of tirilo-tool's help and of both manual pages ($1)"
  in_root env KEEP="/tmp/examples-$1" sh /tmp/try-examples.sh >"$root.examples-$1.log" 2>&1 || failed="$failed examples-$1"
  grep -E '^\$ |FAIL' "$root.examples-$1.log" || true
  tail -n 1 "$root.examples-$1.log"
}
examples depends

# Only now the X server and its helpers, so they cannot hide a missing Depends.
in_root apt-get install -y -qq --no-install-recommends xvfb xauth xdotool x11-apps x11-utils >/dev/null 2>&1
# The pages lie centred on the 1024 x 768 screen; page coordinates as in
# scripts/walkthrough.sh: the cover's button, title 1, the play button.
cat >"$root/tmp/start.sh" <<'EOF'
#!/bin/sh
mkdir -p /tmp/settings
rm -f /tmp/synth.wav
xdotool mousemove 1020 760
TIRILO_REGISTRY_DIR=/tmp/settings TIRILO_SYNTH_WAV=/tmp/synth.wav tirilo >/tmp/tirilo.out 2>&1 &
pid=$!
window=$(timeout 120 xdotool search --sync --onlyvisible --class '^Tirilo$' | head -n 1)
echo "window: $window"
xprop -id "$window" WM_CLASS WM_NAME
click() { xdotool mousemove $((117 + $1)) $((99 + $2)); sleep 0.3; xdotool click 1; sleep "$3"; }
click 236 530 3
click 195 56 4
click 88 504 12
xwd -root -silent >/tmp/screen.xwd
kill "$pid"
wait "$pid"
echo "exit status after SIGTERM: $?"
echo "synthesizer output: $(cat /tmp/synth.wav 2>/dev/null | wc -c) bytes"
EOF
# usage: start LABEL; leaves $root.screen-LABEL.png
start() {
  in_root xvfb-run -a -s '-screen 0 1024x768x24' sh /tmp/start.sh || true
  echo "== what the program printed"
  cat "$root/tmp/tirilo.out"
  echo "== (end)"
  if command -v convert >/dev/null; then
    convert "xwd:$root/tmp/screen.xwd" "$root.screen-$1.png" && echo "screenshot: $root.screen-$1.png"
  fi
}
# usage: sung LABEL: the peak of the WAV (sox on this machine), kept beside the root.
sung() {
  cp "$root/tmp/synth.wav" "$root.song1-$1.wav"
  if command -v sox >/dev/null; then
    echo "song 1 into $root.song1-$1.wav: $(sox "$root.song1-$1.wav" -n stat 2>&1 | grep -E 'Length|Maximum amplitude' | tr -s ' ' | tr '\n' ';')"
  fi
}
echo "== start the program under Xvfb and sing song 1 (Depends alone: TimGM6mb)"
start depends
sung depends

echo "== apt-get install ./$name with its recommends (removed first, so apt weighs them)"
in_root apt-get purge -y -qq tirilo >/dev/null
in_root apt-get install -y -qq "./tmp/$name" >"$root/tmp/apt.log" 2>&1 ||
  { tail -n 30 "$root/tmp/apt.log"; exit 1; }
grep '^Setting up' "$root/tmp/apt.log" | sed 's/^/  /'
in_root ls /usr/share/sounds/sf2/
examples recommends
echo "== start the program under Xvfb and sing song 1 (with recommends: FluidR3_GM)"
start recommends
sung recommends

echo "== again without any sound font (both moved aside)"
sf2=$root/usr/share/sounds/sf2
for font in TimGM6mb.sf2 FluidR3_GM.sf2; do mv "$sf2/$font" "$sf2/$font.aside"; done
start nofont
for font in TimGM6mb.sf2 FluidR3_GM.sf2; do mv "$sf2/$font.aside" "$sf2/$font"; done
[ -z "$failed" ] || { echo "FAIL:$failed"; exit 1; }
echo "== the package installed and worked with and without its recommends"
