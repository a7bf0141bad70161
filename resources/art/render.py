#!/usr/bin/env python3
"""Renders the songbook's pictures into resources/compiled/ and draws the contact sheet.

Every module in resources/art/pictures/ defines PICTURES: a dict from resource name to (width, height, draw), where
draw(svg) draws into a style.Svg of that size. Each picture is written as SVG to resources/art/svg/<NAME>.svg (kept as
source), rendered by rsvg-convert and stored as a baseline colour JPEG (or a PNG where the name is listed in PNG_NAMES
of its module) under its resource name, without extension.

    render.py              all pictures, then the contact sheet
    render.py NAME ...     only these pictures, then the contact sheet
    render.py --sheet      only the contact sheet (from whatever resources/compiled/ holds)

Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert and montage.
"""

import importlib.util
import os
import subprocess
import sys
import tempfile

ART = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(ART))
COMPILED = os.path.join(ROOT, "resources", "compiled")
SVG_DIR = os.path.join(ART, "svg")
SHEET = os.path.join(ART, "contact-sheet.png")

sys.path.insert(0, ART)
import style  # noqa: E402  (the pictures import it too)


def load_pictures():
    pictures, png_names = {}, set()
    folder = os.path.join(ART, "pictures")
    for fn in sorted(os.listdir(folder)):
        if not fn.endswith(".py") or fn.startswith("_"):
            continue
        module_spec = importlib.util.spec_from_file_location("pictures_" + fn[:-3], os.path.join(folder, fn))
        mod = importlib.util.module_from_spec(module_spec)
        module_spec.loader.exec_module(mod)
        for name, entry in mod.PICTURES.items():
            if name in pictures:
                sys.exit("picture %s is defined twice (second time in %s)" % (name, fn))
            pictures[name] = entry
        png_names |= set(getattr(mod, "PNG_NAMES", ()))
    return pictures, png_names


def render(name, w, h, draw, as_png, tmp):
    svg = style.Svg(w, h)
    draw(svg)
    svg_path = os.path.join(SVG_DIR, name + ".svg")
    with open(svg_path, "w", encoding="utf-8") as out:
        out.write(svg.text())
    png = os.path.join(tmp, name + ".png")
    subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-b", style.PAGE, "-o", png, svg_path], check=True)
    target = os.path.join(COMPILED, name)
    if as_png:
        subprocess.run(["convert", png, "-background", style.PAGE, "-flatten", "-type", "TrueColor", "-strip",
                        "png24:" + target], check=True)
    else:
        # Baseline (not progressive), 24-bit colour even for a picture that happens to be grey.
        subprocess.run(["convert", png, "-background", style.PAGE, "-flatten", "-type", "TrueColor",
                        "-interlace", "none", "-quality", "90", "-sampling-factor", "4:2:0", "-strip",
                        "jpg:" + target], check=True)
    print("%-12s %4d x %-4d %s" % (name, w, h, "PNG" if as_png else "JPEG"))


def picture_files():
    """The resources that are pictures (JPEG or PNG), by content."""
    names = []
    for fn in sorted(os.listdir(COMPILED)):
        path = os.path.join(COMPILED, fn)
        with open(path, "rb") as fh:
            head = fh.read(8)
        if head.startswith(b"\xff\xd8") or head.startswith(b"\x89PNG"):
            names.append(fn)
    return names


def sort_key(name):
    """Page pictures first, then each song's picture followed by its preview."""
    stem = name[:-4]
    if name.endswith("BILD") and stem.isdigit():
        n = int(stem)
        return (1, n % 100, n // 100, name)
    return (0, 0, 0, name)


def contact_sheet():
    names = sorted(picture_files(), key=sort_key)
    if not names:
        return
    args = ["montage"]
    for n in names:
        path = os.path.join(COMPILED, n)
        size = subprocess.run(["identify", "-format", "%wx%h", path], check=True, capture_output=True,
                              text=True).stdout.strip()
        args += ["-label", "%s  %s" % (n, size), path]
    args += ["-font", "DejaVu-Sans", "-pointsize", "12", "-background", "#e8e8e0", "-fill", "#202020",
             "-geometry", "260x157>+6+6", "-tile", "6x", "-title", "Tirilo: all pictures", "-depth", "8",
             "-colors", "256", "png8:" + SHEET]
    subprocess.run(args, check=True)
    print("contact sheet: %s (%d pictures, %d bytes)" % (os.path.relpath(SHEET, ROOT), len(names),
                                                          os.path.getsize(SHEET)))


def main(argv):
    os.makedirs(SVG_DIR, exist_ok=True)
    os.makedirs(COMPILED, exist_ok=True)
    if argv != ["--sheet"]:
        pictures, png_names = load_pictures()
        wanted = argv or list(pictures)
        unknown = [n for n in wanted if n not in pictures]
        if unknown:
            sys.exit("unknown picture(s): " + " ".join(unknown))
        with tempfile.TemporaryDirectory() as tmp:
            for name in wanted:
                w, h, draw = pictures[name]
                render(name, w, h, draw, name in png_names, tmp)
    contact_sheet()


if __name__ == "__main__":
    main(sys.argv[1:])
