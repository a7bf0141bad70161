"""Song pictures 11 to 19 ("Hänschen klein" to "Weißt du, wieviel Sternlein stehen") and their previews.

Figures are drawn in their own units (feet at the origin, a child about 135 units tall) and placed with a
translate/scale, so one drawing serves the big picture and the bolder preview. `lw` is the outline width in picture
pixels; inside a placed figure `l` is the same width in the figure's own units, so outlines stay alike at any scale.
"""

import math
import random

import style
from style import C, INK, LW

OUT = INK
SKIN = C["skin"]
CHEEK = C["cheek"]
W, H = 780, 470     # song picture
P = 250             # preview


def _fmt(v):
    if isinstance(v, float):
        return ("%.2f" % v).rstrip("0").rstrip(".")
    return str(v)


def attrs(**kw):
    parts = []
    for k, v in kw.items():
        if v is None:
            continue
        parts.append('%s="%s"' % (k.rstrip("_").replace("_", "-"), _fmt(v)))
    return " ".join(parts)


class Canvas:
    """A style.Svg with the few extras the figures here need: clip paths, gradients with opacity, nested groups."""

    def __init__(self, svg):
        self.svg = svg
        self.w, self.h = svg.w, svg.h

    def add(self, s):
        self.svg.add(s)

    def lin(self, stops, x1=0, y1=0, x2=0, y2=1):
        return self.svg.linear(stops, x1, y1, x2, y2)

    def rad(self, stops, cx=0.5, cy=0.5, r=0.5):
        return self.svg.radial([(st[0], (st[1], st[2]) if len(st) > 2 else st[1]) for st in stops], cx, cy, r)

    def clip(self, inner):
        cid = self.svg.uid("c")
        self.svg.defs.append('<clipPath id="%s">%s</clipPath>' % (cid, inner))
        return "url(#%s)" % cid

    def begin(self, x=0, y=0, s=1.0, flip=False, rot=0):
        t = "translate(%s %s)" % (_fmt(float(x)), _fmt(float(y)))
        if rot:
            t += " rotate(%s)" % _fmt(float(rot))
        t += " scale(%s %s)" % (_fmt(float(-s if flip else s)), _fmt(float(s)))
        self.add('<g transform="%s">' % t)

    def end(self):
        self.add("</g>")


# ---------------------------------------------------------------- primitives

def circle(c, cx, cy, r, fill, lw=LW, stroke=OUT, **kw):
    c.add('<circle %s/>' % attrs(cx=cx, cy=cy, r=r, fill=fill, stroke=stroke if lw else None,
                                 stroke_width=lw or None, **kw))


def ellipse(c, cx, cy, rx, ry, fill, lw=LW, stroke=OUT, rot=0, **kw):
    tr = "rotate(%s %s %s)" % (rot, _fmt(float(cx)), _fmt(float(cy))) if rot else None
    c.add('<ellipse %s/>' % attrs(cx=cx, cy=cy, rx=rx, ry=ry, fill=fill, stroke=stroke if lw else None,
                                  stroke_width=lw or None, transform=tr, **kw))


def path(c, d, fill="none", lw=LW, stroke=OUT, **kw):
    kw.setdefault("stroke_linejoin", "round")
    kw.setdefault("stroke_linecap", "round")
    c.add('<path %s/>' % attrs(d=d, fill=fill, stroke=stroke if lw else None, stroke_width=lw or None, **kw))


def rect(c, x, y, w, h, fill, lw=LW, rx=0, stroke=OUT, **kw):
    c.add('<rect %s/>' % attrs(x=x, y=y, width=w, height=h, rx=rx or None, fill=fill, stroke=stroke if lw else None,
                               stroke_width=lw or None, stroke_linejoin="round", **kw))


def poly(c, pts, fill, lw=LW, stroke=OUT, **kw):
    d = "M" + " L".join("%s %s" % (_fmt(float(x)), _fmt(float(y))) for x, y in pts) + " Z"
    path(c, d, fill, lw, stroke, **kw)


def limb(c, pts, width, colour, lw=LW):
    """A rounded limb (or stick, stem) along pts: an outline stroke with the colour stroke inside."""
    d = "M" + " L".join("%s %s" % (_fmt(float(x)), _fmt(float(y))) for x, y in pts)
    path(c, d, "none", width + 2 * lw, OUT)
    path(c, d, "none", width, colour)


def smooth(pts, closed=False):
    """A Catmull-Rom curve through pts as an SVG path of cubic Beziers."""
    p = list(pts)
    p = [p[-1]] + p + [p[0], p[1]] if closed else [p[0]] + p + [p[-1]]
    d = "M%s %s" % (_fmt(float(p[1][0])), _fmt(float(p[1][1])))
    for i in range(1, len(p) - 2):
        p0, p1, p2, p3 = p[i - 1], p[i], p[i + 1], p[i + 2]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d += " C%s %s %s %s %s %s" % tuple(_fmt(float(v)) for v in (c1[0], c1[1], c2[0], c2[1], p2[0], p2[1]))
    return d + (" Z" if closed else "")


def glow(c, cx, cy, r, colour="#fff3a0", alpha=0.7):
    """A soft round light without outline."""
    g = c.rad([(0, colour, alpha), (0.5, colour, alpha * 0.35), (1, colour, 0)])
    circle(c, cx, cy, r, g, 0)


# ------------------------------------------------- the shared style's pieces, placed on a Canvas

def sky(c, kind="day"):
    c.add(style.sky(c.svg, kind))


def sun(c, x, y, r, lw=None):
    c.add(style.sun(x, y, r, lw=lw))


def moon(c, x, y, r, lw=None):
    glow(c, x, y, r * 2.2, "#fff7c8", 0.4)
    c.add(style.moon(x, y, r, lw=lw))


def cloud(c, x, y, s=1.0, fill=None, lw=None):
    c.add(style.cloud(x, y, s, lw=lw, color=fill))


def star(c, x, y, r, fill=None, lw=2.5, rot=0):
    c.add(style.star(x, y, r, color=fill, lw=lw, rot=rot))


def twinkle(c, x, y, r):
    c.add(style.twinkle(x, y, r))


def tree(c, x, y, s=1.0, lw=None, fruit=False):
    """A round tree standing on (x, y), about 150 px high at s = 1."""
    c.add(style.tree(x, y, s * 0.9, lw=lw, apples=bool(fruit)))


def fir(c, x, y, s=1.0, lw=None, fill=None):
    """A fir standing on (x, y), about 125 px high at s = 1."""
    c.add(style.fir(x, y, s * 0.84, lw=lw, color=fill))


def flower(c, x, y, s=1.0, petal=None, centre=None, lw=None, stem=True):
    """A flower with its head at (x, y) and the stem reaching 50*s down."""
    c.add(style.flower(x, y + 50 * s, s, color=petal, center=centre, stem=stem, lw=lw))


def grass_tufts(c, pts, colour=None):
    for x, y in pts:
        c.add(style.grass_tuft(x, y, 1, colour))


def house(c, x, y, s=1.0, lw=None, wall=None, roof=None, lit=False, chimney=True, smoke=False, halo=True):
    c.add(style.house(x, y, s, lw=lw, wall=wall, roof=roof, lit=lit, chimney=chimney, smoke=smoke, halo=halo))


def heart(c, x, y, s=1.0, fill=None, lw=None):
    c.add(style.heart(x, y, s, color=fill, lw=lw))


def note(c, x, y, s=1.0, fill=None, lw=None, double=False):
    """A quaver, or two beamed quavers when double; about 40 px high at s = 1."""
    if not double:
        c.add(style.note(x, y, s, color=fill, lw=lw))
        return
    fill = fill or C["blue"]
    c.begin(x, y, s)
    l = (LW if lw is None else lw) / s
    d = "M8 -6 V-40 L36 -46 V-12"
    path(c, d, "none", 4 + 2 * l, OUT)
    path(c, d, "none", 4, fill)
    path(c, "M8 -40 L36 -46", "none", 8, fill, stroke_linecap="butt")
    ellipse(c, 0, -4, 10, 7, fill, l, rot=-20)
    ellipse(c, 28, -10, 10, 7, fill, l, rot=-20)
    c.end()


def hill(c, pts, fill, lw=LW, bottom=None):
    """A ground band whose top edge runs smoothly through pts, from left to right."""
    b = bottom if bottom is not None else c.h + 10
    d = smooth(pts) + " L%s %s L%s %s Z" % (pts[-1][0], b, pts[0][0], b)
    path(c, d, fill, lw)


def tulip(c, x, y, s=1.0, fill=None, lw=LW):
    c.begin(x, y, s)
    l = lw / s
    limb(c, [(0, 0), (0, 55)], 5, C["leaf"], l)
    path(c, "M0 50 Q-18 30 -14 12 Q-4 30 0 44", C["leaf_light"], l * 0.8)
    path(c, "M-14 -22 L-7 -12 L0 -24 L7 -12 L14 -22 Q16 0 0 4 Q-16 0 -14 -22 Z", fill or C["red"], l)
    c.end()


