#!/bin/sh
# Installs the package into a clean Debian 12 root (debootstrap, minbase) with
# apt, as a parent's machine would, and starts the program there under Xvfb
# with the built-in synthesizer writing into a WAV file. Prints what the
# program printed and leaves a screenshot beside the root. Slow (fetches a
# base system once) and needs root, so it is not one of the tests.
# usage: scripts/check-deb-clean-root.sh [DEB [ROOT]]
#   DEB   default: the newest build/tirilo_*_amd64.deb (scripts/package.sh)
#   ROOT  default: $TMPDIR/tirilo-clean-root; made by debootstrap when empty
set -eu
cd "$(dirname "$0")/.."
deb=${1:-$(ls -t build/tirilo_*_amd64.deb | head -n 1)}
root=${2:-${TMPDIR:-/tmp}/tirilo-clean-root}
[ "$(id -u)" -eq 0 ] || { echo "needs root (chroot)"; exit 1; }
command -v debootstrap >/dev/null || apt-get install -y -qq debootstrap

if [ ! -x "$root/usr/bin/apt-get" ]; then
  echo "== debootstrap --variant=minbase bookworm $root"
  debootstrap --variant=minbase bookworm "$root" >"$root.debootstrap.log" 2>&1 ||
    { tail -n 20 "$root.debootstrap.log"; exit 1; }
fi

mounted=""
cleanup() {
  for m in $mounted; do umount -l "$root/$m" 2>/dev/null || true; done
}
trap cleanup EXIT
for m in proc dev dev/pts sys; do
  mountpoint -q "$root/$m" || { mount --bind "/$m" "$root/$m"; mounted="$m $mounted"; }
done
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }

cp "$deb" "$root/tmp/"
name=$(basename "$deb")
echo "== apt-get install ./$name (no recommends: the declared Depends alone)"
in_root apt-get update -qq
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

# Only now the X server and its helpers, so they cannot hide a missing Depends.
in_root apt-get install -y -qq --no-install-recommends xvfb xauth xdotool x11-apps x11-utils >/dev/null 2>&1
cat >"$root/tmp/start.sh" <<'EOF'
#!/bin/sh
mkdir -p /tmp/settings
rm -f /tmp/synth.wav
TIRILO_REGISTRY_DIR=/tmp/settings TIRILO_SYNTH_WAV=/tmp/synth.wav tirilo >/tmp/tirilo.out 2>&1 &
pid=$!
window=$(timeout 120 xdotool search --sync --onlyvisible --class '^Tirilo$' | head -n 1)
echo "window: $window"
xprop -id "$window" WM_CLASS WM_NAME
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
echo "== start the program under Xvfb"
start ok
font=usr/share/sounds/sf2/TimGM6mb.sf2
echo "== again without the sound font (/$font moved aside)"
mv "$root/$font" "$root/$font.aside"
start nofont
mv "$root/$font.aside" "$root/$font"
