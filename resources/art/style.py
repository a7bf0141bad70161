"""The songbook's drawing style: colours, outline and the shared drawing helpers.

Every picture of the book is drawn from these helpers, so all of them share one look: soft sky gradients, round hills,
thick dark outlines, warm saturated colours and round animals with big eyes.

Each helper returns an SVG fragment (a string). Positions and sizes are in pixels of the picture being drawn; `s` is a
scale factor for a figure drawn at its natural size (about 100 px high at s = 1). Outlines keep the width `lw` in
picture pixels whatever the scale, so small and large figures get the same line.
"""

import math

# Outline colour and width: dark brown, about 3.5 px on a 780 px wide picture.
INK = "#4a2a16"
LW = 3.5

# The page colour of the book (light yellow) and the title blue.
PAGE = "#F5F5B4"
TITLE_BLUE = "#0000A4"

# A warm, saturated palette shared by all pictures.
C = {
    "sky_top": "#5fb4ea", "sky_bottom": "#d9f1ff",
    "night_top": "#0d1b4a", "night_bottom": "#3b4f9a",
    "sun": "#ffd23a", "sun_ray": "#ffb020", "moon": "#fff3b0",
    "cloud": "#ffffff", "star": "#ffe45c",
    "grass": "#8ed04f", "grass_dark": "#5fae34", "grass_light": "#b6e36a",
    "hill_far": "#a9dc7a", "meadow": "#9cd65a",
    "water": "#4fb3e8", "water_light": "#9adcf7", "water_dark": "#2f8fcf",
    "trunk": "#9a5b2e", "leaf": "#4dab3a", "leaf_light": "#7cc94a", "fir": "#2e8b4a",
    "wall": "#ffe2a8", "roof": "#d9472b", "door": "#9a5b2e", "window": "#ffe97a", "window_dark": "#5a7ac8",
    "yellow": "#ffd62e", "orange": "#ff9a1f", "red": "#e8362c", "pink": "#ff8fb8", "blue": "#3d7be0",
    "purple": "#9b5fd6", "white": "#ffffff", "brown": "#a86a3a", "dark_brown": "#6b3d1e", "grey": "#9aa3ad",
    "skin": "#ffd3b0", "cheek": "#ff9d8a", "hair_brown": "#8a4b22", "hair_blond": "#ffcf4a", "hair_red": "#e0662a",
    "button": "#ffd23a", "button_hi": "#fff08a", "button_rim": "#e0a100",
}


def f(v):
    """A number for SVG, short and exact enough."""
    return ("%.2f" % v).rstrip("0").rstrip(".")


def paint(fill, lw=None, stroke=INK):
    """Fill and outline attributes for a shape; lw=0 draws no outline."""
    lw = LW if lw is None else lw
    if lw == 0:
        return 'fill="%s"' % fill
    return 'fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round" stroke-linecap="round"' % (
        fill, stroke, f(lw))


def line_attrs(color=INK, w=None):
    w = LW if w is None else w
    return 'fill="none" stroke="%s" stroke-width="%s" stroke-linejoin="round" stroke-linecap="round"' % (color, f(w))


def group(body, x=0, y=0, s=1, flip=False, rot=0):
    """Places a figure drawn around (0, 0) at (x, y), scaled by s, mirrored when flip, turned by rot degrees."""
    sx = -s if flip else s
    t = "translate(%s %s)" % (f(x), f(y))
    if rot:
        t += " rotate(%s)" % f(rot)
    t += " scale(%s %s)" % (f(sx), f(s))
    return '<g transform="%s">%s</g>' % (t, body)


class Svg:
    """One picture: size, gradient definitions and the fragments in drawing order."""

    def __init__(self, w, h, background=None):
        self.w, self.h = w, h
        self.defs = []
        self.items = []
        self._ids = 0
        if background:
            self.add('<rect x="0" y="0" width="%d" height="%d" fill="%s"/>' % (w, h, background))

    def add(self, *fragments):
        self.items.extend(fragments)
        return self

    def uid(self, stem):
        self._ids += 1
        return "%s%d" % (stem, self._ids)

    def linear(self, stops, x1=0, y1=0, x2=0, y2=1):
        """A linear gradient (stops: list of (offset 0..1, colour)); returns its url() reference."""
        gid = self.uid("g")
        st = "".join('<stop offset="%s" stop-color="%s"/>' % (f(o), c) for o, c in stops)
        self.defs.append('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>' % (
            gid, f(x1), f(y1), f(x2), f(y2), st))
        return "url(#%s)" % gid

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5):
        gid = self.uid("r")
        st = "".join('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % (
            f(o), c[0], f(c[1])) if isinstance(c, tuple) else '<stop offset="%s" stop-color="%s"/>' % (f(o), c)
            for o, c in stops)
        self.defs.append('<radialGradient id="%s" cx="%s" cy="%s" r="%s">%s</radialGradient>' % (
            gid, f(cx), f(cy), f(r), st))
        return "url(#%s)" % gid

    def text(self):
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
                '<defs>%s</defs>\n%s\n</svg>\n') % (self.w, self.h, self.w, self.h, "".join(self.defs),
                                                     "\n".join(self.items))


# ---------------------------------------------------------------- sky, light and weather

def sky(svg, kind="day", h=None):
    """Fills the whole picture with a soft vertical sky gradient: "day", "night", "dusk" or "morning"."""
    h = svg.h if h is None else h
    stops = {
        "day": [(0, C["sky_top"]), (1, C["sky_bottom"])],
        "night": [(0, C["night_top"]), (0.7, C["night_bottom"]), (1, "#6a6fb8")],
        "dusk": [(0, "#3f4fa8"), (0.55, "#c97fb8"), (1, "#ffc48a")],
        "morning": [(0, "#8fd0f5"), (0.7, "#fff2c0"), (1, "#ffe3a0")],
    }[kind]
    return '<rect x="0" y="0" width="%d" height="%s" fill="%s"/>' % (svg.w, f(h), svg.linear(stops))