def big_eye(c, x, y, r, l, look=(0.25, 0.1)):
    """The book's animal eye (white, dark pupil, shine)."""
    c.add(style.eye(x, y, r, look=look, lw=l * 0.7))


# -------------------------------------------------------------- faces/people

def eyes(c, x1, x2, y, r, lw, closed=False, look=0.0):
    """A person's eyes: the book's dark dots, or closed arcs when asleep."""
    for ex in (x1, x2):
        if closed:
            path(c, "M%s %s Q%s %s %s %s" % (ex - r, y, ex, y + r * 0.9, ex + r, y), "none", lw)
        else:
            circle(c, ex + look, y, r * 0.62, OUT, 0)


def face(c, cx, cy, r, lw, closed=False, mouth="smile", look=0.0):
    eyes(c, cx - r * 0.36, cx + r * 0.36, cy - r * 0.02, r * 0.17, lw * 0.8, closed, look)
    circle(c, cx - r * 0.62, cy + r * 0.28, r * 0.16, CHEEK, 0, opacity=0.8)
    circle(c, cx + r * 0.62, cy + r * 0.28, r * 0.16, CHEEK, 0, opacity=0.8)
    if mouth == "smile":
        path(c, f"M{cx - r*0.25} {cy + r*0.32} Q{cx} {cy + r*0.58} {cx + r*0.25} {cy + r*0.32}", "none", lw * 0.8)
    elif mouth == "open":
        path(c, f"M{cx - r*0.22} {cy + r*0.3} Q{cx} {cy + r*0.72} {cx + r*0.22} {cy + r*0.3} Z", "#c8403a", lw * 0.7)
    elif mouth == "sleep":
        path(c, f"M{cx - r*0.1} {cy + r*0.42} Q{cx} {cy + r*0.5} {cx + r*0.1} {cy + r*0.42}", "none", lw * 0.7)


def child(c, x, y, s=1.0, lw=LW, flip=False, shirt="#3a8fe0", legs="#355a9e", hair="#8a4a1e",
          dress=None, apron=None, arms=None, stride=0, hat=None, braids=False, shoes="#6a3a1a",
          look=0.0, mouth="smile", closed=False, hair_style="short", extra=None, sitting=False):
    """A child with feet at (x, y), about 135 units tall.

    arms: ((lx, ly), (rx, ry)) hand positions relative to the shoulders' centre (0, -78),
    left/right as seen by the viewer when not flipped; stride spreads the legs (walking).
    extra(c, l): drawn after the body, before the head (things held in the hands).
    """
    c.begin(x, y, s, flip)
    l = lw / s
    arms = arms or ((-26, 32), (26, 32))
    # legs
    if sitting:
        # seen from the side on a saddle: one leg bent forward and down
        limb(c, [(0, -40), (18, -34), (14, -8)], 12, legs, l)
        ellipse(c, 20, -5, 11, 6, shoes, l)
    else:
        for sx in (-1, 1):
            fx = sx * (9 + stride)
            limb(c, [(sx * 9, -40), (fx, -6)], 11, legs if not dress else SKIN, l)
            ellipse(c, fx + 4, -3, 10, 6, shoes, l)
    # back arm first
    def arm(hx, hy, sx):
        sh = (sx * 15, -72)
        elbow = ((sh[0] + hx) / 2 + sx * 4, (sh[1] + (-78 + hy)) / 2 + 4)
        limb(c, [sh, elbow, (hx, -78 + hy)], 10, shirt, l)
        circle(c, hx, -78 + hy, 6.5, SKIN, l)
    # body
    if dress:
        path(c, "M-15 -80 Q0 -84 15 -80 L30 -34 Q0 -26 -30 -34 Z", dress, l)
        if apron:
            path(c, "M-10 -62 L10 -62 L18 -36 Q0 -31 -18 -36 Z", apron, l * 0.8)
    else:
        path(c, "M-16 -80 Q0 -84 16 -80 L19 -38 Q0 -34 -19 -38 Z", shirt, l)
        path(c, "M-19 -46 L19 -46 L20 -36 Q0 -32 -20 -36 Z", legs, l)
    arm(arms[0][0], arms[0][1], -1)
    arm(arms[1][0], arms[1][1], 1)
    if extra:
        extra(c, l)
    # head
    hy = -104
    if braids:
        for sx in (-1, 1):
            limb(c, [(sx * 20, hy), (sx * 28, hy + 26)], 9, hair, l)
            circle(c, sx * 29, hy + 30, 5, "#ff5a6a", l * 0.7)
    if hair_style == "bun":
        circle(c, 0, hy - 28, 12, hair, l)
    circle(c, 0, hy, 27, SKIN, l)
    if hair_style in ("short", "bun"):
        path(c, f"M-27 {hy - 2} Q-28 {hy - 30} 0 {hy - 30} Q28 {hy - 30} 27 {hy - 2} "
                f"Q20 {hy - 14} 8 {hy - 16} Q0 {hy - 8} -10 {hy - 16} Q-20 {hy - 14} -27 {hy - 2} Z", hair, l)
    elif hair_style == "long":
        path(c, f"M-27 {hy + 14} Q-32 {hy - 30} 0 {hy - 31} Q32 {hy - 30} 27 {hy + 14} "
                f"Q22 {hy - 10} 8 {hy - 16} Q0 {hy - 8} -10 {hy - 16} Q-22 {hy - 10} -27 {hy + 14} Z", hair, l)
    face(c, 2, hy + 2, 26, l, closed=closed, mouth=mouth, look=look)
    if hat:
        hat(c, hy, l)
    c.end()


# ----------------------------------------------------------------- animals

def hare(c, x, y, s=1.0, lw=LW, flip=False, pose="sit"):
    """A little hare with its feet (or belly) at (x, y)."""
    fur, belly, ear = "#c99a6b", "#fff3e0", "#ffb8c2"
    c.begin(x, y, s, flip)
    l = lw / s
    if pose == "sleep":
        # curled up, head resting on the paws, both long ears laid back over the body
        ellipse(c, 22, -26, 48, 28, fur, l)
        circle(c, 66, -22, 10, "#ffffff", l)                        # tail
        circle(c, -28, -26, 24, fur, l)
        ellipse(c, 14, -40, 36, 10, fur, l, rot=6)
        ellipse(c, 16, -40, 26, 5, ear, 0, rot=6)
        ellipse(c, 8, -56, 36, 10, fur, l, rot=-6)
        ellipse(c, 10, -56, 26, 5, ear, 0, rot=-6)
        ellipse(c, -42, -4, 13, 6, belly, l)
        ellipse(c, -16, -4, 13, 6, belly, l)
        eyes(c, -38, -22, -28, 5, l * 0.8, closed=True)
        ellipse(c, -30, -17, 3.5, 2.5, "#e86a7a", 0)
        path(c, "M-34 -12 Q-30 -9 -26 -12", "none", l * 0.6)
        circle(c, -45, -18, 4, CHEEK, 0, opacity=0.7)
        circle(c, -13, -18, 4, CHEEK, 0, opacity=0.7)
    elif pose == "hop":
        # stretched mid-air, hind legs kicked out, looking forward (to the right)
        ellipse(c, -52, 6, 18, 7, fur, l, rot=25)                   # hind foot
        ellipse(c, -6, -20, 40, 22, fur, l, rot=-18)
        circle(c, -44, -18, 9, "#ffffff", l)
        ellipse(c, 0, -12, 22, 11, belly, 0, rot=-18)
        ellipse(c, 30, 4, 6, 14, fur, l, rot=-40)                   # front paws
        for ex, rot in ((18, -55), (30, -40)):
            ellipse(c, ex, -78, 9, 28, fur, l, rot=rot)
            ellipse(c, ex, -78, 4, 20, ear, 0, rot=rot)
        circle(c, 40, -46, 21, fur, l)
        big_eye(c, 40, -52, 6.5, l)
        big_eye(c, 53, -50, 5.5, l)
        circle(c, 60, -40, 3, "#e86a7a", 0)
        path(c, "M54 -34 Q58 -30 62 -34", "none", l * 0.7)
        circle(c, 32, -38, 4, CHEEK, 0, opacity=0.7)
    c.end()


def bee(c, x, y, s=1.0, lw=LW, flip=False, rot=0):
    c.begin(x, y, s, flip, rot)
    l = lw / s
    wing = "#e8f7ff"
    ellipse(c, -8, -30, 16, 24, wing, l, rot=-25, opacity=0.92)
    ellipse(c, 10, -28, 13, 20, wing, l, rot=20, opacity=0.92)
    path(c, "M-38 0 L-50 3 L-38 7 Z", OUT, l * 0.6)                  # stinger
    cid = c.clip('<ellipse cx="0" cy="2" rx="38" ry="24"/>')
    ellipse(c, 0, 2, 38, 24, "#ffd21f", 0)
    c.add(f'<g clip-path="{cid}">')
    for sx in (-26, -10, 6):
        rect(c, sx, -30, 9, 60, "#3a2a1a", 0)
    c.add("</g>")
    ellipse(c, 0, 2, 38, 24, "none", l)
    circle(c, 34, -4, 19, "#ffd21f", l)
    path(c, "M36 -20 Q38 -36 30 -44 M44 -18 Q52 -32 50 -42", "none", l * 0.8)
    circle(c, 30, -44, 3.5, OUT, 0)
    circle(c, 50, -42, 3.5, OUT, 0)
    big_eye(c, 31, -8, 6.5, l)
    big_eye(c, 45, -7, 5.5, l)
    path(c, "M34 4 Q40 10 46 4", "none", l * 0.8)
    circle(c, 26, 2, 4, CHEEK, 0, opacity=0.8)
    c.end()


def sheep(c, x, y, s=1.0, lw=LW, flip=False):
    c.begin(x, y, s, flip)
    l = lw / s
    for lx in (-22, -8, 10, 24):
        limb(c, [(lx, -20), (lx, -2)], 6, "#3a3030", l)
    wool = [(-28, -30, 14), (-12, -40, 15), (6, -40, 15), (22, -32, 14), (14, -22, 13), (-8, -20, 14), (-24, -22, 11)]
    for wx, wy, wr in wool:
        circle(c, wx, wy, wr, "#fbfbf4", l)
    for wx, wy, wr in wool:
        circle(c, wx, wy, wr - l / 2 - 0.5, "#fbfbf4", 0)
    ellipse(c, 36, -38, 11, 14, "#4a4040", l)
    ellipse(c, 28, -46, 8, 4, "#4a4040", l, rot=-20)
    circle(c, 40, -40, 2.4, "#ffffff", 0)
    c.end()


def cuckoo(c, x, y, s=1.0, lw=LW, flip=False, calling=True):
    """A cuckoo perched with its feet at (x, y), facing right."""
    grey, dark, belly = "#8a97a8", "#5c6878", "#f4f0e4"
    c.begin(x, y, s, flip)
    l = lw / s
    path(c, "M-30 -30 L-86 -6 L-82 4 L-26 -14 Z", dark, l)           # tail
    for i in range(4):
        circle(c, -76 + i * 12, -6 + i * 3, 2.2, "#ffffff", 0)
    ellipse(c, -4, -34, 36, 24, grey, l, rot=-15)
    cid = c.clip('<ellipse cx="4" cy="-26" rx="26" ry="18" transform="rotate(-15 4 -26)"/>')
    ellipse(c, 4, -26, 26, 18, belly, 0, rot=-15)
    c.add(f'<g clip-path="{cid}">')
    for i in range(6):
        path(c, f"M{-22 + i * 8} {-10 - i * 2} q6 -4 12 0", "none", l * 0.6, "#6a7486")
        path(c, f"M{-18 + i * 8} {-20 - i * 2} q6 -4 12 0", "none", l * 0.6, "#6a7486")
    c.add("</g>")
    path(c, "M-30 -40 Q-8 -52 14 -34 Q-6 -26 -30 -40 Z", dark, l)     # wing
    circle(c, 26, -60, 18, grey, l)
    if calling:
        path(c, "M40 -66 L60 -70 L44 -60 Z", "#ffb02e", l * 0.8)
        path(c, "M41 -58 L58 -52 L42 -54 Z", "#ffb02e", l * 0.8)
    else:
        path(c, "M40 -64 L58 -60 L41 -56 Z", "#ffb02e", l * 0.8)
    big_eye(c, 30, -64, 6.5, l)
    circle(c, 22, -54, 4, CHEEK, 0, opacity=0.6)
    for fx in (-6, 8):
        path(c, f"M{fx} -12 L{fx} 0 M{fx - 6} 2 L{fx} 0 L{fx + 6} 2", "none", l * 0.8, "#e39a2a")
    c.end()


def note(c, x, y, s=1.0, fill="#3a5ad0", lw=2.5, double=False):
    c.begin(x, y, s)
    l = lw / s
    if double:
        path(c, "M6 0 L6 -28 L30 -34 L30 -6", "none", l * 1.4, fill)
        path(c, "M6 -28 L30 -34", "none", l * 3, fill)
        ellipse(c, 0, 0, 8, 6, fill, 0, rot=-20)
        ellipse(c, 24, -6, 8, 6, fill, 0, rot=-20)
    else:
        path(c, "M6 0 L6 -30 Q14 -24 18 -14", "none", l * 1.4, fill)
        ellipse(c, 0, 0, 8, 6, fill, 0, rot=-20)
    c.end()


def pony(c, x, y, s=1.0, lw=LW, flip=False, body="#c8844a", mane="#6a3a1a", rider=None):
    """A galloping pony facing right with its hooves on y; rider(c, l) is drawn on its back."""
    c.begin(x, y, s, flip)
    l = lw / s
    far, hoof, muzzle = "#a86a38", "#4a3020", "#f0c08a"
    # legs on the far side
    limb(c, [(-30, -56), (-44, -30), (-50, -10)], 13, far, l)
    ellipse(c, -52, -6, 9, 6, hoof, l)
    limb(c, [(30, -56), (48, -36), (66, -30)], 13, far, l)
    ellipse(c, 70, -29, 6, 8, hoof, l, rot=-20)
    # flowing tail
    path(c, "M-52 -84 Q-92 -98 -114 -68 Q-98 -72 -86 -64 Q-106 -50 -110 -26 Q-82 -46 -52 -64 Z", mane, l)
    ellipse(c, 0, -72, 60, 34, body, l)
    # legs on the near side
    limb(c, [(-36, -56), (-58, -36), (-80, -28)], 14, body, l)
    ellipse(c, -85, -27, 7, 9, hoof, l, rot=70)
    limb(c, [(34, -56), (52, -30), (58, -10)], 14, body, l)
    ellipse(c, 60, -6, 9, 6, hoof, l)
    # neck, mane, ears, head
    path(c, "M24 -94 Q34 -132 60 -148 L86 -128 Q66 -108 60 -66 Z", body, l)
    path(c, "M64 -150 L60 -176 L78 -156 Z", far, l)
    path(c, "M76 -154 L82 -178 L92 -152 Z", body, l)
    path(c, "M76 -158 Q58 -166 50 -150 Q34 -148 38 -132 Q22 -128 28 -112 Q14 -106 22 -90 L40 -94 "
            "Q50 -130 72 -146 Z", mane, l)
    ellipse(c, 84, -134, 28, 22, body, l, rot=28)
    ellipse(c, 104, -116, 18, 14, muzzle, l, rot=28)
    path(c, "M76 -156 Q90 -158 90 -142 Q80 -148 72 -146 Z", mane, l * 0.8)
    ellipse(c, 110, -120, 2.6, 2, OUT, 0)
    path(c, "M96 -106 Q104 -102 112 -108", "none", l * 0.7)
    big_eye(c, 86, -138, 7.5, l)
    circle(c, 94, -124, 5, CHEEK, 0, opacity=0.6)
    if rider:
        rider(c, l)
    c.end()


def road(c, centre, widths, fill="#f3d48e", lw=LW):
    """A path narrowing into the distance: centre line points and the width at each."""
    left, right = [], []
    for i, ((x, y), w) in enumerate(zip(centre, widths)):
        j0, j1 = max(i - 1, 0), min(i + 1, len(centre) - 1)
        dx, dy = centre[j1][0] - centre[j0][0], centre[j1][1] - centre[j0][1]
        n = math.hypot(dx, dy) or 1
        nx, ny = -dy / n, dx / n
        left.append((x + nx * w / 2, y + ny * w / 2))
        right.append((x - nx * w / 2, y - ny * w / 2))
    d = smooth(left) + " L" + smooth(list(reversed(right)))[1:] + " Z"
    path(c, d, fill, lw)


def hans_hat(c, hy, l):
    path(c, f"M-34 {hy - 14} Q0 {hy - 24} 34 {hy - 14} Q0 {hy - 6} -34 {hy - 14} Z", "#3f8c3a", l)
    path(c, f"M-20 {hy - 17} Q-18 {hy - 44} 2 {hy - 46} Q20 {hy - 44} 20 {hy - 17} Z", "#3f8c3a", l)
    path(c, f"M-19 {hy - 22} Q0 {hy - 27} 19 {hy - 22}", "none", l * 2.2, "#d8413a")
    path(c, f"M14 {hy - 30} Q26 {hy - 50} 34 {hy - 54} Q28 {hy - 38} 18 {hy - 26} Z", "#f5f0e0", l * 0.8)


def hans_stick(c, l):
    # stick over the right shoulder, bundle hanging behind (to the left, as he walks right)
    path(c, "M34 -40 L-46 -110", "none", l * 2 + 5, OUT)
    path(c, "M34 -40 L-46 -110", "none", 5, "#a8692e")
    path(c, "M-40 -104 Q-62 -106 -64 -86 Q-62 -66 -42 -68 Q-26 -72 -30 -90 Q-32 -102 -40 -104 Z", "#e04848", l)
    for px, py in [(-52, -90), (-40, -80), (-54, -76), (-38, -94)]:
        circle(c, px, py, 2.6, "#ffffff", 0)
    path(c, "M-40 -104 L-44 -112 L-34 -110 Z", "#e04848", l * 0.8)


def mother_hanky(c, l):
    path(c, "M26 -150 Q40 -160 48 -150 Q44 -136 52 -128 Q36 -132 26 -140 Z", "#ffffff", l * 0.8)


def song11(c, preview=False):
    sky(c, "day")
    if preview:
        sun(c, 210, 44, 20)
        cloud(c, 56, 44, 0.6)
        hill(c, [(0, 150), (90, 130), (180, 140), (250, 125)], "#a6dc6a")
        road(c, [(40, 255), (90, 215), (160, 180), (215, 140)], [110, 80, 42, 10])
        tree(c, 215, 168, 0.45)
        child(c, 108, 236, 1.3, 4.5, shirt="#2f86de", legs="#7a4a22", hair="#f0b840",
              arms=((-24, 30), (30, 24)), stride=8, hat=hans_hat, extra=hans_stick)
        flower(c, 25, 230, 0.8, lw=4)
        flower(c, 225, 240, 0.8, "#ffd23a", "#ff7a3a", lw=4)
        return
    sun(c, 690, 78, 40)
    cloud(c, 180, 72, 1.0)
    cloud(c, 470, 50, 0.8)
    hill(c, [(0, 300), (160, 250), (340, 282), (520, 232), (660, 250), (780, 236)], "#a6dc6a")
    tree(c, 560, 245, 0.45)
    tree(c, 610, 252, 0.38)
    fir(c, 720, 246, 0.5)
    hill(c, [(0, 372), (220, 340), (440, 362), (620, 336), (780, 352)], "#7cc444")
    road(c, [(190, 530), (330, 430), (440, 384), (520, 330), (600, 282), (650, 250)],
         [140, 104, 80, 50, 24, 8])
    house(c, 110, 372, 1.25, smoke=True)
    tree(c, 250, 352, 0.8, fruit="#e83a3a")
    child(c, 196, 384, 0.82, shirt="#d85a9a", dress="#d85a9a", apron="#ffffff", hair="#8a4a1e",
          arms=((-28, 30), (30, -62)), hair_style="bun", extra=mother_hanky, look=1.5)
    child(c, 446, 434, 1.05, shirt="#2f86de", legs="#7a4a22", hair="#f0b840",
          arms=((-24, 30), (30, 24)), stride=8, hat=hans_hat, extra=hans_stick, look=2.5)
    for fx, fy, p in [(40, 440, "#ff6b8a"), (92, 452, "#ffd23a"), (640, 430, "#ff6b8a"), (700, 446, "#b07aff"),
                      (740, 410, "#ffd23a"), (590, 450, "#ffffff")]:
        flower(c, fx, fy, 0.9, p, "#ff8a3a" if p == "#ffd23a" else "#ffd23a")
    grass_tufts(c, [(160, 440), (300, 400), (560, 400), (680, 380), (20, 400)])



def gingerbread_house(c, x, y, s=1.0, lw=LW):
    """The witch's house as a friendly sweet shop: base centre at (x, y), 260 units wide."""
    c.begin(x, y, s)
    l = lw / s
    # chimney, striped like a candy stick
    rect(c, 52, -252, 30, 60, "#ffffff", l)
    for i in range(4):
        path(c, f"M52 {-246 + i*15} L82 {-256 + i*15}", "none", 5, "#e8404a")
    rect(c, 52, -252, 30, 60, "none", l)
    circle(c, 67, -270, 10, "#f2f2f2", 0, opacity=0.9)
    circle(c, 80, -290, 13, "#f2f2f2", 0, opacity=0.7)
    # walls of gingerbread
    rect(c, -110, -160, 220, 160, "#c98345", l)
    for cx, cy in [(-90, -20), (90, -20), (-92, -138), (92, -138), (0, -142)]:
        circle(c, cx, cy, 11, "#a8642e", l * 0.7)
        circle(c, cx, cy, 6, "none", l * 0.6, stroke="#ffffff", stroke_dasharray="2 3")
    # windows with sugar frames
    for wx in (-62, 62):
        circle(c, wx, -92, 27, "#ffffff", l)
        circle(c, wx, -92, 20, "#ffe58a", l)
        path(c, f"M{wx} -112 L{wx} -72 M{wx - 20} -92 L{wx + 20} -92", "none", l, "#ffffff")
        path(c, f"M{wx} -112 L{wx} -72 M{wx - 20} -92 L{wx + 20} -92", "none", l * 0.5)
    # door of chocolate with a candy knob
    path(c, "M-26 0 L-26 -62 Q0 -92 26 -62 L26 0 Z", "#7a4222", l)
    path(c, "M-18 -6 L-18 -60 Q0 -80 18 -60 L18 -6", "none", l * 0.6, "#ffffff", stroke_dasharray="4 5")
    circle(c, 14, -32, 5, "#ff5aa0", l * 0.6)
    # icing along the wall bottom
    d = "M-112 -4" + "".join(f" q{6.9} 12 {13.75} 0" for _ in range(16))
    path(c, d + " L110 4 L-112 4 Z", "#ffffff", l * 0.7)
    # roof of chocolate with white icing scallops and sweets
    poly(c, [(-140, -150), (0, -270), (140, -150)], "#8a4a22", l)
    d = "M-140 -150" + "".join(f" q{8.75} 20 {17.5} 0" for _ in range(16)) + " L0 -268 Z"
    path(c, "M-140 -150 L140 -150 L0 -270 Z", "#8a4a22", 0)
    path(c, d.replace(" L0 -268 Z", "") + " L126 -162 L-126 -162 Z", "#ffffff", l * 0.8)
    for i, (cx, cy) in enumerate([(-70, -182), (-30, -200), (20, -190), (66, -180), (-10, -236), (30, -226), (-46, -170), (96, -166)]):
        col = ["#ff5a8a", "#5ac8ff", "#ffd23a", "#7ad45a", "#ff8a3a", "#b07aff"][i % 6]
        circle(c, cx, cy, 8, col, l * 0.7)
        circle(c, cx - 2.5, cy - 2.5, 2.4, "#ffffff", 0, opacity=0.8)
    heart(c, 0, -210, 1.3, "#e8404a", lw)
    c.end()


def lollipop(c, x, y, s=1.0, colours=("#ff5a8a", "#ffffff"), lw=3.0):
    c.begin(x, y, s)
    l = lw / s
    limb(c, [(0, 0), (0, -60)], 5, "#ffffff", l)
    circle(c, 0, -74, 18, colours[0], l)
    path(c, "M0 -74 m-4 0 a4 4 0 1 1 8 0 a8 8 0 1 1 -16 0 a12 12 0 1 1 24 0", "none", 3.5, colours[1])
    circle(c, 0, -74, 18, "none", l)
    c.end()


def mushroom(c, x, y, s=1.0, lw=3.0):
    c.begin(x, y, s)
    l = lw / s
    path(c, "M-8 0 L-6 -18 L6 -18 L8 0 Z", "#fff6e4", l)
    path(c, "M-22 -16 Q-20 -40 0 -40 Q20 -40 22 -16 Q0 -12 -22 -16 Z", "#e8404a", l)
    for dx, dy, r in [(-10, -28, 4), (6, -32, 3.5), (12, -22, 3)]:
        circle(c, dx, dy, r, "#ffffff", 0)
    c.end()


def forest_edge(c, y, lw=LW, colours=("#2f8a4a", "#3c9a48", "#4fae50")):
    for i, x in enumerate(range(-20, 820, 58)):
        if i % 3 == 1:
            tree(c, x, y + 6, 0.72, lw)
        else:
            fir(c, x, y + 4, 0.95 + 0.15 * (i % 2), lw, colours[0])


def song12(c, preview=False):
    sky(c, "day")
    if preview:
        for i, x in enumerate(range(-10, 270, 48)):
            fir(c, x, 120, 0.8 + 0.1 * (i % 2))
        hill(c, [(0, 118), (125, 112), (250, 118)], "#8ccf50")
        gingerbread_house(c, 150, 205, 0.62, 4.2)
        child(c, 36, 240, 0.85, 4.2, shirt="#4aa84a", legs="#7a4a22", hair="#8a4a1e", arms=((-24, 30), (38, 8)))
        child(c, 90, 240, 0.82, 4.2, dress="#e8404a", apron="#ffffff", shirt="#e8404a", hair="#f0c040",
              braids=True, arms=((-38, 8), (24, 30)), hair_style="long")
        return
    sun(c, 700, 60, 34)
    cloud(c, 150, 62, 0.85)
    cloud(c, 420, 40, 0.6)
    forest_edge(c, 262)
    hill(c, [(0, 272), (200, 262), (420, 268), (620, 258), (780, 268)], "#8ccf50")
    road(c, [(520, 380), (519, 430), (516, 480)], [54, 90, 130], fill="#f6d7a8")
    for px, py in [(506, 410), (536, 426), (496, 440), (530, 456), (486, 466)]:
        ellipse(c, px, py, 9, 5, "#ff9ac0", 2.5)
    gingerbread_house(c, 520, 392, 0.95)
    for lx, cl in [(360, ("#ff5a8a", "#ffffff")), (680, ("#5ac8ff", "#ffffff")), (720, ("#ffd23a", "#ff5a8a"))]:
        lollipop(c, lx, 410, 0.95, cl)
    for mx, my in [(40, 420), (300, 440), (740, 450)]:
        mushroom(c, mx, my, 1.0)
    child(c, 150, 440, 1.12, shirt="#4aa84a", legs="#7a4a22", hair="#8a4a1e", arms=((-24, 30), (38, 8)), look=1.5)
    child(c, 232, 440, 1.08, dress="#e8404a", apron="#ffffff", shirt="#e8404a", hair="#f0c040",
          braids=True, arms=((-38, 8), (42, -34)), hair_style="long", look=1.5, mouth="open")
    for fx, fy, p in [(90, 455, "#ffd23a"), (330, 455, "#ff6b8a"), (640, 458, "#ffffff")]:
        flower(c, fx, fy, 0.8, p, "#ff8a3a" if p == "#ffd23a" else "#ffd23a")
    grass_tufts(c, [(20, 380), (280, 380), (420, 420), (620, 420), (760, 380)])


def hollow(c, cx, cy, rx, ry, ground, lw=LW, front=False):
    """A hollow in the meadow: first the pit, then (front=True, after what sits in it) its near rim."""
    if not front:
        ellipse(c, cx, cy, rx, ry, c.rad([(0, "#6a3e1c"), (1, "#a8743e")], cy=0.75, r=0.75), lw)
        return
    lip = "M%s %s Q%s %s %s %s" % (cx - rx, cy, cx, cy + ry * 0.7, cx + rx, cy)
    path(c, lip + " A%s %s 0 0 1 %s %s Z" % (rx, ry, cx - rx, cy), ground, 0)
    path(c, lip, "none", lw)
    path(c, "M%s %s A%s %s 0 0 1 %s %s" % (cx + rx, cy, rx, ry, cx - rx, cy), "none", lw * 0.6, C["grass_dark"])
    grass_tufts(c, [(cx - rx * 0.55, cy + ry * 0.5), (cx + rx * 0.1, cy + ry * 0.55), (cx + rx * 0.7, cy + ry * 0.4)])


def bubbles(c, x, y, s=1.0):
    for i, (dx, dy, r) in enumerate([(0, 0, 5), (14, -18, 7.5), (34, -40, 10)]):
        circle(c, x + dx * s, y + dy * s, r * s, "#e8f6ff", 2.2, stroke="#6a8ac8", opacity=0.95)
        circle(c, x + dx * s - r * s * 0.3, y + dy * s - r * s * 0.3, r * s * 0.25, "#ffffff", 0)


def song13(c, preview=False):
    sky(c, "day")
    ground = "#86c84a"
    if preview:
        sun(c, 205, 45, 24)
        hill(c, [(0, 130), (125, 118), (250, 130)], ground, 4.2)
        hollow(c, 120, 180, 100, 34, ground, 4.2)
        hare(c, 128, 197, 1.35, 4.2, pose="sleep")
        hollow(c, 120, 180, 100, 34, ground, 4.2, front=True)
        bubbles(c, 60, 120, 1.1)
        flower(c, 22, 240, 0.8, lw=4)
        flower(c, 226, 232, 0.8, "#ffd23a", "#ff8a3a", lw=4)
        return
    sun(c, 690, 72, 38)
    cloud(c, 170, 70, 0.9)
    cloud(c, 420, 46, 0.7)
    hill(c, [(0, 270), (200, 240), (400, 262), (600, 236), (780, 252)], "#a6dc6a")
    tree(c, 90, 262, 0.7)
    fir(c, 520, 250, 0.55)
    fir(c, 560, 246, 0.45)
    hill(c, [(0, 330), (260, 318), (520, 332), (780, 316)], ground)
    hollow(c, 250, 386, 150, 50, ground)
    hare(c, 256, 408, 1.5, pose="sleep")
    hollow(c, 250, 386, 150, 50, ground, front=True)
    bubbles(c, 160, 300, 1.3)
    # the hop: a dotted arc from the hollow to the hare in the air
    path(c, "M380 360 Q470 220 560 250", "none", 4, "#ffffff", stroke_dasharray="2 14", opacity=0.95)
    ellipse(c, 610, 420, 60, 10, "#5a9a36", 0, opacity=0.5)
    hare(c, 610, 300, 1.35, pose="hop")
    for fx, fy, p in [(470, 440, "#ff6b8a"), (540, 452, "#ffd23a"), (700, 430, "#b07aff"), (750, 456, "#ff6b8a"),
                      (60, 452, "#ffffff"), (420, 410, "#ffd23a")]:
        flower(c, fx, fy, 0.85, p, "#ff8a3a" if p == "#ffd23a" else "#ffd23a")
    grass_tufts(c, [(40, 360), (460, 350), (720, 360), (680, 400)])


def rider(c, l):
    def cap(c, hy, l2):
        path(c, "M-28 %s Q-26 %s 2 %s Q28 %s 30 %s L48 %s Q30 %s -28 %s Z" % (
            hy - 8, hy - 40, hy - 40, hy - 38, hy - 10, hy - 4, hy - 4, hy - 8), C["blue"], l2)
        circle(c, 2, hy - 40, 5, C["yellow"], l2)
    child(c, -6, -70, 0.72, l * 0.72, shirt=C["red"], legs="#355a9e", hair=C["hair_brown"], sitting=True,
          arms=((40, 22), (48, 14)), mouth="open", look=1.5, hat=cap)
    # reins from the hands to the pony's mouth
    path(c, "M26 -117 Q70 -110 100 -112", "none", l * 0.8, "#6a3a1a")


def puff(c, x, y, s=1.0, lw=2.5):
    for dx, dy, r in [(0, 0, 12), (14, -6, 10), (-12, -4, 9), (4, -14, 8)]:
        circle(c, x + dx * s, y + dy * s, r * s, "#f2ead8", lw, stroke="#b8a888")


def song14(c, preview=False):
    sky(c, "day")
    if preview:
        sun(c, 40, 40, 20)
        hill(c, [(0, 170), (125, 160), (250, 172)], "#8ccf50", 4.2)
        puff(c, 22, 222, 1.1)
        pony(c, 125, 226, 0.98, 4.2, rider=rider)
        return
    sun(c, 96, 78, 40)
    cloud(c, 330, 66, 0.9)
    cloud(c, 600, 56, 1.0)
    hill(c, [(0, 290), (180, 250), (380, 276), (580, 240), (780, 262)], "#a6dc6a")
    tree(c, 660, 258, 0.6, fruit="#e83a3a")
    tree(c, 150, 262, 0.5)
    hill(c, [(0, 360), (260, 340), (520, 356), (780, 338)], "#86c84a")
    # fence along the meadow
    for fx in range(10, 790, 46):
        rect(c, fx, 300 + 0.02 * fx, 10, 50, "#e8c08a", 3)
    path(c, "M0 318 L780 334", "none", 11, OUT)
    path(c, "M0 318 L780 334", "none", 5, "#e8c08a")
    hill(c, [(0, 372), (260, 352), (520, 368), (780, 350)], "#86c84a")
    road(c, [(-40, 440), (200, 420), (420, 428), (640, 412), (820, 420)], [60, 56, 56, 54, 52])
    for px, py, ps in [(170, 420, 1.3), (120, 408, 1.0), (78, 424, 0.8)]:
        puff(c, px, py, ps)
    for i in range(3):
        path(c, "M%d %d L%d %d" % (262 - i * 14, 196 + i * 24, 322 - i * 14, 196 + i * 24), "none", 5, "#ffffff")
    pony(c, 420, 432, 1.55, rider=rider)
    for fx, fy, p in [(40, 462, "#ff6b8a"), (700, 462, "#ffd23a"), (750, 446, "#b07aff"), (290, 466, "#ffffff")]:
        flower(c, fx, fy, 0.8, p, "#ff8a3a" if p == "#ffd23a" else "#ffd23a")


def snow_patch(c, x, y, w, h, lw=3.0):
    """A flat patch of snow lying on a far hill."""
    d = smooth([(x - w, y), (x - w * 0.6, y - h * 0.9), (x - w * 0.1, y - h), (x + w * 0.5, y - h * 0.8), (x + w, y),
                (x + w * 0.3, y + h * 0.35), (x - w * 0.4, y + h * 0.3)], closed=True)
    path(c, d, "#ffffff", lw)


