"""The pictures of the pages: cover, contents book halves, frames, flowers, duckling, lyrics strip, buttons, icon."""

import math
import random

from style import (C, INK, LW, PAGE, Svg, cloud, f, fir, group, hill, house, line_attrs, moon, note, paint, sky,
                   star, twinkle, bird, duck)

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
                         (760, 236, 10, 20), (90, 190, 10, -15), (610, 250, 8, 0), (350, 245, 7, 10)):
        svg.add(star(x, y, r, rot=rot))
    svg.add(moon(680, 95, 56))
    svg.add(cloud(150, 120, 0.7, color="#8f9ad8"), cloud(520, 262, 0.5, color="#8f9ad8"))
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



# ---------------------------------------------------------------- buttons

# At rest a warm yellow button with dark lettering; under the pointer it lights up and the lettering turns the red
# of a hovered title (#DD0000).
REST = {"top": "#fff0a0", "bottom": "#ffc928", "rim": INK, "ink": "#1a237e", "shine": 0.55}
HOVER = {"top": "#fffbe0", "bottom": "#ffe066", "rim": "#d9541e", "ink": "#dd0000", "shine": 0.8}


def button_face(svg, x, y, w, h, r, look, lw=2.5):
    fill = svg.linear([(0, look["top"]), (1, look["bottom"])])
    out = []
    if look is HOVER:
        out.append('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#ffb020" opacity="0.35"/>' % (
            f(x - 1), f(y - 1), f(w + 2), f(h + 2), f(r + 1)))
    out.append('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" %s/>' % (
        f(x + lw / 2), f(y + lw / 2), f(w - lw), f(h - lw), f(r), paint(fill, lw, look["rim"])))
    # A soft shine along the upper half.
    out.append('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#ffffff" opacity="%s"/>' % (
        f(x + r * 0.6), f(y + lw + 2), f(w - r * 1.2), f(h * 0.28), f(h * 0.14), f(look["shine"] * 0.6)))
    return "".join(out)


def text_button(label, w, h, look, size):
    def draw(svg):
        svg.add('<rect width="%d" height="%d" fill="%s"/>' % (w, h, PAGE))
        svg.add(button_face(svg, 1, 1, w - 2, h - 2, (h - 2) / 2, look))
        svg.add('<text x="%s" y="%s" font-family="DejaVu Sans" font-size="%s" font-weight="bold" '
                'text-anchor="middle" fill="%s">%s</text>' % (f(w / 2), f(h / 2 + size * 0.36), f(size),
                                                             look["ink"], label))
    return draw


def symbol_button(kind, look):
    def draw(svg):
        svg.add('<rect width="48" height="48" fill="%s"/>' % PAGE)
        fill = svg.linear([(0, look["top"]), (1, look["bottom"])])
        if look is HOVER:
            svg.add('<circle cx="24" cy="24" r="23.5" fill="#ffb020" opacity="0.35"/>')
        svg.add('<circle cx="24" cy="24" r="21.8" %s/>' % paint(fill, 2.5, look["rim"]))
        svg.add('<ellipse cx="24" cy="13" rx="12" ry="5.5" fill="#ffffff" opacity="%s"/>' % f(look["shine"] * 0.6))
        ink = look["ink"]
        sym = paint(ink, 1.6, ink)
        if kind == "play":
            svg.add('<path d="M 18.5 13.5 L 35 24 L 18.5 34.5 Z" %s/>' % sym)
        elif kind == "pause":
            svg.add('<rect x="15.5" y="14" width="6.5" height="20" rx="1.5" %s/>' % sym)
            svg.add('<rect x="26" y="14" width="6.5" height="20" rx="1.5" %s/>' % sym)
        else:
            svg.add('<rect x="15" y="15" width="18" height="18" rx="2.5" %s/>' % sym)
    return draw


# ---------------------------------------------------------------- pages, frames and strips

RIM = "#ffd23a"
RIM_EDGE = "#e0a100"


