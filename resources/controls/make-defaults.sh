#!/bin/sh
# Renders the morph button's default pictures and hand cursor from the
# drawings beside this script into resources/compiled/:
#   B1, B2: 120 x 50 bitmaps of 16 colours (BMP); CUR: 32 x 32 cursor of
#   black, white and transparent (PNG), hot spot (5, 2) set by the button.
# Needs rsvg-convert (librsvg2-bin) and ImageMagick, both in install-deps.sh.
# Run from anywhere: resources/controls/make-defaults.sh
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../compiled"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
for n in 1 2; do
  rsvg-convert -w 120 -h 50 "$here/b$n.svg" -o "$tmp/b$n.png"
  convert "$tmp/b$n.png" -background white -alpha remove -colors 16 -type Palette -compress None "BMP3:$out/B$n"
done
rsvg-convert -w 32 -h 32 "$here/cur.svg" -o "$tmp/cur.png"
# Two colours: every pixel black or white, fully opaque or fully clear.
convert "$tmp/cur.png" \( +clone -alpha extract -threshold 50% \) \
  \( -clone 0 -alpha off -colorspace gray -threshold 50% \) -delete 0 \
  +swap -compose copy-opacity -composite -strip "PNG32:$out/CUR"