def snow_heap(c, x, y, w, h, lw=LW):
    """A melting heap of snow on the ground (base centre (x, y)) with a puddle of melt water and drops."""
    ellipse(c, x + w * 0.75, y + 3, w * 0.6, h * 0.22, C["water_light"], lw * 0.8)
    path(c, "M%s %s q%s 0 %s 0" % (x + w * 0.5, y + 3, w * 0.15, w * 0.3), "none", 2.5, "#ffffff")
    d = smooth([(x - w, y), (x - w * 0.75, y - h * 0.55), (x - w * 0.35, y - h), (x + w * 0.05, y - h * 0.7),
                (x + w * 0.45, y - h * 0.9), (x + w * 0.8, y - h * 0.45), (x + w, y)])
    path(c, d + " Z", "#ffffff", lw)
    path(c, "M%s %s Q%s %s %s %s" % (x - w * 0.6, y - h * 0.2, x, y - h * 0.05, x + w * 0.6, y - h * 0.25),
         "none", 4, "#dce8f8")
    for dx in (0.3, 0.62):
        path(c, "M%s %s q-4 7 0 9 q4 -2 0 -9 Z" % (x + w * dx, y + 6), C["water"], lw * 0.5)


def spring_tree(c, x, y, s=1.0, lw=LW):
    c.begin(x, y, s)
    l = lw / s
    poly(c, [(-10, 0), (-7, -70), (7, -70), (10, 0)], "#8a5a34", l)
    branches = ["M0 -68 Q-30 -100 -52 -130", "M0 -68 Q8 -120 4 -160", "M0 -68 Q36 -96 58 -124",
                "M-30 -100 Q-56 -104 -70 -96", "M30 -96 Q52 -90 66 -80", "M4 -130 Q-20 -146 -24 -160"]
    for b in branches:
        path(c, b, "none", 9 + 2 * l, OUT)
        path(c, b, "none", 9, "#8a5a34")
    for bx, by in [(-52, -132), (4, -162), (58, -126), (-70, -98), (66, -82), (-24, -162), (-40, -120), (30, -146),
                   (20, -110), (-12, -120)]:
        ellipse(c, bx, by, 9, 6, "#a6e05a", l * 0.7, rot=-30)
    c.end()


def snowdrop(c, x, y, s=1.0, lw=3.0):
    c.begin(x, y, s)
    l = lw / s
    path(c, "M0 0 Q0 -30 8 -38", "none", l + 3, OUT)
    path(c, "M0 0 Q0 -30 8 -38", "none", 3, "#4fae3a")
    ellipse(c, -6, -10, 3, 12, "#6cc24a", l * 0.7, rot=-10)
    path(c, "M8 -38 Q-2 -32 2 -20 Q8 -16 10 -24 Q14 -16 18 -22 Q20 -32 8 -38 Z", "#ffffff", l * 0.8)
    c.end()


def crocus(c, x, y, s=1.0, fill="#a070e0", lw=3.0):
    c.begin(x, y, s)
    l = lw / s
    path(c, "M0 0 L0 -20", "none", l + 3, OUT)
    path(c, "M0 0 L0 -20", "none", 3, "#4fae3a")
    path(c, "M-8 -18 Q-10 -34 0 -42 Q10 -34 8 -18 Q0 -14 -8 -18 Z", fill, l * 0.8)
    path(c, "M0 -18 L0 -38", "none", l * 0.5)
    c.end()


def song15(c, preview=False):
    sky(c, "morning")
    ground = C["meadow"]
    if preview:
        sun(c, 40, 42, 20)
        hill(c, [(0, 168), (125, 156), (250, 168)], ground, 4.2)
        snow_heap(c, 190, 206, 44, 26, 4.2)
        path(c, "M-10 146 Q80 144 190 158", "none", 14 + 8.4, OUT)
        path(c, "M-10 146 Q80 144 190 158", "none", 14, "#8a5a34")
        ellipse(c, 170, 152, 10, 6, "#a6e05a", 3.5, rot=-30)
        cuckoo(c, 90, 146, 1.25, 4.4)
        note(c, 172, 86, 0.9, C["blue"], 4, double=True)
        note(c, 214, 120, 0.75, C["red"], 4)
        snowdrop(c, 36, 240, 1.3, 4.2)
        crocus(c, 76, 244, 1.3, lw=4.2)
        crocus(c, 108, 240, 1.2, C["yellow"], 4.2)
        snowdrop(c, 232, 244, 1.2, 4.2)
        return
    sun(c, 560, 64, 34)
    cloud(c, 710, 70, 0.8)
    # far hills with the last snow on them, the forest on the right
    hill(c, [(0, 268), (170, 226), (360, 258), (560, 232), (780, 246)], C["hill_far"])
    snow_patch(c, 170, 238, 70, 12)
    snow_patch(c, 330, 262, 40, 8)
    for i, x in enumerate(range(450, 820, 40)):
        fir(c, x, 262 + (i % 3) * 6, 0.85 + 0.15 * (i % 2))
    for x, y, sc in ((520, 330, 1.0), (650, 318, 1.1), (760, 326, 0.95)):
        spring_tree(c, x, y, sc)
    hill(c, [(0, 346), (240, 326), (500, 342), (780, 324)], ground)
    snow_heap(c, 540, 392, 70, 34)
    snow_heap(c, 330, 356, 44, 22)
    # the tree at the edge of the wood, and the branch the cuckoo sits on
    path(c, "M-20 -10 L40 -10 Q30 200 46 372 Q20 380 -20 372 Z", "#8a5a34", LW)
    path(c, "M14 40 q6 30 0 60 M26 250 q-6 26 2 50 M8 160 q5 20 0 40", "none", 3, "#6a4024")
    path(c, "M34 60 Q70 40 96 10", "none", 12 + 7, OUT)
    path(c, "M34 60 Q70 40 96 10", "none", 12, "#8a5a34")
    ellipse(c, 98, 8, 12, 7, "#a6e05a", 3, rot=-30)
    ellipse(c, 70, 36, 10, 6, "#a6e05a", 3, rot=30)
    br = "M20 218 Q160 206 330 232 M180 214 Q220 180 250 170"
    path(c, br, "none", 18 + 7, OUT)
    path(c, br, "none", 18, "#8a5a34")
    path(c, "M-20 -10 L40 -10 Q30 200 46 372 Q20 380 -20 372 Z", "#8a5a34", 0)
    path(c, "M40 -10 Q30 200 46 372", "none", LW)
    for bx, by in [(330, 234), (250, 168), (100, 212), (296, 226), (236, 178)]:
        ellipse(c, bx, by, 12, 7, "#a6e05a", 3, rot=-30)
    cuckoo(c, 150, 210, 1.8)
    note(c, 300, 122, 1.2, C["blue"], double=True)
    note(c, 380, 78, 1.0, C["red"])
    note(c, 430, 150, 0.9, C["purple"])
    for x, kind in [(30, "d"), (62, "c"), (96, "d"), (130, "c"), (230, "d"), (262, "c"), (400, "d"), (430, "c"),
                    (660, "d"), (690, "c"), (724, "d"), (756, "c")]:
        yy = 446 + (x % 3) * 7
        if kind == "d":
            snowdrop(c, x, yy, 1.5)
        else:
            crocus(c, x, yy, 1.5, [C["purple"], C["yellow"], "#ffffff"][x % 3])
    grass_tufts(c, [(180, 400), (470, 440), (610, 360), (740, 390)])


def lantern(c, x, y, kind, s=1.0, lw=3.0):
    """A paper lantern hanging with its top at (x, y)."""
    c.begin(x, y, s)
    l = lw / s
    glow(c, 0, 30, 70, "#ffe08a", 0.65)
    path(c, "M0 -30 L0 4", "none", l * 0.7)
    if kind == "sun":
        sun(c, 0, 30, 22, l)
    elif kind == "moon":
        c.add(style.moon(0, 32, 26, lw=l))
    elif kind == "star":
        star(c, 0, 32, 30, "#ffd84a", l)
        path(c, "M-6 34 q6 5 12 0", "none", l * 0.8)
    c.end()


def lantern_child(c, x, y, s, kind, lw=LW, **kw):
    child(c, x, y, s, lw, arms=((-26, 30), (34, -18)), **kw)
    hx, hy = x + 34 * s, y + (-78 - 18) * s
    tx, ty = hx + 70 * s, hy - 56 * s
    path(c, f"M{hx} {hy} L{tx} {ty}", "none", 5 * s + 2 * lw, OUT)
    path(c, f"M{hx} {hy} L{tx} {ty}", "none", 5 * s, "#a8692e")
    circle(c, hx, hy, 6.5 * s, SKIN, lw)
    lantern(c, tx, ty + 30 * s, kind, s * 1.3, lw)


