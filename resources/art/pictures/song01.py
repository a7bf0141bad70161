"""Alle meine Entchen: ducks swimming on a lake, one with its head in the water and its tail up."""

from style import (C, INK, cloud, duck, f, flower, grass_tuft, group, hill, lake, line_attrs, paint, reeds, sky, sun,
                   tree)


def diving_duck(svg, x, y, s):
    """Head in the water, tail in the air: the duck's round back half above the waterline at (x, y), feet up."""
    k = 3.5 / s
    body = ('<path d="M -4 -62 l -10 -14 l 16 4 Z M 14 -58 l 8 -16 l 8 14 Z" %s/>' % paint(C["orange"], k) +
            '<path d="M -34 0 Q -40 -44 -14 -62 L -30 -84 Q 2 -78 12 -62 Q 38 -44 34 0 Z" %s/>' % paint(C["yellow"], k) +
            '<path d="M -12 -30 Q 4 -40 16 -22" %s/>' % line_attrs(INK, k))
    svg.add(group(body, x, y, s))
    svg.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" %s/>' % (f(x), f(y + 2 * s), f(46 * s), f(9 * s),
                                                               line_attrs("#e6f7ff", 3)))
    for dx in (-50, 48):
        svg.add('<circle cx="%s" cy="%s" r="%s" fill="#e6f7ff"/>' % (f(x + dx * s), f(y - 10 * s), f(4 * s)))


def draw(svg):
    svg.add(sky(svg))
    svg.add(sun(95, 80, 38))
    svg.add(cloud(310, 70, 0.9), cloud(600, 95, 0.7))
    svg.add(hill(160, 215, 560, 330, C["hill_far"]), hill(640, 195, 620, 330, C["hill_far"]))
    svg.add('<rect x="-5" y="290" width="790" height="190" %s/>' % paint(C["grass"]))
    svg.add(tree(700, 300, 0.9, apples=True), tree(60, 292, 0.7))
    svg.add(lake(390, 380, 340, 82, svg))
    svg.add(reeds(70, 380, 1.0), reeds(720, 370, 0.9), reeds(610, 445, 0.7))
    # The mother duck leads her ducklings across the lake.
    svg.add(duck(470, 370, 1.05))
    for x, y, s in ((395, 390, 0.6), (335, 378, 0.55), (275, 396, 0.52)):
        svg.add(duck(x, y, s))
    diving_duck(svg, 175, 385, 0.9)
    for x, col in ((30, C["red"]), (115, C["pink"]), (560, C["yellow"]), (760, C["purple"])):
        svg.add(flower(x, 468, 0.6, col))
    for x in (150, 230, 660):
        svg.add(grass_tuft(x, 466))


def draw_preview(svg):
    svg.add(sky(svg))
    svg.add(sun(205, 45, 26))
    svg.add(cloud(70, 50, 0.55))
    svg.add(hill(40, 105, 220, 140, C["hill_far"]), hill(220, 100, 200, 140, C["hill_far"]))
    svg.add('<rect x="-5" y="130" width="260" height="130" %s/>' % paint(C["grass"]))
    svg.add(lake(125, 190, 120, 52, svg))
    svg.add(duck(165, 185, 0.95), duck(102, 202, 0.52))
    diving_duck(svg, 42, 182, 0.5)
    svg.add(reeds(232, 236, 0.6), flower(18, 248, 0.45, C["red"]))


PICTURES = {
    "1BILD": (780, 470, draw),
    "101BILD": (250, 250, draw_preview),
}