def rimmed(svg, w, h, r, rim_w, dots=True):
    """A light yellow sheet in the page colour with a rounded yellow rim; dots and notes decorate the rim only."""
    svg.add('<rect width="%d" height="%d" fill="%s"/>' % (w, h, PAGE))
    rim = svg.linear([(0, "#ffe680"), (1, RIM)])
    svg.add('<rect x="2" y="2" width="%s" height="%s" rx="%s" %s/>' % (f(w - 4), f(h - 4), f(r), paint(rim, 2.5)))
    svg.add('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" %s/>' % (
        f(rim_w), f(rim_w), f(w - 2 * rim_w), f(h - 2 * rim_w), f(max(r - rim_w + 3, 3)), paint(PAGE, 2, RIM_EDGE)))
    if dots:
        # Little dots strung along the middle of the rim, straight parts only.
        m = rim_w / 2 + 1
        step = 26
        pts = []
        x = r + 4
        while x < w - r - 4:
            pts += [(x, m), (x, h - m)]
            x += step
        y = r + 4
        while y < h - r - 4:
            pts += [(m, y), (w - m, y)]
            y += step
        for i, (px, py) in enumerate(pts):
            col = ("#ff8a3d", "#ff6f91", "#54b7f0", "#7cc94a")[i % 4]
            svg.add('<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (f(px), f(py), f(min(rim_w * 0.18, 3.2)), col))


def draw_book_page(svg):
    rimmed(svg, svg.w, svg.h, 30, 16)
    # Corner flowers on the rim.
    for cx, cy in ((16, 16), (svg.w - 16, 16), (16, svg.h - 16), (svg.w - 16, svg.h - 16)):
        for i in range(5):
            a = math.radians(-90 + 72 * i)
            svg.add('<circle cx="%s" cy="%s" r="5.5" %s/>' % (f(cx + math.cos(a) * 6.5), f(cy + math.sin(a) * 6.5),
                                                           paint("#ff6f91", 1.5)))
        svg.add('<circle cx="%s" cy="%s" r="4.5" %s/>' % (f(cx), f(cy), paint(C["yellow"], 1.5)))


def draw_frame(svg):
    rimmed(svg, svg.w, svg.h, 34, 20)
    for cx, cy in ((20, 20), (svg.w - 20, 20), (20, svg.h - 20), (svg.w - 20, svg.h - 20)):
        svg.add(star(cx, cy, 10, color="#ff8a3d", lw=1.8))


def draw_strip(svg):
    rimmed(svg, svg.w, svg.h, 26, 13)


# ---------------------------------------------------------------- small pictures of the contents and about pages

def shown_stretched(svg, shown_w, shown_h, cx, cy, fit=1.0):
    """The page shows this picture stretched to shown_w x shown_h; draw everything after the background
    pre-stretched the other way around (cx, cy), so the child sees a round flower or duckling, not a squashed one."""
    kx, ky = shown_w / svg.w, shown_h / svg.h
    a, b = max(1.0, ky / kx) * fit, max(1.0, kx / ky) * fit
    body = "".join(svg.items[1:])
    svg.items[1:] = ['<g transform="translate(%s %s) scale(%s %s) translate(%s %s)">%s</g>' % (
        f(cx), f(cy), f(a), f(b), f(-cx), f(-cy), body)]


def draw_red_flower(svg):
    svg.add('<rect width="70" height="100" fill="%s"/>' % PAGE)
    out = ['<path d="M 35 97 Q 30 70 35 44" %s/>' % line_attrs(INK, 8),
           '<path d="M 35 97 Q 30 70 35 44" %s/>' % line_attrs(C["leaf"], 4.5),
           '<path d="M 33 80 Q 12 66 6 76 Q 14 90 33 84 Z" %s/>' % paint(C["leaf_light"], 2),
           '<path d="M 34 70 Q 56 54 64 64 Q 56 78 34 74 Z" %s/>' % paint(C["leaf"], 2)]
    for i in range(6):
        a = math.radians(-90 + 60 * i)
        out.append('<ellipse cx="%s" cy="%s" rx="11" ry="13" transform="rotate(%s %s %s)" %s/>' % (
            f(35 + math.cos(a) * 14), f(28 + math.sin(a) * 14), f(60 * i), f(35 + math.cos(a) * 14),
            f(28 + math.sin(a) * 14), paint(C["red"], 2.2)))
    out.append('<circle cx="35" cy="28" r="9" %s/>' % paint(C["yellow"], 2.2))
    out.append('<circle cx="32" cy="25" r="2.5" fill="#ffffff" opacity="0.8"/>')
    svg.add(*out)
    shown_stretched(svg, 49, 81, 35, 50)


def yellow_flower(cx, cy, r, stem_to):
    out = ['<path d="M %s %s Q %s %s %s %s" %s/>' % (f(cx), f(stem_to), f(cx - 4), f((cy + stem_to) / 2), f(cx),
                                                   f(cy), line_attrs(INK, 7)),
           '<path d="M %s %s Q %s %s %s %s" %s/>' % (f(cx), f(stem_to), f(cx - 4), f((cy + stem_to) / 2), f(cx),
                                                   f(cy), line_attrs(C["leaf"], 3.8))]
    for i in range(5):
        a = math.radians(-90 + 72 * i)
        out.append('<circle cx="%s" cy="%s" r="%s" %s/>' % (f(cx + math.cos(a) * r * 0.95), f(cy + math.sin(a) * r * 0.95),
                                                          f(r * 0.62), paint(C["yellow"], 2)))
    out.append('<circle cx="%s" cy="%s" r="%s" %s/>' % (f(cx), f(cy), f(r * 0.5), paint(C["orange"], 2)))
    return "".join(out)


def draw_yellow_flowers(svg):
    svg.add('<rect width="70" height="74" fill="%s"/>' % PAGE)
    svg.add('<path d="M 36 72 Q 18 56 10 62 Q 16 74 36 72 Z" %s/>' % paint(C["leaf_light"], 2))
    svg.add(yellow_flower(21, 22, 13, 72), yellow_flower(50, 38, 12, 72))
    svg.add('<path d="M 36 72 Q 54 58 62 64 Q 56 74 36 72 Z" %s/>' % paint(C["leaf"], 2))
    shown_stretched(svg, 49, 65, 35, 74, fit=0.8)


def draw_duckling(svg):
    svg.add('<rect width="70" height="63" fill="%s"/>' % PAGE)
    svg.add(duck(37, 44, 0.47, lw=2.2, swimming=False))
    shown_stretched(svg, 65, 49, 35, 32)


def draw_icon(svg):
    w = svg.w
    k = w / 64
    svg.add('<rect width="%d" height="%d" fill="%s"/>' % (w, w, PAGE))
    svg.add('<circle cx="%s" cy="%s" r="%s" %s/>' % (f(32 * k), f(32 * k), f(30 * k),
                                                    paint(svg.linear([(0, "#8fd0f5"), (1, "#d9f1ff")]), 2.4 * k)))
    svg.add(bird(33 * k, 47 * k, 0.52 * k, body="#ff8a3d", lw=2.4 * k))
    svg.add(note(40 * k, 24 * k, 0.42 * k, color="#1a237e", lw=2 * k))


PICTURES = {
    "TITELBILD": (780, 470, draw_cover),
    "LIEDER1": (162, 48, text_button("öffnen", 162, 48, REST, 20)),
    "LIEDER2": (162, 49, text_button("öffnen", 162, 49, HOVER, 20)),
    "BEENDEN1": (162, 48, text_button("schliessen", 162, 48, REST, 20)),
    "BEENDEN2": (162, 49, text_button("schliessen", 162, 49, HOVER, 20)),
    "ZURUECK1": (95, 48, text_button("zurück", 95, 48, REST, 17)),
    "ZURUECK2": (95, 48, text_button("zurück", 95, 48, HOVER, 17)),
    "PLAY1": (48, 48, symbol_button("play", REST)),
    "PLAY2": (48, 48, symbol_button("play", HOVER)),
    "PAUSE1": (48, 48, symbol_button("pause", REST)),
    "PAUSE2": (48, 48, symbol_button("pause", HOVER)),
    "STOP1": (48, 48, symbol_button("stop", REST)),
    "STOP2": (48, 48, symbol_button("stop", HOVER)),
    "BUCHSEITE": (395, 470, draw_book_page),
    "RAHMEN": (314, 314, draw_frame),
    "TEXTSTREIFEN": (654, 84, draw_strip),
    "BLUME1": (70, 100, draw_red_flower),
    "BLUME2": (70, 74, draw_yellow_flowers),
    "ENTCHEN": (70, 63, draw_duckling),
    "ICON": (32, 32, draw_icon),
    "ICON64": (64, 64, draw_icon),
}
PNG_NAMES = ("ICON", "ICON64")
