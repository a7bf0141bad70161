# Sourced (not run) by the scripts that try the songbook in a Debian root of
# their own, with `root` set and `release` (bookworm, the default, or
# trixie): needs root, makes the root when it is missing (debootstrap,
# minbase, from Debian's mirror), binds /proc, /dev, /dev/pts and /sys into
# it for the run, and gives `in_root COMMAND...`. At the end, also when
# interrupted, whatever still runs inside the root (all of it started by the
# script) is ended and the binds are undone.
[ "$(id -u)" -eq 0 ] || { echo "needs root (chroot)"; exit 1; }
release=${release:-bookworm}
command -v debootstrap >/dev/null || apt-get install -y -qq debootstrap

if [ ! -x "$root/usr/bin/apt-get" ]; then
  echo "== debootstrap --variant=minbase $release $root"
  mkdir -p "$root"
  debootstrap --variant=minbase "$release" "$root" http://deb.debian.org/debian >"$root.debootstrap.log" 2>&1 ||
    { tail -n 20 "$root.debootstrap.log"; exit 1; }
fi

mounted=""
leave_root() {
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && kill -KILL "${p#/proc/}" 2>/dev/null || true
  done
  for m in $mounted; do umount -l "$root/$m" 2>/dev/null || true; done
}
trap leave_root EXIT
trap 'exit 1' INT TERM HUP
for m in proc dev dev/pts sys; do
  mountpoint -q "$root/$m" || { mount --bind "/$m" "$root/$m"; mounted="$m $mounted"; }
done
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }
