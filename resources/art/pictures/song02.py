"""Auf unsrer Wiese gehet was: a stork in black and white with red stockings wading through a marshy meadow, frogs
hopping around it; its nest on a roof behind."""

from style import (C, INK, bush, cloud, f, flower, frog, grass_tuft, group, hill, house, lake, line_attrs, paint,
                   reeds, sky, stork, sun, tree)


def nest(x, y, s=1):
    k = 3.5 / s
    return group('<path d="M -34 0 Q -38 -20 -30 -22 L 30 -22 Q 38 -20 34 0 Z" %s/>' % paint("#a8743f", k) +
                 '<path d="M -30 -14 l 20 8 M -8 -18 l 22 10 M 12 -16 l 18 8" %s/>' % line_attrs("#6b3d1e", 2.5),
                 x, y, s)


def draw(svg):
    svg.add(sky(svg))
    svg.add(sun(690, 70, 36))
    svg.add(cloud(120, 70, 0.8), cloud(430, 55, 0.65))
    svg.add(hill(200, 200, 620, 320, C["hill_far"]), hill(680, 220, 500, 320, C["hill_far"]))
    # A little house far away with the stork's nest on its roof, a baby stork peeping out.
    svg.add(house(110, 262, 0.75))
    svg.add(stork(118, 181, 0.28))
    svg.add(nest(110, 178, 0.75))
    svg.add(tree(610, 268, 0.7), bush(520, 272, 0.8))
    svg.add('<path d="M -5 270 Q 200 250 400 268 Q 600 284 790 262 L 790 480 L -5 480 Z" %s/>' % paint(C["meadow"]))
    # The marsh: a pool with reeds in the middle of the meadow.
    svg.add(lake(430, 392, 260, 56, svg))
    svg.add(reeds(180, 398, 0.9), reeds(690, 392, 1.0), reeds(620, 452, 0.6))
    svg.add('<ellipse cx="560" cy="396" rx="34" ry="9" %s/>' % paint("#6cc24a"))
    # The stork wades in the water; frogs hop off laughing.
    svg.add(stork(420, 418, 1.45, one_leg=False))
    svg.add('<ellipse cx="437" cy="416" rx="36" ry="7" %s/>' % line_attrs("#e6f7ff", 3))
    svg.add(frog(640, 350, 0.75, jump=True), frog(250, 440, 0.9), frog(560, 395, 0.6), frog(80, 400, 0.7, jump=True))
    svg.add('<path d="M 610 360 q -20 -30 -50 -20" %s stroke-dasharray="2 8"/>' % line_attrs(INK, 3))
    for x, col in ((30, C["yellow"]), (130, C["red"]), (330, C["pink"]), (760, C["yellow"]), (700, C["red"])):
        svg.add(flower(x, 470, 0.55, col))
    for x in (290, 480, 600):
        svg.add(grass_tuft(x, 468))


def draw_preview(svg):
    svg.add(sky(svg))
    svg.add(sun(42, 42, 24))
    svg.add('<path d="M -5 150 Q 120 138 260 152 L 260 260 L -5 260 Z" %s/>' % paint(C["meadow"]))
    svg.add(lake(125, 205, 115, 34, svg))
    svg.add(stork(105, 222, 0.95))
    svg.add('<ellipse cx="116" cy="221" rx="24" ry="5" %s/>' % line_attrs("#e6f7ff", 3))
    svg.add(frog(205, 170, 0.6, jump=True), frog(40, 244, 0.65))
    svg.add(reeds(232, 240, 0.55), reeds(20, 190, 0.5))


PICTURES = {
    "2BILD": (780, 470, draw),
    "102BILD": (250, 250, draw_preview),
}
