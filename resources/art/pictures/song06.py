"""Ein Vogel wollte Hochzeit machen: a bird wedding in the green forest; the thrush in top hat and bow tie is the
groom, the blackbird with veil and wreath the bride, under a flower arch, with little bird guests."""

import math

from style import (C, INK, bird, f, fir, flower, grass_tuft, group, heart, line_attrs, note, paint, sky, tree)

THRUSH = dict(body="#a0703e", belly="#fbe6bc", beak="#e0a040")
BLACKBIRD = dict(body="#2e2e38", belly="#4a4a58", beak="#ffb020")


def thrush_groom(x, y, s):
    k = 3.5 / s
    hat = ('<rect x="-8" y="-70" width="26" height="24" rx="2" %s/>' % paint("#222233", k) +
           '<rect x="-14" y="-48" width="38" height="6" rx="3" %s/>' % paint("#222233", k) +
           '<rect x="-8" y="-58" width="26" height="5" fill="%s"/>' % C["red"])
    bow = '<path d="M 14 -18 L 4 -24 L 4 -12 Z M 14 -18 L 24 -24 L 24 -12 Z" %s/>' % paint(C["red"], k * 0.7)
    return bird(x, y, s, **THRUSH) + group(bow + hat, x, y, s)


def blackbird_bride(x, y, s):
    k = 3.5 / s
    veil = ('<path d="M -4 -40 Q -50 -60 -56 -4 Q -30 -14 -16 -20 Q -10 -34 -4 -40 Z" fill="#ffffff" '
            'fill-opacity="0.85" stroke="%s" stroke-width="%s"/>' % (INK, f(k * 0.6)))
    wreath = "".join('<circle cx="%s" cy="%s" r="4.5" %s/>' % (f(-4 + i * 7), f(-44 + abs(i - 1.5) * 2),
                                                               paint(c, k * 0.5))
                     for i, c in enumerate((C["pink"], "#ffffff", C["yellow"], C["pink"])))
    ring = '<circle cx="14" cy="-30" r="7.6" fill="none" stroke="#ffb020" stroke-width="%s"/>' % f(2.2 / s)
    # The bride faces left: her extras are drawn in her own mirrored frame.
    return group(veil, x, y, s, flip=True) + bird(x, y, s, flip=True, **BLACKBIRD) + group(wreath + ring, x, y, s,
                                                                                           flip=True)


def flower_arch(cx, base, rx, ry):
    out = ['<path d="M %s %s A %s %s 0 0 1 %s %s" %s/>' % (f(cx - rx), f(base), f(rx), f(ry), f(cx + rx), f(base),
                                                         line_attrs(INK, 14)),
           '<path d="M %s %s A %s %s 0 0 1 %s %s" %s/>' % (f(cx - rx), f(base), f(rx), f(ry), f(cx + rx), f(base),
                                                         line_attrs(C["leaf"], 9))]
    cols = (C["pink"], C["yellow"], "#ffffff", C["red"], C["purple"])
    n = 15
    for i in range(n):
        a = math.pi * (i + 0.5) / n
        px, py = cx - rx * math.cos(a), base - ry * math.sin(a)
        out.append('<circle cx="%s" cy="%s" r="9" %s/>' % (f(px), f(py), paint(cols[i % len(cols)], 2.5)))
        out.append('<circle cx="%s" cy="%s" r="3" fill="%s"/>' % (f(px), f(py), C["orange"]))
    return "".join(out)


def draw(svg):
    svg.add(sky(svg))
    # The green forest all round the clearing.
    for x, s in ((30, 1.3), (110, 1.0), (700, 1.25), (770, 1.05), (640, 0.85), (170, 0.8)):
        svg.add(fir(x, 330, s))
    svg.add(tree(250, 320, 0.95), tree(560, 318, 1.0))
    svg.add('<path d="M -5 310 Q 390 290 790 310 L 790 480 L -5 480 Z" %s/>' % paint(C["grass"]))
    svg.add(flower_arch(390, 420, 190, 300))
    svg.add(thrush_groom(300, 415, 2.2))
    svg.add(blackbird_bride(482, 415, 2.2))
    svg.add(heart(392, 230, 1.4, C["red"]), heart(350, 180, 0.8, C["pink"]), heart(440, 175, 0.8, C["pink"]))
    # The guests.
    svg.add(bird(110, 440, 1.0, body=C["blue"]), bird(175, 455, 0.8, body="#ffd62e", wing_up=True),
            bird(640, 445, 0.95, flip=True, body="#e8703a"), bird(720, 455, 0.8, flip=True, body="#6cc24a",
                                                                  wing_up=True))
    svg.add(note(90, 380, 0.8, color=C["red"]), note(690, 380, 0.8, color=C["blue"]))
    for x, col in ((30, C["pink"]), (250, C["yellow"]), (540, C["red"]), (770, C["pink"])):
        svg.add(flower(x, 470, 0.6, col))
    for x in (300, 480, 600):
        svg.add(grass_tuft(x, 468))


def draw_preview(svg):
    svg.add(sky(svg))
    svg.add(fir(20, 150, 0.9), fir(232, 150, 0.9))
    svg.add('<path d="M -5 145 Q 125 135 255 145 L 255 255 L -5 255 Z" %s/>' % paint(C["grass"]))
    svg.add(flower_arch(125, 230, 112, 200))
    svg.add(thrush_groom(78, 228, 1.3), blackbird_bride(176, 228, 1.3))
    svg.add(heart(127, 110, 1.0, C["red"]))


PICTURES = {
    "6BILD": (780, 470, draw),
    "106BILD": (250, 250, draw_preview),
}
