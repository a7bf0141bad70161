#!/bin/sh
# Installs the built songbook into a temporary prefix and checks the tree,
# validates the desktop entry and the AppStream metadata, starts the
# installed program under Xvfb (window class and icon, where Xvfb is there),
# builds the Debian package and, where lintian is installed, has it checked:
# no error, no warning.
# usage: check-install.sh BUILD_DIR APP_ID VERSION [MAINTAINER_GUESSED]
#   MAINTAINER_GUESSED  ON when the build names no maintainer (user@host)
# Exits 77 (skipped) when a validator or dpkg-shlibdeps is not installed.
set -eu
build=$1 id=$2 version=$3 guessed=${4:-OFF}

for tool in desktop-file-validate appstreamcli dpkg-shlibdeps dpkg-deb file identify; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps.sh)"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

# The tree: exactly these files, nothing else.
cat >"$work/expected" <<EOF
bin/tirilo
bin/tirilo-tool
share/applications/$id.desktop
share/doc/tirilo/README.md
share/doc/tirilo/changelog.Debian.gz
share/doc/tirilo/copyright
share/doc/tirilo/examples/entchen.mid
share/icons/hicolor/128x128/apps/$id.png
share/icons/hicolor/256x256/apps/$id.png
share/icons/hicolor/32x32/apps/$id.png
share/icons/hicolor/48x48/apps/$id.png
share/icons/hicolor/64x64/apps/$id.png
share/icons/hicolor/scalable/apps/$id.svg
share/lintian/overrides/tirilo
share/man/man1/tirilo-tool.1.gz
share/man/man1/tirilo.1.gz
share/metainfo/$id.metainfo.xml
EOF
# The README's pictures (share/doc/tirilo/docs/) are checked by its links below.
(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$work/found"
grep -v '^share/doc/tirilo/docs/' "$work/found" >"$work/found-files" || true
diff -u "$work/expected" "$work/found-files" || fail "installed tree differs from the expected list"

# The installed README links only to what is installed beside it, and every
# picture installed beside it is one it shows.
doc=$prefix/share/doc/tirilo
grep -o '](\([^):]*\))' "$doc/README.md" | sed 's/^](//; s/)$//' | LC_ALL=C sort -u >"$work/linked"
while read -r target; do
  [ -f "$doc/$target" ] || fail "the installed README links to $target, which is not installed"
done <"$work/linked"
(cd "$doc" && find docs -type f 2>/dev/null | LC_ALL=C sort) >"$work/pictures"
[ -s "$work/pictures" ] || fail "the installed README has none of its pictures"
comm -13 "$work/linked" "$work/pictures" | grep . && fail "pictures installed that the README does not show"

for size in 32 48 64 128 256; do
  got=$(identify -format '%m %wx%h' "$prefix/share/icons/hicolor/${size}x$size/apps/$id.png")
  [ "$got" = "PNG ${size}x$size" ] || fail "icon ${size}: $got"
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || fail "scalable icon is no SVG"

# Nothing of the build folder at run time: no run path into it.
for exe in tirilo tirilo-tool; do
  file -L "$prefix/bin/$exe" | grep -q 'ELF.*executable' || fail "bin/$exe is no executable"
  if readelf -d "$prefix/bin/$exe" | grep -Eq 'R(UN)?PATH'; then fail "bin/$exe keeps a run path"; fi
done
[ "$("$prefix/bin/tirilo" --version)" = "Tirilo $version" ] || fail "tirilo --version"
[ "$("$prefix/bin/tirilo-tool" --version)" = "tirilo-tool $version" ] || fail "tirilo-tool --version"

# Every example of tirilo-tool's help and of the manual pages works from the
# installed tree in an empty folder (scripts/try-examples.sh); play and the
# window, which would sing on, count once they run for a few seconds.
TIMEOUT=8 sh "$(dirname "$0")/../scripts/try-examples.sh" "$prefix" >"$work/examples.log" 2>&1 ||
  { cat "$work/examples.log"; fail "an example of the help or the manual pages fails"; }
grep '^\$ ' "$work/examples.log"
tail -n 1 "$work/examples.log"

desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
desktop-file-validate "$desktop" || fail "desktop-file-validate"
# AppStream 1.0 (Debian 13) wants a homepage, which a build without
# TIRILO_HOMEPAGE has none of (a release names one): there that one tag is
# told as a note. AppStream 0.16 (Debian 12) knows no such tag, and wants
# no homepage.
homepage_missing=""
grep -q '<url type="homepage">' "$metainfo" ||
  appstreamcli validate --no-net --override=url-homepage-missing=info "$metainfo" 2>&1 | grep -q 'not recognized' ||
  homepage_missing=--override=url-homepage-missing=info
appstreamcli validate --no-net --pedantic $homepage_missing "$metainfo" || fail "appstreamcli validate"
key() { sed -n "s/^$1=//p" "$desktop"; }
[ -x "$prefix/bin/$(key Exec | cut -d' ' -f1)" ] || fail "Exec names no installed program"
# Song files open from the file manager: the files are handed to the program.
[ "$(key Exec | cut -d' ' -f2-)" = "%F" ] || fail "Exec does not take the files (%F)"
case ";$(key MimeType)" in *";audio/midi;"*) ;; *) fail "MimeType lacks audio/midi" ;; esac
[ "$(key Icon)" = "$id" ] || fail "Icon is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "metainfo launchable"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo release is not $version"

