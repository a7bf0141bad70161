#!/usr/bin/env python3
"""Pixel checks on a screenshot of the songbook, for scripts/walkthrough.sh.

    shotcheck.py SHOT ORIGIN_X ORIGIN_Y QUERY...

Every QUERY is X,Y,W,H:KIND with the region in page coordinates (the
page's top left corner is ORIGIN on the screen); the answer, one line per
query, is the number of pixels of that KIND in the region, or for KIND
"hash" a digest of the region's pixels. Kinds:

    page    the page colour (light yellow, 245 245 180)
    red     the highlight colour of titles and the sung syllable
    text    the dark blue of titles and lyrics
    dark    near black (the cover's night sky)
    yellow  a saturated yellow (the duckling, the buttons)
    hash    a digest of the pixels
"""
import hashlib
import subprocess
import sys


def read_ppm(path):
    if path.endswith(".ppm"):
        with open(path, "rb") as f:
            data = f.read()
    else:
        data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    # P6 header: magic, width, height, maxval, each followed by white space.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    if fields[0] != b"P6" or fields[3] != b"255":
        raise SystemExit("not an 8-bit PPM picture: " + path)
    return int(fields[1]), int(fields[2]), data[pos:]


KINDS = {
    "page": lambda r, g, b: abs(r - 245) <= 8 and abs(g - 245) <= 8 and abs(b - 180) <= 10,
    "red": lambda r, g, b: r >= 150 and g <= 90 and b <= 90,
    "text": lambda r, g, b: b >= 100 and r <= 90 and g <= 90,
    "dark": lambda r, g, b: r + g + b <= 180,
    "yellow": lambda r, g, b: r >= 200 and g >= 150 and b <= 110,
}


def main():
    if len(sys.argv) < 5:
        raise SystemExit(__doc__)
    width, height, pixels = read_ppm(sys.argv[1])
    ox, oy = int(sys.argv[2]), int(sys.argv[3])
    for query in sys.argv[4:]:
        place, kind = query.split(":")
        x, y, w, h = (int(v) for v in place.split(","))
        x0, y0 = max(0, ox + x), max(0, oy + y)
        x1, y1 = min(width, ox + x + w), min(height, oy + y + h)
        if kind == "hash":
            digest = hashlib.md5()
            for row in range(y0, y1):
                digest.update(pixels[(row * width + x0) * 3:(row * width + x1) * 3])
            print(digest.hexdigest())
            continue
        test = KINDS[kind]
        count = 0
        for row in range(y0, y1):
            line = pixels[(row * width + x0) * 3:(row * width + x1) * 3]
            for i in range(0, len(line), 3):
                if test(line[i], line[i + 1], line[i + 2]):
                    count += 1
        print(count)


if __name__ == "__main__":
    main()
