"""The pictures of the pages: cover, contents book halves, frames, flowers, duckling, lyrics strip, buttons, icon."""

import math
import random

from style import (C, INK, LW, PAGE, Svg, cloud, f, fir, group, hill, house, line_attrs, moon, note, paint, sky,
                   star, twinkle, bird)

# ---------------------------------------------------------------- cover

# The title "Tirilo" as painted letter strokes: (path, width) on a baseline at y = 0, capitals 100 high.
LETTERS = {
    "T": ("M 4 -98 Q 36 -104 70 -98 M 37 -100 V 0", 74),
    "i": ("M 12 -58 V 0", 24),
    "r": ("M 10 0 V -58 M 10 -30 Q 20 -62 50 -56", 54),
    "l": ("M 12 -110 V -16 Q 12 2 30 -2", 32),
    "o": ("M 30 -60 C 66 -60 66 0 30 0 C -6 0 -6 -60 30 -60 Z", 62),
}
DOTS = {"i": (12, -88)}


def painted_title(x, y, s, colors, lw=None):
    """The word "Tirilo" in fat, bouncing, many-coloured letters with a dark outline; (x, y) the start of the
    baseline."""
    lw = LW if lw is None else lw
    stroke = 22
    out = []
    pos = 0
    for i, ch in enumerate("Tirilo"):
        d, width = LETTERS[ch]
        col = colors[i % len(colors)]
        rot = (-6, 4, -3, 5, -4, 6)[i]
        lift = (0, -6, 2, -8, 0, -4)[i]
        body = ['<path d="%s" %s/>' % (d, line_attrs(INK, stroke + 2 * lw * 1.6 / s)),
                '<path d="%s" %s/>' % (d, line_attrs(col, stroke)),
                '<path d="%s" transform="translate(-4 -4)" %s opacity="0.55"/>' % (d, line_attrs("#ffffff", 5))]
        if ch in DOTS:
            dx, dy = DOTS[ch]
            body.append('<circle cx="%d" cy="%d" r="13" %s/>' % (dx, dy, paint(C["yellow"], lw * 1.6 / s)))
            body.append('<circle cx="%d" cy="%d" r="4" fill="#ffffff" opacity="0.7"/>' % (dx - 4, dy - 4))
        out.append('<g transform="translate(%s %s) rotate(%d) translate(%s 0)">%s</g>' % (
            f(pos + width / 2), f(lift), rot, f(-width / 2), "".join(body)))
        pos += width + 14
    return group("".join(out), x, y, s)


def title_width(s):
    return (sum(LETTERS[ch][1] for ch in "Tirilo") + 14 * 5) * s


def night_scene(svg, sparse=False):
    """Night sky with far sparkles, a few big stars and the moon."""
    svg.add(sky(svg, "night"))
    rnd = random.Random(7)
    for _ in range(30 if sparse else 70):
        x, y = rnd.uniform(5, svg.w - 5), rnd.uniform(5, svg.h * 0.62)
        svg.add(twinkle(x, y, rnd.uniform(2, 5)))
    return rnd


def draw_cover(svg):
    w, h = svg.w, svg.h
    rnd = night_scene(svg)
    for x, y, r, rot in ((60, 60, 14, 0), (250, 40, 11, 15), (560, 50, 12, -10), (440, 250, 9, 5),
                         (720, 215, 12, 20), (90, 190, 10, -15), (610, 250, 8, 0), (350, 245, 7, 10)):
        svg.add(star(x, y, r, rot=rot))
    svg.add(moon(680, 95, 56))
    svg.add(cloud(150, 120, 0.7, color="#8f9ad8"), cloud(590, 150, 0.55, color="#8f9ad8"))
    # Hills in night colours.
    svg.add(hill(620, 300, 620, 520, "#3e7d58"), hill(120, 330, 520, 520, "#468a5c"))
    svg.add('<path d="M -10 400 Q 200 360 420 392 Q 600 420 800 380 L 800 480 L -10 480 Z" %s/>' %
            paint("#4f9a5f"))
    svg.add(fir(560, 330, 0.8, color="#2c6b45"), fir(600, 345, 0.62, color="#2c6b45"),
            fir(710, 325, 0.9, color="#2c6b45"), fir(40, 372, 0.7, color="#2c6b45"))
    svg.add(house(250, 396, 1.25, lit=True, smoke=True, wall="#ffd98a", roof="#c8442c"))
    # A song drifting out of the lit house into the night.
    for i, (x, y, col) in enumerate(((330, 330, C["yellow"]), (370, 300, C["pink"]), (410, 322, "#6fd0ff"),
                                     (450, 290, C["yellow"]))):
        svg.add(note(x, y, 0.7 + 0.05 * i, color=col))
    # Meadow flowers glowing softly in the moonlight.
    for x in range(30, 780, 55):
        y = 430 + rnd.uniform(-8, 22)
        svg.add('<circle cx="%s" cy="%s" r="4" fill="%s"/>' % (f(x + rnd.uniform(-12, 12)), f(y),
                                                              rnd.choice(["#ffe97a", "#ffb0d0", "#ffffff"])))
    svg.add(bird(650, 420, 0.7, flip=True, body="#e8703a"))
    # Title, painted across the upper middle of the sky.
    s = 1.12
    svg.add(painted_title((w - title_width(s)) / 2 - 30, 190, s,
                          [C["yellow"], C["orange"], C["red"], C["pink"], "#6fd0ff", C["grass_light"]]))


PICTURES = {
    "TITELBILD": (780, 470, draw_cover),
}
