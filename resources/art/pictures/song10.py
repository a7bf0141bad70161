"""Grün, ja grün sind alle meine Kleider: a child dressed all in green on a green meadow; behind, a rainbow and a
washing line with clothes in the song's other colours: blue, white, red and black."""

from style import (C, INK, bush, child, cloud, f, flower, grass_tuft, group, hill, line_attrs, paint, rainbow, sky,
                   sun, tree)

GREEN = "#3fa34d"


def shirt(x, y, s, col):
    k = 3.5 / s
    return group('<path d="M -30 0 L -44 14 L -54 2 L -32 -14 Q 0 -6 32 -14 L 54 2 L 44 14 L 30 0 L 30 54 L -30 54 Z" '
                 '%s/>' % paint(col, k), x, y, s)


def dress(x, y, s, col):
    k = 3.5 / s
    return group('<path d="M -18 -10 Q 0 -2 18 -10 L 22 12 L 44 62 Q 0 72 -44 62 L -22 12 Z" %s/>' % paint(col, k) +
                 '<path d="M -36 50 Q 0 58 36 50" %s/>' % line_attrs("#ffffff", 4), x, y, s)


def trousers(x, y, s, col):
    k = 3.5 / s
    return group('<path d="M -28 -10 H 28 L 32 64 L 8 64 L 0 14 L -8 64 L -32 64 Z" %s/>' % paint(col, k), x, y, s)


def peg(x, y):
    return '<rect x="%s" y="%s" width="6" height="16" rx="2" %s/>' % (f(x - 3), f(y - 10), paint("#c98a4b", 2))


def washing_line(svg, x0, x1, y, s):
    """Poles, the sagging line and the clothes of the other colours on it."""
    svg.add('<path d="M %s %s V %s M %s %s V %s" %s/>' % (f(x0), f(y - 12), f(y + 190 * s), f(x1), f(y - 12),
                                                        f(y + 190 * s), line_attrs(INK, 11)))
    svg.add('<path d="M %s %s V %s M %s %s V %s" %s/>' % (f(x0), f(y - 12), f(y + 190 * s), f(x1), f(y - 12),
                                                        f(y + 190 * s), line_attrs("#a86a3a", 6)))
    sag = 18 * s

    def line_y(x):
        t = (x - x0) / (x1 - x0)
        return y + 4 * sag * t * (1 - t)

    svg.add('<path d="M %s %s Q %s %s %s %s" %s/>' % (f(x0), f(y), f((x0 + x1) / 2), f(y + 2 * sag), f(x1), f(y),
                                                    line_attrs(INK, 2.5)))
    span = x1 - x0
    items = ((0.17, shirt, C["blue"]), (0.4, dress, "#ffffff"), (0.62, trousers, C["red"]), (0.83, shirt, "#333340"))
    for t, fn, col in items:
        x = x0 + t * span
        yy = line_y(x)
        svg.add(fn(x, yy + 10 * s, s, col))
        svg.add(peg(x - 14 * s, yy + 2), peg(x + 14 * s, yy + 2))


def draw(svg):
    svg.add(sky(svg))
    svg.add(rainbow(560, 330, 250, 70))
    svg.add(sun(80, 70, 34))
    svg.add(cloud(250, 60, 0.7), cloud(700, 60, 0.6))
    svg.add(hill(150, 230, 560, 330, C["hill_far"]), hill(650, 240, 560, 330, C["hill_far"]))
    svg.add('<path d="M -5 320 Q 390 300 790 318 L 790 480 L -5 480 Z" %s/>' % paint(C["grass"]))
    svg.add(tree(70, 330, 0.95), bush(300, 330, 0.9))
    washing_line(svg, 420, 760, 170, 1.0)
    # The child in green from cap to shoes, holding a green leaf like a little flag.
    svg.add('<path d="M 308 300 L 308 196" %s/>' % line_attrs(INK, 7))
    svg.add('<path d="M 308 300 L 308 196" %s/>' % line_attrs("#a86a3a", 3))
    svg.add('<path d="M 308 200 Q 340 188 358 208 Q 336 230 308 220 Z" %s/>' % paint("#6cc24a"))
    svg.add(child(220, 450, 1.4, shirt=GREEN, legs="#2e7d3a", hair=C["hair_blond"], hat=GREEN, hat_style="hunter",
                  arms=(-25, 110)))
    svg.add('<circle cx="308" cy="288" r="9.8" %s/>' % paint(C["skin"]))
    for x, col in ((30, C["red"]), (120, C["yellow"]), (380, C["blue"]), (470, C["pink"]), (560, C["purple"]),
                   (650, C["orange"]), (750, C["red"])):
        svg.add(flower(x, 468, 0.62, col))
    for x in (330, 520, 700):
        svg.add(grass_tuft(x, 466))


def draw_preview(svg):
    svg.add(sky(svg))
    svg.add(rainbow(170, 140, 110, 36))
    svg.add('<path d="M -5 150 Q 125 140 255 150 L 255 255 L -5 255 Z" %s/>' % paint(C["grass"]))
    washing_line(svg, 130, 245, 60, 0.5)
    svg.add(child(70, 246, 1.0, shirt=GREEN, legs="#2e7d3a", hair=C["hair_blond"], hat=GREEN, hat_style="hunter",
                  arms=(-25, 40)))
    svg.add(flower(160, 250, 0.5, C["red"]), flower(220, 250, 0.5, C["yellow"]))


PICTURES = {
    "10BILD": (780, 470, draw),
    "110BILD": (250, 250, draw_preview),
}
