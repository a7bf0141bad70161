#!/bin/sh
# Goes a newcomer's way with the README's two commands in a clean Debian 12
# or 13 root (debootstrap, minbase): copies this tree (the files git has,
# with changes not yet committed) into the root's /home/newcomer/tirilo,
# then
#   1. ./scripts/run.sh as root: installs the run set, builds and starts the
#      songbook (there is no screen, so it says so and ends); then, with
#      only Xvfb and xwd added, it starts again and a screenshot of its
#      window is left beside the root (ROOT.runset-cover.png);
#   2. ./scripts/test.sh as root: installs the test set, passes, and its
#      last line counts the tests;
#   3. as a user without sudo (none is installed): both install sets are
#      there, so neither command calls apt; ./scripts/run.sh starts the
#      songbook under Xvfb and its window shows (a screenshot beside the
#      root: ROOT.cover.png).
# Prints the packages and space each set took. Slow (fetches a base system
# once, builds three trees) and needs root, so it is run by hand.
# usage: scripts/check-source-clean-root.sh [RELEASE] [ROOT]
#   RELEASE  bookworm (12, the default) or trixie (13)
#   ROOT     default: $TMPDIR/tirilo-source-root-RELEASE; made by debootstrap when empty
#   JOBS     (environment) parallel jobs of the builds and tests, default 4
#   SHARED   (environment) a folder with the outside test files (corpus/smf,
#            corpus/musicxml), bound read-only beside the copied tree as
#            ../shared so that the corpus tests run; without it they skip
set -eu
cd "$(dirname "$0")/.."
. scripts/release-arg.sh
root=${1:-${TMPDIR:-/tmp}/tirilo-source-root-$release}
jobs=${JOBS:-4}
. scripts/debian-root.sh

src=/home/newcomer/tirilo
in_root sh -c 'id newcomer >/dev/null 2>&1 || useradd --create-home --shell /bin/sh newcomer'
in_root rm -rf "$src"
mkdir -p "$root$src"
git ls-files -z --cached --others --exclude-standard | xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
  tar --null -T - -cf - | tar -C "$root$src" -xf -
in_root chown -R newcomer: "$src"
if [ -n "${SHARED:-}" ]; then
  shared=$(dirname "$src")/shared
  mkdir -p "$root$shared"
  mountpoint -q "$root$shared" || {
    mount --bind "$SHARED" "$root$shared"
    mount -o remount,bind,ro "$root$shared"
    mounted="${shared#/} $mounted"
  }
fi
used() { du -sxm "$root" | cut -f 1; }
as_root() { in_root env JOBS="$jobs" sh -c "cd $src && $*"; }
as_newcomer() { in_root su newcomer -c "cd $src && JOBS=$jobs $*"; }

echo "== $release: ./scripts/run.sh as root ($(used) MB in the root)"
before=$(used)
as_root ./scripts/run.sh >"$root.run.log" 2>&1 || true
grep -E '^(install-deps|apt):' "$root.run.log" || true
tail -n 3 "$root.run.log"
grep -q 'Tirilo braucht eine grafische' "$root.run.log" || { echo "FAIL: run.sh did not start the songbook"; exit 1; }
built=$(used)
echo "run set and build: $((built - before)) MB more in the root ($(du -sxm "$root$src/build" | cut -f 1) MB of it build/)"

echo "== $release: the songbook built from the run set alone, under Xvfb (the X server and xwd added only now)"
in_root apt-get install -y -qq --no-install-recommends xvfb xauth xdotool x11-apps x11-utils >/dev/null 2>&1
cat >"$root/tmp/cover.sh" <<EOF
#!/bin/sh
cd $src
./scripts/run.sh >/tmp/cover-run.log 2>&1 &
pid=\$!
window=\$(timeout 120 xdotool search --sync --onlyvisible --class '^Tirilo\$' | head -n 1)
echo "window: \$window"
sleep 3
xwd -root -silent >/tmp/cover.xwd
kill \$pid
wait \$pid
EOF
in_root xvfb-run -a -s '-screen 0 1024x768x24' sh /tmp/cover.sh || true
if command -v convert >/dev/null; then
  convert "xwd:$root/tmp/cover.xwd" "$root.runset-cover.png" && echo "screenshot: $root.runset-cover.png"
fi
grep -E '^(install-deps|apt):' "$root/tmp/cover-run.log" && { echo "FAIL: run.sh called apt again"; exit 1; }

echo "== $release: ./scripts/test.sh as root"
status=0
as_root ./scripts/test.sh >"$root.test.log" 2>&1 || status=$?
grep -E '^(install-deps|apt|==|portable|fuzz|soak):' "$root.test.log" || true
grep -E 'tests passed|^[0-9]+ passed, [0-9]+ failed' "$root.test.log" || true
echo "last line: $(tail -n 1 "$root.test.log")"
echo "test set and builds: $(($(used) - built)) MB more in the root"
[ $status -eq 0 ] || { echo "FAIL: test.sh exit $status (log: $root.test.log)"; exit 1; }

echo "== $release: as a user without sudo: both commands call no apt; run.sh under Xvfb"
# The user's own tree, as it would be had the user built it.
in_root chown -R newcomer: "$src"
in_root sh -c '! command -v sudo' >/dev/null || echo "(sudo is installed in the root)"
out=$(as_newcomer ./scripts/install-deps.sh test 2>&1) || { echo "$out"; echo "FAIL: install-deps.sh test as newcomer"; exit 1; }
[ -z "$out" ] || { echo "$out"; echo "FAIL: install-deps.sh printed something on a fully installed root"; exit 1; }
cat >"$root/tmp/window.sh" <<EOF
#!/bin/sh
cd $src
TIRILO_SYNTH_WAV=/tmp/newcomer.wav ./scripts/run.sh >/tmp/newcomer-run.log 2>&1 &
pid=\$!
window=\$(timeout 300 xdotool search --sync --onlyvisible --class '^Tirilo\$' | head -n 1)
echo "window: \$window"
xprop -id "\$window" WM_NAME
sleep 3
import -window root -depth 8 /tmp/newcomer-cover.png
kill \$pid
wait \$pid
EOF
chmod 755 "$root/tmp/window.sh"
in_root su newcomer -c "xvfb-run -a -s '-screen 0 1024x768x24' /tmp/window.sh" >"$root/tmp/window.out" 2>&1 || true
cat "$root/tmp/window.out"
cp "$root/tmp/newcomer-cover.png" "$root.cover.png" 2>/dev/null && echo "screenshot: $root.cover.png"
grep -E '^(install-deps|apt):' "$root/tmp/newcomer-run.log" && { echo "FAIL: run.sh called apt"; exit 1; }
grep -q '^window: [0-9]' "$root/tmp/window.out" || { tail -n 5 "$root/tmp/newcomer-run.log"; echo "FAIL: no window"; exit 1; }
echo "== $release: the README's two commands passed"