def night_houses(c, base, lw=LW, lit=True):
    for i, (hx, hs, wall, roof) in enumerate([(60, 0.8, "#5a5a9a", "#7a3a5a"), (190, 0.95, "#6a5a9a", "#5a3a6a"),
                                               (330, 0.75, "#5a6aa0", "#7a3a5a"), (470, 0.9, "#6a5a9a", "#5a3a6a"),
                                               (610, 0.8, "#5a6aa0", "#7a3a5a"), (730, 0.95, "#6a5a9a", "#5a3a6a")]):
        house(c, hx, base + (i % 2) * 6, hs, lw, wall=wall, roof=roof, lit=lit, chimney=i % 2 == 0, halo=False)


def song16(c, preview=False):
    sky(c, "night")
    if preview:
        moon(c, 46, 48, 26, 4.0)
        for x, y, r in [(120, 30, 10), (200, 60, 8), (160, 100, 6), (230, 20, 6)]:
            star(c, x, y, r, lw=2.5)
        hill(c, [(0, 200), (125, 190), (250, 200)], "#2a5a4a", 4.2)
        lantern_child(c, 64, 244, 1.12, "sun", 4.4, shirt="#e8404a", legs="#2a4a8a", hair="#f0b840",
                      hat=woolly_hat)
        return
    moon(c, 110, 86, 42)
    for x, y, r in [(250, 40, 10), (330, 100, 7), (420, 36, 12), (520, 90, 8), (600, 30, 9), (700, 80, 12),
                    (760, 150, 7), (200, 150, 6), (640, 150, 6), (40, 180, 6)]:
        star(c, x, y, r, lw=2.5)
    for x, y in [(290, 60), (380, 160), (470, 130), (560, 50), (660, 120), (740, 40), (180, 30), (30, 110)]:
        twinkle(c, x, y, 6)
    night_houses(c, 300)
    hill(c, [(0, 320), (260, 304), (520, 318), (780, 300)], "#2a5a4a")
    hill(c, [(0, 400), (260, 384), (520, 396), (780, 382)], "#347050")
    lantern_child(c, 140, 440, 0.95, "sun", shirt="#e8404a", legs="#2a4a8a", hair="#f0b840", hat=woolly_hat)
    lantern_child(c, 360, 446, 0.9, "moon", shirt="#4aa84a", dress="#3a8fe0", apron=None, hair="#8a4a1e",
                  braids=True, hair_style="long")
    lantern_child(c, 570, 440, 0.95, "star", shirt="#ffb02e", legs="#7a4a22", hair="#3a2a1a", hat=woolly_hat2)


def woolly_hat(c, hy, l, colour="#3a8fe0"):
    path(c, f"M-28 {hy - 6} Q-30 {hy - 40} 0 {hy - 40} Q30 {hy - 40} 28 {hy - 6} Z", colour, l)
    path(c, f"M-30 {hy - 8} Q0 {hy - 14} 30 {hy - 8} L30 {hy - 2} Q0 {hy - 8} -30 {hy - 2} Z", "#ffffff", l)
    circle(c, 0, hy - 42, 8, "#ffffff", l)


def woolly_hat2(c, hy, l):
    woolly_hat(c, hy, l, "#e8404a")


def cradle(c, x, y, s=1.0, lw=LW):
    """A wooden cradle with a sleeping baby, base centre at (x, y)."""
    c.begin(x, y, s)
    l = lw / s
    path(c, "M-96 -6 Q0 26 96 -6", "none", 10 + 2 * l, OUT)
    path(c, "M-96 -6 Q0 26 96 -6", "none", 10, "#b0703a")
    path(c, "M-80 -70 L80 -70 L70 -10 Q0 2 -70 -10 Z", "#d8904a", l)
    # hood at the head end
    path(c, "M-84 -70 Q-90 -130 -40 -126 L-40 -70 Z", "#d8904a", l)
    path(c, "M-74 -74 Q-76 -116 -48 -116 L-48 -74 Z", "#f4c98a", 0)
    circle(c, -38, -82, 22, SKIN, l)
    path(c, "M-60 -86 Q-58 -110 -36 -108 Q-18 -106 -16 -90 Q-38 -96 -60 -86 Z", "#f0f0ff", l)
    circle(c, -16, -94, 6, "#f0f0ff", l)
    eyes(c, -46, -30, -80, 4.5, l * 0.8, closed=True)
    circle(c, -52, -72, 4, CHEEK, 0, opacity=0.8)
    circle(c, -24, -72, 4, CHEEK, 0, opacity=0.8)
    # quilt
    path(c, "M-24 -66 Q30 -96 84 -72 L80 -60 Q20 -74 -20 -56 Z", "#5a9ae8", l)
    for qx, qy in [(0, -74), (24, -80), (48, -82), (68, -78), (12, -66), (38, -72)]:
        circle(c, qx, qy, 3, "#ffffff", 0)
    for px in (-48, -28, 28, 48):
        path(c, "M%d -58 L%d -16" % (px, px), "none", l * 0.6, "#9a5a2a")
    c.add(style.heart(0, -36, 0.9, color="#ff7a9a", lw=l * 0.9 * s))
    c.end()


def shepherd(c, x, y, s=1.0, lw=LW):
    def crook(c, l):
        path(c, "M30 -44 L30 -150 Q30 -168 16 -166 Q6 -164 8 -152", "none", l * 2 + 5, OUT)
        path(c, "M30 -44 L30 -150 Q30 -168 16 -166 Q6 -164 8 -152", "none", 5, "#b0703a")

    def hat(c, hy, l):
        path(c, f"M-40 {hy - 12} Q0 {hy - 22} 40 {hy - 12} Q0 {hy - 4} -40 {hy - 12} Z", "#6a4a2a", l)
        path(c, f"M-22 {hy - 16} Q-20 {hy - 42} 0 {hy - 42} Q20 {hy - 42} 22 {hy - 16} Z", "#6a4a2a", l)

    child(c, x, y, s, lw, shirt="#6a8a3a", legs="#5a4030", hair="#6a3a1a", arms=((-24, 32), (30, -16)),
          hat=hat, extra=crook, look=1.0)


def song17(c, preview=False):
    sky(c, "dusk")
    if preview:
        moon(c, 48, 50, 28, 4.0)
        for x, y, r in [(230, 24, 5), (110, 18, 5)]:
            star(c, x, y, r, lw=2.2)
        hill(c, [(0, 196), (125, 186), (250, 196)], "#4a7a5a", 4.2)
        for x, y, r in [(128, 52, 9), (172, 32, 7), (206, 70, 8), (150, 86, 6), (228, 108, 6), (100, 88, 5)]:
            glow(c, x, y, r * 3, "#fff3a0", 0.6)
            star(c, x, y, r, lw=2.5)
        cradle(c, 125, 228, 1.05, 4.4)
        return
    moon(c, 620, 76, 40)
    for x, y, r in [(80, 40, 8), (200, 80, 6), (330, 36, 9), (470, 60, 7), (740, 40, 7), (720, 150, 6)]:
        star(c, x, y, r, lw=2.5)
    for x, y in [(140, 120), (270, 140), (400, 110), (540, 30), (690, 110)]:
        twinkle(c, x, y, 5)
    hill(c, [(0, 300), (200, 280), (420, 296), (600, 250), (780, 232)], "#6a9a5a")
    shepherd(c, 690, 262, 0.62)
    for sx, sy, ss in [(560, 286, 0.6), (610, 296, 0.62), (660, 290, 0.55), (740, 278, 0.6)]:
        sheep(c, sx, sy, ss, flip=sx > 700)
    hill(c, [(0, 362), (260, 344), (520, 360), (780, 338)], "#4a7a5a")
    # the dream tree, mother shaking it, dreams falling
    tree(c, 430, 366, 1.35)
    for a in ("M330 170 q-10 16 0 32", "M320 160 q-14 26 0 52", "M530 170 q10 16 0 32", "M540 160 q14 26 0 52"):
        path(c, a, "none", 3.5, "#ffffff", opacity=0.85)
    child(c, 394, 392, 0.92, shirt="#d85a9a", dress="#d85a9a", apron="#ffffff", hair="#8a4a1e", hair_style="bun",
          arms=((36, -22), (40, -6)), look=1.5)
    for x, y, r in [(330, 240, 9), (290, 300, 8), (240, 270, 10), (200, 330, 7), (370, 200, 7), (480, 260, 8),
                    (260, 220, 6), (400, 180, 6), (455, 205, 7), (420, 232, 6), (385, 150, 5)]:
        glow(c, x, y, r * 3.2, "#fff3a0", 0.6)
        star(c, x, y, r, lw=2.5)
    cradle(c, 150, 440, 1.2)


def skep(c, x, y, s=1.0, lw=LW):
    c.begin(x, y, s)
    l = lw / s
    rect(c, -50, 0, 100, 12, "#a8692e", l)
    path(c, "M-44 0 Q-48 -80 0 -84 Q48 -80 44 0 Z", "#f0c050", l)
    for yy, w in [(-16, 45), (-32, 43), (-48, 38), (-64, 28)]:
        path(c, f"M{-w} {yy} Q0 {yy + 6} {w} {yy}", "none", l * 0.8)
    path(c, "M-10 0 Q-10 -16 0 -16 Q10 -16 10 0 Z", "#5a3a1a", l)
    c.end()


