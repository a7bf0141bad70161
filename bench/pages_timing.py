#!/usr/bin/env python3
"""Times of the real songbook under Xvfb, as a user meets them:

  start    from starting the program to the cover drawn on the screen
  preview  from the pointer moving onto a title to its preview drawn
  ready    from a click on a title to the song's first lines drawn (Ready)

    bench/pages_timing.py [PROGRAM] [--runs N] [--no-song] [--screen WxH] [--fullscreen]

With --fullscreen the songbook is switched to full screen (F11) once the
cover shows; the preview and the song are then timed on the page scaled to
the screen (default screen 1024 x 768).

Each figure is the median (and range) of N runs (default 5). The screen is
polled straight from the X server (libX11) as fast as it can be grabbed,
only the rectangle a figure looks at, so every figure carries the time of
one grab (printed too: the lyrics' rectangle) as its resolution. Needs
Xvfb and xdotool.
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import xscreen
from xscreen import is_page_colour, region

SW, SH = 1024, 768
OX, OY = (SW - 790) // 2, (SH - 570) // 2
SCALE = 1.0  # screen pixels a page pixel: 1 outside full screen
TIMEOUT = 60.0


def place_pages(width, height, full):
    """Where the page lies on a screen of that size: centred as the start-up
    puts it, or scaled to the largest size that fits in full screen."""
    global SW, SH, OX, OY, SCALE
    SW, SH = width, height
    SCALE = min(width / 790.0, height / 570.0) if full else 1.0
    OX, OY = (width - round(790 * SCALE)) // 2, (height - round(570 * SCALE)) // 2


def at(x, y):
    """A place of the page on the screen."""
    return str(OX + int(x * SCALE)), str(OY + int(y * SCALE))


PAGE = (0, 0, 790, 570)
PREVIEW = (472, 40, 250, 250)
LYRICS = (16, 480, 753, 73)  # the lyrics and the buttons beside them


def grab(display, area=PAGE):
    """The pixels of a rectangle of the page (page coordinates) straight from
    the X server (a few milliseconds for the whole page; less for less, which
    matters on a big screen), as a function of page coordinates."""
    x0, y0, w0, h0 = area
    left, top = int(x0 * SCALE), int(y0 * SCALE)
    w = min(int((x0 + w0) * SCALE) - left + 1, SW - OX - left)
    h = min(int((y0 + h0) * SCALE) - top + 1, SH - OY - top)
    raw = xscreen.grab(display, OX + left, OY + top, w, h)
    return lambda x, y: raw(min(int(x * SCALE) - left, w - 1), min(int(y * SCALE) - top, h - 1))


def is_cover(pixel):
    """Page colour beside the picture and below it, the night sky in it."""
    if not (is_page_colour(pixel(1, 300)) and is_page_colour(pixel(395, 495))):
        return False
    sky = region(pixel, 300, 60, 200, 100, 10)
    return sum(1 for r, g, b in sky if r + g + b <= 180) > len(sky) // 2


def is_contents(pixel):
    return is_page_colour(pixel(2, 500)) and not is_cover(pixel) and any(b >= 100 and r <= 90 and g <= 90 for r, g, b in region(pixel, 45, 46, 300, 20))


def preview_of(pixel):
    return tuple(region(pixel, 472, 40, 250, 250, 5))


def lyrics_shown(pixel):
    """The song page's stop and play buttons (page colour on the contents
    page, whose "zurück" has dark blue text in the lyrics' place) and dark
    blue lyrics."""
    buttons = region(pixel, 16, 480, 96, 48, 4)
    if sum(1 for rgb in buttons if not is_page_colour(rgb)) < len(buttons) // 3:
        return False
    return sum(1 for r, g, b in region(pixel, 136, 496, 633, 57) if b >= 100 and r <= 90 and g <= 90) >= 25


def wait_for(display, condition, since, area=PAGE):
    while True:
        pixel = grab(display, area)
        if condition(pixel):
            return time.monotonic() - since
        if time.monotonic() - since > TIMEOUT:
            raise SystemExit("timed out waiting for " + condition.__name__)


def xdo(display, *args):
    subprocess.run(["xdotool", *args], check=True, env=dict(os.environ, DISPLAY=display))


def main():
    args = sys.argv[1:]
    runs = 5
    song = "--no-song" not in args
    full = "--fullscreen" in args
    args = [a for a in args if a not in ("--no-song", "--fullscreen")]
    screen = (1024, 768)
    if "--screen" in args:
        i = args.index("--screen")
        screen = tuple(int(v) for v in args[i + 1].split("x"))
        del args[i:i + 2]
    if "--runs" in args:
        i = args.index("--runs")
        runs = int(args[i + 1])
        del args[i:i + 2]
    here = os.path.dirname(os.path.abspath(__file__))
    program = args[0] if args else os.path.join(here, "..", "build", "src", "app", "tirilo")
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            raise SystemExit(tool + " is missing")

    work = tempfile.mkdtemp()
    place_pages(*screen, False)
    xvfb, display = xscreen.start_xvfb(SW, SH)
    figures = {"start": [], "preview": [], "ready": [], "grab": []}
    try:
        for run in range(runs):
            env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
                       TIRILO_REGISTRY_DIR=os.path.join(work, "registry"),
                       TIRILO_SYNTH_WAV=os.path.join(work, "synth.wav"))
            place_pages(*screen, False)
            xdo(display, "mousemove", str(SW - 2), str(SH - 2))
            t0 = time.monotonic()
            app = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                figures["start"].append(wait_for(display, is_cover, t0))
                if full:
                    xdo(display, "key", "F11")
                    place_pages(*screen, True)
                    wait_for(display, is_cover, time.monotonic())
                xdo(display, "mousemove", *at(236, 530), "sleep", "0.3", "click", "1")
                wait_for(display, is_contents, time.monotonic())
                before = preview_of(grab(display, PREVIEW))
                t1 = time.monotonic()
                xdo(display, "mousemove", *at(195, 83))  # title 2
                
                def preview_changed(p):
                    return preview_of(p) != before

                figures["preview"].append(wait_for(display, preview_changed, t1, PREVIEW))
                if song:
                    xdo(display, "mousemove", *at(195, 56))  # title 1
                    time.sleep(0.5)
                    t2 = time.monotonic()
                    # The screen is watched from the click on, not from
                    # xdotool's end (which comes up to 100 ms later).
                    click = subprocess.Popen(["xdotool", "click", "1"], env=dict(os.environ, DISPLAY=display))
                    figures["ready"].append(wait_for(display, lyrics_shown, t2, LYRICS))
                    click.wait()
                    g0 = time.monotonic()
                    grab(display, LYRICS)
                    figures["grab"].append(time.monotonic() - g0)
            finally:
                app.send_signal(signal.SIGTERM)
                try:
                    app.wait(10)
                except subprocess.TimeoutExpired:
                    app.kill()
                    app.wait()
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)

    for name, values in figures.items():
        if not values:
            continue
        ms = [v * 1000 for v in values]
        print("%-8s median %7.1f ms  (min %7.1f, max %7.1f, %d runs)" % (name, statistics.median(ms), min(ms), max(ms),
                                                                          len(ms)))


if __name__ == "__main__":
    main()