def sun(x, y, r, rays=10, lw=None):
    """A smiling sun with rounded rays."""
    out = []
    for i in range(rays):
        a = 2 * math.pi * i / rays
        x1, y1 = x + math.cos(a) * r * 1.25, y + math.sin(a) * r * 1.25
        x2, y2 = x + math.cos(a) * r * 1.65, y + math.sin(a) * r * 1.65
        out.append('<line x1="%s" y1="%s" x2="%s" y2="%s" %s/>' % (
            f(x1), f(y1), f(x2), f(y2), line_attrs(INK, max(r * 0.22, 5) + 2 * (LW if lw is None else lw))))
        out.append('<line x1="%s" y1="%s" x2="%s" y2="%s" %s/>' % (
            f(x1), f(y1), f(x2), f(y2), line_attrs(C["sun_ray"], max(r * 0.22, 5))))
    out.append('<circle cx="%s" cy="%s" r="%s" %s/>' % (f(x), f(y), f(r), paint(C["sun"], lw)))
    out.append(face(x, y + r * 0.05, r * 0.9, lw=lw))
    return "".join(out)


def face(x, y, r, lw=None, smile=True, cheeks=True):
    """Two friendly dot eyes, rosy cheeks and a smile for a round face of radius r centred at (x, y)."""
    lw = LW if lw is None else lw
    e = max(r * 0.09, 1.5)
    out = ['<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (f(x - r * 0.33), f(y - r * 0.12), f(e), INK),
           '<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (f(x + r * 0.33), f(y - r * 0.12), f(e), INK)]
    if cheeks:
        out.append('<circle cx="%s" cy="%s" r="%s" fill="%s" opacity="0.7"/>' % (
            f(x - r * 0.5), f(y + r * 0.18), f(r * 0.14), C["cheek"]))
        out.append('<circle cx="%s" cy="%s" r="%s" fill="%s" opacity="0.7"/>' % (
            f(x + r * 0.5), f(y + r * 0.18), f(r * 0.14), C["cheek"]))
    if smile:
        out.append('<path d="M %s %s Q %s %s %s %s" %s/>' % (
            f(x - r * 0.3), f(y + r * 0.2), f(x), f(y + r * 0.5), f(x + r * 0.3), f(y + r * 0.2),
            line_attrs(INK, max(lw * 0.8, 1.5))))
    return "".join(out)


def moon(x, y, r, lw=None, sleepy=True):
    """A fat crescent moon, its back to the right, with a sleepy closed eye and a rosy cheek."""
    # The crescent is the disc (x, y, r) minus a disc shifted up-left; the path runs along both circles between
    # their two crossing points.
    cx2, cy2, r2 = x - r * 0.5, y - r * 0.22, r * 0.86
    dx, dy = cx2 - x, cy2 - y
    dist = math.hypot(dx, dy)
    a = (r * r - r2 * r2 + dist * dist) / (2 * dist)
    hgt = math.sqrt(r * r - a * a)
    mx, my = x + a * dx / dist, y + a * dy / dist
    p1 = (mx - hgt * dy / dist, my + hgt * dx / dist)
    p2 = (mx + hgt * dy / dist, my - hgt * dx / dist)
    d = "M %s %s A %s %s 0 1 0 %s %s A %s %s 0 0 1 %s %s Z" % (
        f(p2[0]), f(p2[1]), f(r), f(r), f(p1[0]), f(p1[1]), f(r2), f(r2), f(p2[0]), f(p2[1]))
    out = ['<circle cx="%s" cy="%s" r="%s" fill="%s" opacity="0.12"/>' % (f(x), f(y), f(r * 1.35), C["moon"]),
           '<path d="%s" %s/>' % (d, paint(C["moon"], lw))]
    if sleepy:
        ex, ey = x + r * 0.5, y + r * 0.02
        out.append('<path d="M %s %s Q %s %s %s %s" %s/>' % (
            f(ex - r * 0.13), f(ey), f(ex), f(ey + r * 0.12), f(ex + r * 0.13), f(ey),
            line_attrs(INK, max((LW if lw is None else lw) * 0.8, 1.5))))
        out.append('<circle cx="%s" cy="%s" r="%s" fill="%s" opacity="0.6"/>' % (
            f(ex + r * 0.02), f(ey + r * 0.28), f(r * 0.1), C["cheek"]))
    return "".join(out)


def star(x, y, r, color=None, lw=None, rot=0):
    """A plump five-pointed star."""
    pts = []
    for i in range(10):
        a = math.radians(rot - 90 + 36 * i)
        rr = r if i % 2 == 0 else r * 0.5
        pts.append("%s,%s" % (f(x + math.cos(a) * rr), f(y + math.sin(a) * rr)))
    return '<polygon points="%s" %s/>' % (" ".join(pts), paint(color or C["star"], 2.2 if lw is None else lw))


def twinkle(x, y, r, color="#fff7c8"):
    """A small four-pointed sparkle without outline, for far stars."""
    d = "M %s %s Q %s %s %s %s Q %s %s %s %s Q %s %s %s %s Q %s %s %s %s Z" % (
        f(x), f(y - r), f(x + r * 0.18), f(y - r * 0.18), f(x + r), f(y), f(x + r * 0.18), f(y + r * 0.18),
        f(x), f(y + r), f(x - r * 0.18), f(y + r * 0.18), f(x - r), f(y), f(x - r * 0.18), f(y - r * 0.18),
        f(x), f(y - r))
    return '<path d="%s" fill="%s"/>' % (d, color)


def cloud(x, y, s=1, lw=None, color=None):
    """A puffy cloud about 120 px wide at s = 1, centred on (x, y)."""
    lw = LW if lw is None else lw
    body = ('<path d="M -55 18 Q -70 18 -68 4 Q -66 -10 -48 -8 Q -46 -30 -22 -30 Q -8 -46 12 -34 '
            'Q 30 -42 40 -22 Q 62 -22 62 -2 Q 70 18 50 18 Z" %s/>' % paint(color or C["cloud"], lw / s))
    return group(body, x, y, s)


# ---------------------------------------------------------------- land

def hill(cx, top, width, base, color, lw=None):
    """A round hill: a half-ellipse from (cx - width/2, base) over its top at height `top` to the right foot."""
    rx, ry = width / 2, base - top
    d = "M %s %s A %s %s 0 0 1 %s %s Z" % (f(cx - rx), f(base), f(rx), f(ry), f(cx + rx), f(base))
    return '<path d="%s" %s/>' % (d, paint(color, lw))


def ground(svg, y, color=None, wave=14, lw=None, waves=3):
    """Gently rolling ground from height y to the bottom of the picture."""
    w, h = svg.w, svg.h
    seg = w / waves
    d = "M -10 %s" % f(y)
    for i in range(waves):
        x0 = i * seg
        d += " Q %s %s %s %s" % (f(x0 + seg / 2), f(y - wave if i % 2 == 0 else y + wave), f(x0 + seg), f(y))
    d += " L %s %s L -10 %s Z" % (f(w + 10), f(h + 10), f(h + 10))
    return '<path d="%s" %s/>' % (d, paint(color or C["grass"], lw))


def grass_tuft(x, y, s=1, color=None):
    c = color or C["grass_dark"]
    return ('<path d="M %s %s q %s %s %s %s M %s %s q %s %s %s %s M %s %s q %s %s %s %s" %s/>' % (
        f(x - 6 * s), f(y), f(-2 * s), f(-8 * s), f(-7 * s), f(-13 * s), f(x), f(y), f(0), f(-10 * s), f(1 * s),
        f(-16 * s), f(x + 6 * s), f(y), f(2 * s), f(-8 * s), f(7 * s), f(-13 * s), line_attrs(c, 3)))


def flower(x, y, s=1, color=None, center=None, stem=True, lw=None):
    """A five-petalled flower on a stem; (x, y) is where the stem meets the ground, about 60 px high at s = 1."""
    lw = LW if lw is None else lw
    color = color or C["red"]
    center = center or C["yellow"]
    k = lw / s
    out = []
    if stem:
        out.append('<path d="M 0 0 Q 4 -25 0 -48" %s/>' % line_attrs(INK, 5 + 2 * k))
        out.append('<path d="M 0 0 Q 4 -25 0 -48" %s/>' % line_attrs(C["leaf"], 5))
        out.append('<path d="M 1 -18 Q 14 -30 22 -22 Q 12 -12 1 -18 Z" %s/>' % paint(C["leaf_light"], k))
    for i in range(5):
        a = math.radians(-90 + 72 * i)
        out.append('<circle cx="%s" cy="%s" r="9" %s/>' % (f(math.cos(a) * 10), f(-50 + math.sin(a) * 10),
                                                            paint(color, k)))
    out.append('<circle cx="0" cy="-50" r="7" %s/>' % paint(center, k))
    return group("".join(out), x, y, s)


def tree(x, y, s=1, lw=None, apples=False):
    """A round leafy tree standing on (x, y), about 160 px high at s = 1."""
    k = (LW if lw is None else lw) / s
    out = ['<path d="M -12 0 L -9 -70 L 9 -70 L 12 0 Z" %s/>' % paint(C["trunk"], k),
           '<path d="M -45 -80 Q -75 -95 -58 -125 Q -60 -160 -25 -160 Q -5 -185 22 -165 Q 58 -168 58 -130 '
           'Q 78 -100 48 -80 Q 30 -62 0 -72 Q -28 -62 -45 -80 Z" %s/>' % paint(C["leaf"], k),
           '<path d="M -30 -130 Q -28 -148 -10 -150" %s/>' % line_attrs(C["leaf_light"], 6)]
    if apples:
        for ax, ay in ((-30, -100), (8, -125), (35, -95), (-5, -92)):
            out.append('<circle cx="%d" cy="%d" r="7" %s/>' % (ax, ay, paint(C["red"], k)))
    return group("".join(out), x, y, s)


def fir(x, y, s=1, lw=None, color=None):
    """A fir tree standing on (x, y), about 150 px high at s = 1."""
    k = (LW if lw is None else lw) / s
    c = color or C["fir"]
    out = ['<rect x="-7" y="-18" width="14" height="18" %s/>' % paint(C["trunk"], k),
           '<path d="M 0 -150 L 28 -105 L 16 -105 L 42 -62 L 26 -62 L 52 -18 L -52 -18 L -26 -62 L -42 -62 '
           'L -16 -105 L -28 -105 Z" %s/>' % paint(c, k)]
    return group("".join(out), x, y, s)


def bush(x, y, s=1, color=None, lw=None):
    k = (LW if lw is None else lw) / s
    return group('<path d="M -40 0 Q -52 -22 -30 -30 Q -22 -50 0 -42 Q 22 -52 30 -30 Q 52 -22 40 0 Z" %s/>' % paint(
        color or C["leaf_light"], k), x, y, s)


def house(x, y, s=1, lw=None, wall=None, roof=None, lit=False, chimney=True, smoke=False, halo=True):
    """A little house standing on (x, y): 120 px wide and about 130 px high at s = 1; lit windows glow yellow
    (with a soft halo around the house unless halo is False, for a row of houses)."""
    k = (LW if lw is None else lw) / s
    win = C["window"] if lit else C["window_dark"]
    out = []
    if chimney:
        out.append('<rect x="25" y="-125" width="16" height="34" %s/>' % paint("#b5523a", k))
        if smoke:
            out.append('<path d="M 33 -130 q -10 -12 0 -22 q 10 -10 0 -22" %s/>' % line_attrs("#e8e8f0", 5))
    out.append('<rect x="-55" y="-70" width="110" height="70" %s/>' % paint(wall or C["wall"], k))
    out.append('<path d="M -68 -66 L 0 -122 L 68 -66 Z" %s/>' % paint(roof or C["roof"], k))
    out.append('<path d="M -14 0 L -14 -38 Q 0 -50 14 -38 L 14 0 Z" %s/>' % paint(C["door"], k))
    out.append('<circle cx="8" cy="-18" r="2.5" fill="%s"/>' % INK)
    for wx in (-42, 26):
        out.append('<rect x="%d" y="-54" width="18" height="18" rx="2" %s/>' % (wx, paint(win, k)))
        out.append('<path d="M %d -54 V -36 M %d -45 H %d" %s/>' % (wx + 9, wx, wx + 18, line_attrs(INK, k * 0.7)))
    out.append('<circle cx="0" cy="-86" r="8" %s/>' % paint(win, k))
    if lit and halo:
        out.insert(0, '<ellipse cx="0" cy="-45" rx="90" ry="70" fill="%s" opacity="0.18"/>' % C["window"])
    return group("".join(out), x, y, s)


def lake(cx, cy, rx, ry, svg, lw=None):
    """An oval lake with a lighter shine and a few ripples."""
    fill = svg.linear([(0, C["water_light"]), (1, C["water"])])
    out = ['<ellipse cx="%s" cy="%s" rx="%s" ry="%s" %s/>' % (f(cx), f(cy), f(rx), f(ry), paint(fill, lw))]
    for dx, dy, w in ((-0.5, -0.3, 0.18), (0.3, 0.1, 0.22), (-0.15, 0.45, 0.16), (0.55, -0.4, 0.12)):
        x0 = cx + dx * rx
        y0 = cy + dy * ry
        out.append('<path d="M %s %s q %s %s %s 0" %s/>' % (
            f(x0), f(y0), f(w * rx / 2), f(-5), f(w * rx), line_attrs("#e6f7ff", 3)))
    return "".join(out)


# ---------------------------------------------------------------- creatures

def eye(x, y, r, look=(0.25, 0.1), lw=None):
    """A big friendly eye: white, dark pupil looking towards `look`, a shine dot."""
    k = 2.2 if lw is None else lw
    px, py = x + look[0] * r, y + look[1] * r
    return ('<circle cx="%s" cy="%s" r="%s" %s/>' % (f(x), f(y), f(r), paint("#ffffff", k)) +
            '<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (f(px), f(py), f(r * 0.58), INK) +
            '<circle cx="%s" cy="%s" r="%s" fill="#ffffff"/>' % (f(px + r * 0.2), f(py - r * 0.22), f(r * 0.2)))


def duck(x, y, s=1, flip=False, body=None, lw=None, swimming=True):
    """A round duck facing right (left when flip); (x, y) is its waterline centre. About 100 px wide at s = 1."""
    k = (LW if lw is None else lw) / s
    b = body or C["yellow"]
    out = ['<path d="M -48 -8 Q -58 -38 -36 -34 Q -20 -48 10 -40 Q 32 -36 34 -14 Q 36 6 10 8 L -30 8 Q -50 6 -48 -8 Z" '
           '%s/>' % paint(b, k),
           '<path d="M -22 -24 Q -4 -30 8 -16 Q -8 -6 -22 -24 Z" %s/>' % paint("#ffc21a", k * 0.8),
           '<circle cx="26" cy="-52" r="20" %s/>' % paint(b, k),
           '<path d="M 40 -52 Q 60 -54 62 -46 Q 56 -38 40 -42 Z" %s/>' % paint(C["orange"], k),
           eye(30, -58, 7, lw=k * 0.7)]
    if not swimming:
        out.insert(0, '<path d="M -10 6 l -6 14 h 14 M 10 6 l -4 14 h 14" %s/>' % line_attrs(C["orange"], 5))
    return group("".join(out), x, y, s, flip)


def bird(x, y, s=1, flip=False, body=None, belly=None, beak=None, lw=None, wing_up=False):
    """A round little bird facing right, sitting on (x, y); about 70 px long at s = 1."""
    k = (LW if lw is None else lw) / s
    b = body or C["blue"]
    out = ['<path d="M -28 -22 L -52 -34 L -46 -14 Z" %s/>' % paint(b, k),
           '<ellipse cx="0" cy="-22" rx="30" ry="22" %s/>' % paint(b, k),
           '<path d="M -6 -8 Q 10 4 24 -14 Q 14 -4 -6 -8 Z" %s/>' % paint(belly or "#fff0c8", k * 0.8),
           '<path d="M 26 -30 L 42 -26 L 26 -20 Z" %s/>' % paint(beak or C["orange"], k),
           eye(14, -30, 7, lw=k * 0.7),
           '<path d="M -6 0 v 6 M 6 0 v 6" %s/>' % line_attrs(INK, k)]
    if wing_up:
        out.append('<path d="M -14 -28 Q -24 -60 4 -52 Q 2 -36 -14 -28 Z" %s/>' % paint(b, k))
    else:
        out.append('<path d="M -20 -22 Q -4 -34 10 -22 Q -6 -10 -20 -22 Z" %s/>' % paint(b, k))
    return group("".join(out), x, y, s, flip)


def child(x, y, s=1, flip=False, shirt=None, legs=None, hair=None, skin=None, dress=False, pigtails=False,
          arms=(-30, 30), lw=None, hat=None, mouth_open=False, hat_style="cap", rot=0, legs_apart=0,
          elf_ears=False):
    """A child standing on (x, y) facing the viewer, about 170 px high at s = 1.

    arms: angles in degrees of the left and right arm from hanging straight down (positive lifts the right arm
    outwards, negative the left), e.g. (-140, 140) for both arms up. hat: optional hat colour; hat_style "cap" (a
    pointed cap), "chef" (a baker's hat) or "hunter" (a round hat with a feather). legs_apart: extra spread of the feet
    in px, for dancing and running. rot: tilt of the whole child in degrees. elf_ears: pointed ears, for goblins.
    """
    k = (LW if lw is None else lw) / s
    sh = shirt or C["red"]
    lg = legs or C["blue"]
    hr = hair or C["hair_brown"]
    sk = skin or C["skin"]
    out = []
    # Legs and shoes.
    la = legs_apart
    legs_d = "M -10 -48 L %s -8 M 10 -48 L %s -8" % (f(-12 - la), f(12 + la))
    out.append('<path d="%s" %s/>' % (legs_d, line_attrs(INK, 12 + 2 * k)))
    out.append('<path d="%s" %s/>' % (legs_d, line_attrs(lg if not dress else sk, 12)))
    out.append('<ellipse cx="%s" cy="-5" rx="12" ry="7" %s/>' % (f(-15 - la), paint(C["dark_brown"], k)))
    out.append('<ellipse cx="%s" cy="-5" rx="12" ry="7" %s/>' % (f(15 + la), paint(C["dark_brown"], k)))
    # Arms: from the shoulders at (+-22, -100), 48 px long.
    for side, ang in ((-1, arms[0]), (1, arms[1])):
        sx0, sy0 = side * 20, -100
        a = math.radians(ang)
        ex, ey = sx0 + math.sin(a) * 46, sy0 + math.cos(a) * 46
        out.append('<line x1="%s" y1="%s" x2="%s" y2="%s" %s/>' % (f(sx0), f(sy0), f(ex), f(ey),
                                                                  line_attrs(INK, 11 + 2 * k)))
        out.append('<line x1="%s" y1="%s" x2="%s" y2="%s" %s/>' % (f(sx0), f(sy0), f(ex), f(ey), line_attrs(sh, 11)))
        out.append('<circle cx="%s" cy="%s" r="7" %s/>' % (f(ex), f(ey), paint(sk, k)))
    # Body: a shirt, or a dress flaring out.
    if dress:
        out.append('<path d="M -20 -108 Q 0 -114 20 -108 L 36 -44 Q 0 -36 -36 -44 Z" %s/>' % paint(sh, k))
    else:
        out.append('<path d="M -22 -106 Q 0 -112 22 -106 L 24 -60 Q 0 -56 -24 -60 Z" %s/>' % paint(sh, k))
        out.append('<path d="M -24 -62 Q 0 -58 24 -62 L 24 -44 L -24 -44 Z" %s/>' % paint(lg, k))
    # Head and hair.
    if pigtails:
        out.append('<circle cx="-34" cy="-140" r="11" %s/>' % paint(hr, k))
        out.append('<circle cx="34" cy="-140" r="11" %s/>' % paint(hr, k))
    if elf_ears:
        out.append('<path d="M -26 -150 L -50 -162 L -28 -126 Z M 26 -150 L 50 -162 L 28 -126 Z" %s/>' % paint(sk, k))
    out.append('<circle cx="0" cy="-140" r="30" %s/>' % paint(sk, k))
    out.append('<path d="M -30 -140 Q -34 -176 0 -174 Q 34 -176 30 -140 Q 24 -156 10 -158 Q 0 -150 -14 -160 '
               'Q -26 -156 -30 -140 Z" %s/>' % paint(hr, k))
    out.append(face(0, -134, 26, lw=k, smile=not mouth_open))
    if mouth_open:
        out.append('<ellipse cx="0" cy="-124" rx="5" ry="6" %s/>' % paint("#c0392b", k * 0.7))
    if hat and hat_style == "cap":
        out.append('<path d="M -30 -160 Q 0 -172 30 -160 L 4 -214 Z" %s/>' % paint(hat, k))
        out.append('<circle cx="4" cy="-216" r="7" %s/>' % paint(C["yellow"], k))
    elif hat and hat_style == "chef":
        out.append('<path d="M -22 -162 L -22 -180 Q -40 -190 -28 -206 Q -22 -222 -4 -214 Q 10 -228 24 -210 '
                   'Q 40 -196 22 -180 L 22 -162 Z" %s/>' % paint(hat, k))
        out.append('<path d="M -22 -166 H 22" %s/>' % line_attrs(INK, k))
    elif hat and hat_style == "hunter":
        out.append('<path d="M 12 -186 Q 20 -198 28 -204" %s/>' % line_attrs(INK, 4 + 2 * k))
        out.append('<path d="M 12 -186 Q 20 -198 28 -204" %s/>' % line_attrs("#f2c14e", 4))
        out.append('<path d="M -38 -160 Q 0 -168 38 -160 Q 30 -154 22 -160 Q 22 -192 0 -192 Q -22 -192 -22 -160 '
                   'Q -30 -154 -38 -160 Z" %s/>' % paint(hat, k))
    return group("".join(out), x, y, s, flip, rot)


def note(x, y, s=1, color=None, lw=None):
    """A music note (a quaver) about 40 px high at s = 1, for singing and playing scenes."""
    k = (LW if lw is None else lw) / s
    c = color or C["blue"]
    body = ('<path d="M 8 -6 V -40 Q 20 -34 24 -22" %s/>' % line_attrs(INK, 4 + 2 * k) +
            '<path d="M 8 -6 V -40 Q 20 -34 24 -22" %s/>' % line_attrs(c, 4) +
            '<ellipse cx="0" cy="-4" rx="10" ry="7" transform="rotate(-20 0 -4)" %s/>' % paint(c, k))
    return group(body, x, y, s)


def heart(x, y, s=1, color=None, lw=None):
    k = (LW if lw is None else lw) / s
    return group('<path d="M 0 12 C -24 -4 -16 -22 0 -12 C 16 -22 24 -4 0 12 Z" %s/>' % paint(color or C["red"], k),
                 x, y, s)


# ---------------------------------------------------------------- page furniture and lettering

def rounded_panel(x, y, w, h, r, fill, rim, rim_w, inner_rim=None, lw=None):
    """A rounded rectangle with a thick coloured rim and a thin dark edge: the book's pages, frames and strips."""
    lw = 2 if lw is None else lw
    out = ['<rect x="%s" y="%s" width="%s" height="%s" rx="%s" %s/>' % (
        f(x + lw / 2), f(y + lw / 2), f(w - lw), f(h - lw), f(r), paint(rim, lw)),
        '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" %s/>' % (
        f(x + rim_w), f(y + rim_w), f(w - 2 * rim_w), f(h - 2 * rim_w), f(max(r - rim_w, 2)),
        paint(fill, lw * 0.75, inner_rim or C["button_rim"]))]
    return "".join(out)


def caption(x, y, text, size, color=INK, bold=True, outline=None, outline_w=0, anchor="middle"):
    """Button lettering in DejaVu Sans (the only text in pictures besides the cover title)."""
    weight = "bold" if bold else "normal"
    base = ('x="%s" y="%s" font-family="DejaVu Sans" font-size="%s" font-weight="%s" text-anchor="%s"' % (
        f(x), f(y), f(size), weight, anchor))
    out = ""
    if outline:
        out += '<text %s fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round">%s</text>' % (
            base, outline, outline, f(outline_w), text)
    out += '<text %s fill="%s">%s</text>' % (base, color, text)
    return out


def frog(x, y, s=1, color=None, lw=None, jump=False):
    """A round green frog facing the viewer, sitting on (x, y); about 70 px wide at s = 1. jump stretches its legs."""
    k = (LW if lw is None else lw) / s
    g = color or "#5cc447"
    out = []
    if jump:
        out.append('<path d="M -20 -12 L -40 8 M 20 -12 L 40 8" %s/>' % line_attrs(INK, 10 + 2 * k))
        out.append('<path d="M -20 -12 L -40 8 M 20 -12 L 40 8" %s/>' % line_attrs(g, 10))
    else:
        out.append('<ellipse cx="-26" cy="-9" rx="13" ry="9" %s/>' % paint(g, k))
        out.append('<ellipse cx="26" cy="-9" rx="13" ry="9" %s/>' % paint(g, k))
    out += ['<circle cx="-14" cy="-42" r="11" %s/>' % paint(g, k),
            '<circle cx="14" cy="-42" r="11" %s/>' % paint(g, k),
            '<ellipse cx="0" cy="-22" rx="30" ry="21" %s/>' % paint(g, k),
            '<ellipse cx="0" cy="-14" rx="18" ry="10" fill="#c8f08a"/>',
            eye(-14, -43, 7, look=(0, 0.1), lw=k * 0.7), eye(14, -43, 7, look=(0, 0.1), lw=k * 0.7),
            '<path d="M -15 -27 Q 0 -17 15 -27" %s/>' % line_attrs(INK, k),
            '<circle cx="-20" cy="-24" r="4" fill="%s" opacity="0.6"/>' % C["cheek"],
            '<circle cx="20" cy="-24" r="4" fill="%s" opacity="0.6"/>' % C["cheek"],
            '<ellipse cx="-11" cy="-2" rx="8" ry="4" %s/>' % paint(g, k),
            '<ellipse cx="11" cy="-2" rx="8" ry="4" %s/>' % paint(g, k)]
    return group("".join(out), x, y, s)


def cuckoo(x, y, s=1, flip=False, lw=None, singing=False):
    """A grey cuckoo with a barred belly and long tail, facing right, perched on (x, y); about 110 px long."""
    k = (LW if lw is None else lw) / s
    body = "#7f93b0"
    out = ['<path d="M -30 -26 L -78 -6 L -72 6 L -26 -12 Z" %s/>' % paint("#5d6f8c", k),
           '<ellipse cx="0" cy="-26" rx="36" ry="22" %s/>' % paint(body, k),
           '<path d="M -14 -12 Q 10 6 30 -18 Q 20 -6 -14 -12 Z" %s/>' % paint("#f4f1e6", k * 0.8)]
    for i in range(4):
        out.append('<path d="M %d %d q 4 2 8 0" %s/>' % (-6 + i * 8, -12 + (i % 2) * 2 - i, line_attrs("#5d6f8c", 2)))
    out += ['<circle cx="28" cy="-38" r="17" %s/>' % paint(body, k),
            eye(32, -42, 7, lw=k * 0.7),
            '<circle cx="32" cy="-42" r="8.5" fill="none" stroke="#ffcf3a" stroke-width="2"/>',
            '<path d="M -18 -30 Q 0 -44 18 -26 Q 0 -16 -18 -30 Z" %s/>' % paint("#5d6f8c", k),
            '<path d="M -4 -4 v 6 M 6 -4 v 6" %s/>' % line_attrs("#f0a020", 3)]
    if singing:
        out.append('<path d="M 43 -40 L 60 -44 L 45 -35 Z" %s/>' % paint(C["orange"], k * 0.8))
        out.append('<path d="M 43 -33 L 58 -28 L 44 -29 Z" %s/>' % paint(C["orange"], k * 0.8))
    else:
        out.append('<path d="M 43 -40 L 60 -36 L 43 -32 Z" %s/>' % paint(C["orange"], k * 0.8))
    return group("".join(out), x, y, s, flip)


def donkey(x, y, s=1, flip=False, lw=None, singing=False, body=None):
    """A friendly grey donkey facing right, standing on (x, y); about 170 px long and 160 px high at s = 1."""
    k = (LW if lw is None else lw) / s
    b = body or "#a9a4b4"
    dark = "#6d6878"
    out = ['<path d="M -52 -62 Q -70 -50 -66 -24" %s/>' % line_attrs(INK, 5 + 2 * k),
           '<path d="M -52 -62 Q -70 -50 -66 -24" %s/>' % line_attrs(b, 5),
           '<ellipse cx="-66" cy="-20" rx="6" ry="10" %s/>' % paint(dark, k)]
    for lx in (-40, -24, 22, 38):
        out.append('<rect x="%d" y="-48" width="13" height="44" rx="4" %s/>' % (lx - 6, paint(b, k)))
        out.append('<rect x="%d" y="-8" width="15" height="9" rx="2" %s/>' % (lx - 7, paint(dark, k)))
    out += ['<ellipse cx="0" cy="-60" rx="56" ry="30" %s/>' % paint(b, k),
            '<ellipse cx="0" cy="-44" rx="34" ry="12" fill="#d8d4e0"/>',
            '<path d="M 28 -74 L 42 -118 L 66 -108 L 52 -56 Z" %s/>' % paint(b, k),
            '<path d="M 40 -112 Q 30 -96 34 -76" %s/>' % line_attrs(dark, 7),
            '<ellipse cx="48" cy="-150" rx="7" ry="24" transform="rotate(-18 48 -150)" %s/>' % paint(b, k),
            '<ellipse cx="48" cy="-150" rx="3" ry="16" transform="rotate(-18 48 -150)" fill="#f4b6c0"/>',
            '<ellipse cx="64" cy="-150" rx="7" ry="24" transform="rotate(16 64 -150)" %s/>' % paint(b, k),
            '<ellipse cx="64" cy="-150" rx="3" ry="16" transform="rotate(16 64 -150)" fill="#f4b6c0"/>',
            '<ellipse cx="66" cy="-116" rx="30" ry="19" transform="rotate(28 66 -116)" %s/>' % paint(b, k),
            '<ellipse cx="86" cy="-102" rx="15" ry="14" %s/>' % paint("#e0dce6", k),
            '<circle cx="90" cy="-106" r="2.5" fill="%s"/>' % INK,
            eye(60, -124, 7, lw=k * 0.7)]
    if singing:
        out.append('<ellipse cx="84" cy="-93" rx="7" ry="6" %s/>' % paint("#c0392b", k * 0.8))
    else:
        out.append('<path d="M 76 -96 Q 84 -90 92 -95" %s/>' % line_attrs(INK, k))
    return group("".join(out), x, y, s, flip)


def fox(x, y, s=1, flip=False, lw=None):
    """A round orange fox facing right, standing on (x, y); about 150 px long with its tail at s = 1."""
    k = (LW if lw is None else lw) / s
    o = "#f08a2c"
    out = ['<path d="M -36 -40 Q -80 -60 -86 -20 Q -70 -4 -36 -26 Z" %s/>' % paint(o, k),
           '<path d="M -78 -38 Q -88 -26 -86 -20 Q -78 -12 -66 -16 Q -74 -26 -78 -38 Z" %s/>' % paint("#ffffff", k)]
    for lx in (-26, -12, 18, 32):
        out.append('<rect x="%d" y="-30" width="10" height="30" rx="4" %s/>' % (lx - 5, paint("#5a3420", k)))
    out += ['<ellipse cx="0" cy="-36" rx="42" ry="22" %s/>' % paint(o, k),
            '<path d="M 22 -50 Q 40 -28 30 -18 Q 16 -24 22 -50 Z" fill="#ffffff"/>',
            '<path d="M 30 -74 L 36 -100 L 48 -80 Z" %s/>' % paint(o, k),
            '<path d="M 50 -78 L 64 -98 L 66 -72 Z" %s/>' % paint(o, k),
            '<path d="M 20 -60 Q 24 -86 52 -80 Q 70 -76 70 -62 L 90 -54 Q 86 -44 70 -46 Q 50 -36 30 -44 Q 18 -50 20 '
            '-60 Z" %s/>' % paint(o, k),
            '<path d="M 52 -54 L 90 -54 Q 86 -44 70 -46 Q 58 -42 48 -46 Z" fill="#ffffff"/>',
            '<circle cx="90" cy="-55" r="4" fill="%s"/>' % INK,
            eye(50, -66, 6.5, lw=k * 0.7)]
    return group("".join(out), x, y, s, flip)


def goose(x, y, s=1, flip=False, lw=None, cross=False, sitting=False):
    """A plump white goose facing right, standing on (x, y); about 100 px long and 110 px high at s = 1.
    cross: a little frown, for a goose that has been carried off. sitting: no legs, resting on (x, y)."""
    k = (LW if lw is None else lw) / s
    out = ['' if sitting else '<path d="M -8 -6 v 6 h 10 M 10 -6 v 6 h 10" %s/>' % line_attrs(C["orange"], 5),
           '<path d="M -50 -40 L -62 -52 L -52 -30 Q -40 -4 0 -6 Q 36 -6 36 -30 Q 34 -50 10 -52 Q -20 -56 -50 -40 Z" '
           '%s/>' % paint("#ffffff", k),
           '<path d="M 16 -46 Q 14 -76 24 -94 Q 34 -106 48 -98 Q 56 -90 46 -84 Q 36 -76 38 -40 Z" %s/>' % paint(
               "#ffffff", k),
           '<path d="M 50 -96 L 70 -92 L 50 -84 Z" %s/>' % paint(C["orange"], k),
           '<path d="M -30 -34 Q -4 -44 14 -26 Q -10 -20 -30 -34 Z" %s/>' % paint("#e6ecf2", k),
           eye(38, -94, 6, lw=k * 0.7)]
    if cross:
        out.append('<path d="M 31 -104 L 44 -101" %s/>' % line_attrs(INK, k))
    return group("".join(out), x, y, s, flip)


def stork(x, y, s=1, flip=False, lw=None, one_leg=False):
    """A white stork with black wing tips, long red beak and legs, facing right, standing on (x, y); about 200 px
    high at s = 1."""
    k = (LW if lw is None else lw) / s
    red = "#e8452c"
    legs = "M -6 -88 L -10 -44 L -6 0 M 10 -88 L 14 -44 L 12 0"
    if one_leg:
        legs = "M -6 -88 L -10 -44 L -6 0 M 10 -88 L 30 -66 L 12 -56"
    out = ['<path d="%s" %s/>' % (legs, line_attrs(INK, 5 + 2 * k)),
           '<path d="%s" %s/>' % (legs, line_attrs(red, 5)),
           '<path d="M -70 -108 L -40 -126 L -10 -120 Z" %s/>' % paint("#222233", k),
           '<ellipse cx="-6" cy="-108" rx="44" ry="26" %s/>' % paint("#ffffff", k),
           '<path d="M -48 -112 Q -20 -96 20 -104 Q 10 -86 -30 -88 Q -50 -96 -48 -112 Z" %s/>' % paint("#222233", k),
           '<path d="M 24 -118 Q 40 -150 30 -180 L 48 -186 Q 58 -150 38 -104 Z" %s/>' % paint("#ffffff", k),
           '<circle cx="40" cy="-188" r="17" %s/>' % paint("#ffffff", k),
           '<path d="M 52 -194 L 104 -178 L 54 -182 Z" %s/>' % paint(red, k),
           eye(42, -192, 6.5, lw=k * 0.7)]
    return group("".join(out), x, y, s, flip)


def straw_sack(x, y, s=1, lw=None, rot=0):
    """A little tied sack with straw poking out, about 60 px high at s = 1."""
    k = (LW if lw is None else lw) / s
    out = ['<path d="M -6 -50 l -10 -16 M 0 -52 l 2 -20 M 6 -50 l 12 -14" %s/>' % line_attrs("#e8c24a", 4),
           '<path d="M -24 0 Q -34 -30 -8 -46 L 8 -46 Q 34 -30 24 0 Z" %s/>' % paint("#c9a06a", k),
           '<path d="M -10 -44 Q 0 -40 10 -44" %s/>' % line_attrs("#8a5a2a", 5),
           '<path d="M -12 -20 l 6 6 M 8 -26 l 6 4" %s/>' % line_attrs("#8a5a2a", 2)]
    return group("".join(out), x, y, s, rot=rot)


def reeds(x, y, s=1, lw=None):
    """A clump of reeds with cattails, growing from (x, y); about 90 px high at s = 1."""
    k = (LW if lw is None else lw) / s
    out = []
    for dx, h, bend in ((-14, 70, -8), (0, 90, 4), (14, 64, 10), (-4, 50, -14)):
        d = "M %d 0 Q %d %d %d %d" % (dx, dx + bend / 2, -h / 2, dx + bend, -h)
        out.append('<path d="%s" %s/>' % (d, line_attrs(INK, 4 + 2 * k)))
        out.append('<path d="%s" %s/>' % (d, line_attrs(C["grass_dark"], 4)))
    # Cattails on the two tallest stems, at their tips.
    for dx, h, bend in ((0, 90, 4), (-14, 70, -8)):
        tx, ty = dx + bend, -h
        out.append('<rect x="%s" y="%s" width="10" height="24" rx="5" %s/>' % (f(tx - 5), f(ty), paint("#8a4b22", k)))
    out.append('<path d="M -10 0 Q -30 -30 -34 -44 Q -20 -26 -4 0 Z" %s/>' % paint(C["grass"], k))
    return group("".join(out), x, y, s)


def rainbow(cx, cy, r, width=None, opacity=0.85):
    """A rainbow arc centred on (cx, cy) with outer radius r."""
    cols = ["#e8362c", "#ff9a1f", "#ffd62e", "#6cc24a", "#3d9be0", "#7b5fd6"]
    bw = (width or r * 0.3) / len(cols)
    out = []
    for i, c in enumerate(cols):
        rr = r - bw * (i + 0.5)
        out.append('<path d="M %s %s A %s %s 0 0 1 %s %s" fill="none" stroke="%s" stroke-width="%s" opacity="%s"/>' % (
            f(cx - rr), f(cy), f(rr), f(rr), f(cx + rr), f(cy), c, f(bw + 0.6), f(opacity)))
    return "".join(out)


def fence(x0, x1, y, h=50, lw=None, color="#f2d7a8"):
    """A wooden picket fence standing on the line y from x0 to x1."""
    out = ['<rect x="%s" y="%s" width="%s" height="9" %s/>' % (f(x0), f(y - h * 0.75), f(x1 - x0), paint(color, lw)),
           '<rect x="%s" y="%s" width="%s" height="9" %s/>' % (f(x0), f(y - h * 0.35), f(x1 - x0), paint(color, lw))]
    x = x0 + 6
    while x < x1 - 6:
        out.append('<path d="M %s %s V %s L %s %s L %s %s V %s Z" %s/>' % (
            f(x - 6), f(y), f(y - h + 8), f(x), f(y - h), f(x + 6), f(y - h + 8), f(y), paint(color, lw)))
        x += 24
    return "".join(out)


def bunting(x0, y0, x1, y1, sag=30, n=9, lw=None):
    """A string of little triangular flags hanging between two points."""
    lw = 2.5 if lw is None else lw
    cols = ["#e8362c", "#ffd62e", "#3d9be0", "#6cc24a", "#ff8fb8", "#ff9a1f"]
    out = ['<path d="M %s %s Q %s %s %s %s" %s/>' % (f(x0), f(y0), f((x0 + x1) / 2), f((y0 + y1) / 2 + 2 * sag),
                                                     f(x1), f(y1), line_attrs(INK, 2))]
    for i in range(n):
        t = (i + 0.5) / n
        px = (1 - t) ** 2 * x0 + 2 * t * (1 - t) * (x0 + x1) / 2 + t * t * x1
        py = (1 - t) ** 2 * y0 + 2 * t * (1 - t) * ((y0 + y1) / 2 + 2 * sag) + t * t * y1
        out.append('<path d="M %s %s L %s %s L %s %s Z" %s/>' % (
            f(px - 11), f(py), f(px + 11), f(py), f(px), f(py + 22), paint(cols[i % len(cols)], lw)))
    return "".join(out)