def sunflower(c, x, y, s=1.0, lw=LW):
    c.begin(x, y, s)
    l = lw / s
    path(c, "M0 0 Q-6 100 0 220", "none", 8 + 2 * l, OUT)
    path(c, "M0 0 Q-6 100 0 220", "none", 8, "#4fae3a")
    path(c, "M-2 110 Q-40 84 -52 110 Q-28 122 -2 116 Z", "#5ab83a", l)
    path(c, "M-2 150 Q36 124 52 146 Q30 160 -2 156 Z", "#5ab83a", l)
    for i in range(14):
        c.add(f'<g transform="rotate({i * 360 / 14:.1f})">')
        ellipse(c, 0, -40, 10, 20, "#ffc81a", l)
        c.add("</g>")
    circle(c, 0, 0, 28, "#8a5424", l)
    for dx, dy in [(-10, -8), (8, -12), (12, 6), (-6, 10), (0, 0)]:
        circle(c, dx, dy, 3, "#5a3414", 0)
    c.end()


def song18(c, preview=False):
    sky(c, "day")
    if preview:
        sun(c, 38, 38, 18)
        hill(c, [(0, 190), (125, 178), (250, 190)], "#86c84a", 4.2)
        path(c, "M20 170 Q40 100 90 120 Q130 140 120 90", "none", 3.5, "#ffffff", stroke_dasharray="2 11")
        bee(c, 150, 95, 1.6, 4.4, rot=-8)
        flower(c, 60, 200, 1.4, "#ff6b8a", lw=4.4)
        tulip(c, 200, 214, 1.2, lw=4.4)
        flower(c, 130, 226, 1.0, "#b07aff", lw=4.4)
        return
    sun(c, 700, 70, 38)
    cloud(c, 130, 70, 0.9)
    cloud(c, 320, 46, 0.6)
    hill(c, [(0, 300), (240, 262), (480, 290), (780, 256)], "#a6dc6a")
    tree(c, 640, 292, 0.8, fruit="#e83a3a")
    hill(c, [(0, 360), (260, 336), (520, 352), (780, 330)], "#86c84a")
    skep(c, 700, 380, 0.95)
    bee(c, 740, 310, 0.45)
    bee(c, 650, 340, 0.4, flip=True)
    sunflower(c, 90, 260, 1.1)
    path(c, "M190 320 C220 200 300 300 330 200 C350 140 290 120 300 170 C310 210 360 190 380 160",
         "none", 4, "#ffffff", stroke_dasharray="2 13")
    bee(c, 450, 160, 2.1, rot=-8)
    for fx, fy, p, kind in [(220, 400, "#ff6b8a", "f"), (300, 430, "#ff5a5a", "t"), (380, 390, "#b07aff", "f"),
                            (460, 440, "#ffd23a", "t"), (540, 400, "#ffffff", "f"), (610, 440, "#ff6b8a", "t"),
                            (160, 452, "#ffd23a", "f"), (760, 448, "#ff6b8a", "f"), (660, 460, "#5ac8ff", "f")]:
        if kind == "t":
            tulip(c, fx, fy, 1.2, p)
        else:
            flower(c, fx, fy, 1.25, p, "#ff8a3a" if p == "#ffd23a" else "#ffd23a")
    grass_tufts(c, [(20, 380), (250, 360), (500, 370), (700, 430)])


def night_cloud(c, cx, cy, s):
    cloud(c, cx, cy, s, fill="#7a86c8", lw=3.0)


def church(c, x, y, s=1.0, lw=LW, wall="#8a86b8", roof="#5a3a6a", window="#2a3466"):
    c.begin(x, y, s)
    l = lw / s
    rect(c, -20, -150, 40, 150, wall, l)
    poly(c, [(-26, -146), (0, -220), (26, -146)], roof, l)
    path(c, "M0 -220 L0 -244 M-8 -234 L8 -234", "none", l)
    circle(c, 0, -120, 10, "#d8d0a0", l * 0.8)
    path(c, "M0 -120 L0 -127 M0 -120 L5 -118", "none", l * 0.5)
    rect(c, 20, -80, 80, 80, wall, l)
    poly(c, [(14, -78), (20, -110), (106, -110), (106, -78)], roof, l)
    path(c, "M-10 0 L-10 -30 Q0 -42 10 -30 L10 0 Z", "#3a2a4a", l)
    for wx in (42, 72):
        path(c, f"M{wx} -30 L{wx} -54 Q{wx + 7} -64 {wx + 14} -54 L{wx + 14} -30 Z", window, l * 0.8)
    c.end()


def song19(c, preview=False):
    sky(c, "night")
    rnd = random.Random(19)
    if preview:
        for _ in range(22):
            twinkle(c, rnd.uniform(5, 245), rnd.uniform(5, 170), rnd.uniform(2, 4.5))
        moon(c, 200, 56, 30, 4.0)
        for x, y, r in [(40, 34, 10), (100, 70, 8), (130, 24, 7), (60, 120, 6), (150, 116, 9), (220, 130, 6)]:
            glow(c, x, y, r * 2.8, "#fff3a0", 0.5)
            star(c, x, y, r, lw=2.8)
        cloud(c, 92, 168, 0.5, "#8f9ad8", 4.0)
        hill(c, [(0, 196), (125, 186), (250, 196)], "#244a5a", 4.2)
        house(c, 70, 236, 0.75, 4.2, wall="#7a78b0", roof="#6a3a5a")
        church(c, 170, 236, 0.7, 4.2)
        return
    for _ in range(70):
        twinkle(c, rnd.uniform(5, W - 5), rnd.uniform(5, 300), rnd.uniform(2, 5))
    for x, y, r in [(60, 50, 11), (150, 120, 8), (240, 40, 9), (330, 150, 12), (420, 70, 8), (500, 30, 10),
                    (560, 160, 7), (690, 190, 9), (740, 60, 8), (30, 190, 7), (260, 210, 6), (440, 200, 7),
                    (120, 230, 6), (380, 250, 7), (600, 240, 6), (200, 90, 6), (520, 110, 6)]:
        glow(c, x, y, r * 2.6, "#fff3a0", 0.45)
        star(c, x, y, r, lw=2.5)
    moon(c, 640, 96, 44)
    cloud(c, 170, 170, 0.9, "#8f9ad8")
    cloud(c, 470, 120, 0.7, "#8f9ad8")
    cloud(c, 740, 250, 0.6, "#8f9ad8")
    hill(c, [(0, 350), (200, 320), (420, 340), (620, 316), (780, 330)], "#244a5a")
    church(c, 400, 380, 1.0)
    for hx, hy, hs, wall, roof in [(90, 392, 0.95, "#7a78b0", "#6a3a5a"), (230, 384, 0.8, "#8a78a8", "#4a4a7a"),
                                   (560, 386, 0.85, "#8a78a8", "#6a3a5a"), (690, 394, 0.95, "#7a78b0", "#4a4a7a")]:
        house(c, hx, hy, hs, wall=wall, roof=roof)
    for tx, ty, ts in [(160, 396, 0.55), (320, 392, 0.5), (630, 392, 0.5), (760, 398, 0.5)]:
        fir(c, tx, ty, ts, fill="#1e5a4a")
    hill(c, [(0, 420), (260, 404), (520, 418), (780, 402)], "#2e5a56")
    grass_tufts(c, [(60, 450), (200, 440), (380, 452), (520, 446), (700, 452)], "#1e4a40")


def night_picture(c):
    """Gute Nacht: the songbook asleep. A deep night, a few quiet stars, dark
    houses and the cradle under a veil, only the sleepy moon bright."""
    sky(c, "night")
    for x, y, r in [(90, 60, 7), (220, 110, 5), (330, 50, 8), (450, 90, 5), (720, 220, 5), (150, 200, 4)]:
        star(c, x, y, r, lw=2.2)
    night_houses(c, 330, lit=False)
    hill(c, [(0, 350), (260, 334), (520, 348), (780, 330)], "#1e3a40")
    hill(c, [(0, 420), (260, 404), (520, 416), (780, 402)], "#24483e")
    cradle(c, 390, 448, 1.15)
    path(c, "M0 0 L780 0 L780 470 L0 470 Z", "#0a0e2a", 0, opacity=0.5)
    moon(c, 600, 110, 54)


SCENES = {11: song11, 12: song12, 13: song13, 14: song14, 15: song15, 16: song16, 17: song17, 18: song18,
          19: song19}


def _picture(n, preview):
    def draw(svg):
        SCENES[n](Canvas(svg), preview)
    return draw


PICTURES = {}
for _n in sorted(SCENES):
    PICTURES["%dBILD" % _n] = (W, H, _picture(_n, False))
    PICTURES["%dBILD" % (_n + 100)] = (P, P, _picture(_n, True))
# Shown when the bedtime row has faded out.
PICTURES["NACHTBILD"] = (W, H, lambda svg: night_picture(Canvas(svg)))