# The installed program's own window: its class is the desktop entry's
# StartupWMClass, and it carries an icon for the task bar.
if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && command -v xprop >/dev/null; then
  mkdir "$work/settings"
  cat >"$work/window.sh" <<EOF
#!/bin/sh
QT_QPA_PLATFORM=xcb TIRILO_REGISTRY_DIR=$work/settings TIRILO_SYNTH_WAV=$work/synth.wav "$prefix/bin/tirilo" &
pid=\$!
window=\$(timeout 120 xdotool search --sync --onlyvisible --class '^$(key StartupWMClass)\$' | head -n 1)
[ -n "\$window" ] && xprop -id "\$window" WM_CLASS _NET_WM_ICON | cut -c 1-80
kill \$pid
wait \$pid 2>/dev/null
exit 0
EOF
  xvfb-run -a -s '-screen 0 1024x768x24' sh "$work/window.sh" >"$work/window.log" 2>&1 || true
  grep -a "^WM_CLASS" "$work/window.log" || cat "$work/window.log"
  grep -q "^WM_CLASS(STRING) = \"tirilo\", \"$(key StartupWMClass)\"" "$work/window.log" || fail "window class"
  grep -q '^_NET_WM_ICON(CARDINAL) = ' "$work/window.log" || fail "window has no icon"
fi

# The package: its name, version, files and declared dependencies.
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$work/package/tirilo_${version}-1_amd64.deb
[ -f "$deb" ] || fail "no $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Depends Recommends
depends=$(dpkg-deb -f "$deb" Depends)
# Debian 13 renamed libraries for its 64-bit time (libqt6core6t64, libasound2t64).
for pkg in libqt6widgets6 libqt6gui6 libqt6core6 libfluidsynth3 libasound2 libjpeg62-turbo qt6-qpa-plugins qt6-translations-l10n \
    fonts-freefont-ttf timgm6mb-soundfont; do
  echo "$depends" | grep -Eq "(^|, )$pkg(t64)?( |,|$)" || fail "Depends lacks $pkg"
done
[ "$(dpkg-deb -f "$deb" Recommends)" = "fluid-soundfont-gm, abcmidi, lilypond" ] || fail "Recommends is not fluid-soundfont-gm, abcmidi, lilypond"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | LC_ALL=C sort >"$work/packaged"
diff -u "$work/found" "$work/packaged" || fail "package files differ from the installed tree"

# Debian's package checker: no error and no warning. Its overrides, each
# with its reason, travel in the package (packaging/lintian-overrides).
# A build that names no maintainer signs with user@host, which lintian
# finds no real address: a release names one (TIRILO_PACKAGE_MAINTAINER,
# DEBEMAIL or TIRILO_SUPPORT_EMAIL); only then are those tags errors here.
if command -v lintian >/dev/null; then
  suppress=""
  [ "$guessed" = ON ] && suppress="bogus-mail-host,bogus-mail-host-in-debian-changelog,root-in-contact,maintainer-address-is-on-localhost"
  # lintian runs the validator too, without the note above: a build without
  # a homepage fails it on AppStream 1.0 for that one reason.
  [ -n "$homepage_missing" ] && suppress="${suppress:+$suppress,}appstream-metadata-validation-failed"
  [ -n "$suppress" ] && suppress="--suppress-tags $suppress"
  # shellcheck disable=SC2086
  lintian --fail-on error,warning --display-info $suppress "$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log"; fail "lintian"; }
  cat "$work/lintian.log"
  echo "lintian: no error, no warning"
else
  echo "lintian is not installed: the package is not checked by it"
fi
echo "install tree, desktop entry, metadata and package are fine"
