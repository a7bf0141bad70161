"""Brüderchen komm tanz mit mir: a girl and her little brother dancing hand in hand on a flowery meadow."""

from style import (C, INK, bunting, child, cloud, f, flower, grass_tuft, heart, hill, line_attrs, note, paint, sky,
                   sun, tree)


def swirl(cx, cy, rx, ry):
    """Dancing motion lines around the children's feet."""
    return ('<path d="M %s %s A %s %s 0 0 0 %s %s" %s stroke-dasharray="10 10"/>' % (
        f(cx - rx), f(cy), f(rx), f(ry), f(cx + rx), f(cy), line_attrs("#ffffff", 4)))


def dancers(x, y, s):
    """The two children, facing each other's way, hands joined between them; (x, y) the middle of their feet."""
    return (child(x - 56 * s, y, s, shirt=C["pink"], hair=C["hair_red"], dress=True, pigtails=True,
                  arms=(-140, 78), legs_apart=6, rot=-5) +
            child(x + 56 * s, y, 0.9 * s, shirt=C["blue"], legs="#ffcf3a", hair=C["hair_brown"],
                  arms=(-78, 140), legs_apart=8, rot=6, mouth_open=True))


def draw(svg):
    svg.add(sky(svg))
    svg.add(sun(700, 75, 38))
    svg.add(cloud(120, 80, 0.8), cloud(420, 60, 0.6))
    svg.add(hill(180, 230, 620, 340, C["hill_far"]), hill(640, 240, 560, 340, C["hill_far"]))
    svg.add(tree(95, 330, 1.0, apples=True), tree(690, 320, 0.95))
    svg.add('<path d="M -5 320 Q 390 290 790 320 L 790 480 L -5 480 Z" %s/>' % paint(C["grass"]))
    svg.add(bunting(120, 190, 660, 200, sag=26, n=13))
    svg.add(swirl(390, 440, 170, 24))
    svg.add(dancers(390, 440, 1.35))
    for x, y, col in ((250, 120, C["red"]), (540, 110, C["blue"]), (175, 300, C["purple"]), (600, 290, C["orange"])):
        svg.add(note(x, y, 1.0, color=col))
    svg.add(heart(390, 150, 1.1, C["pink"]))
    for x, col in ((40, C["yellow"]), (170, C["red"]), (230, C["purple"]), (590, C["pink"]), (660, C["yellow"]),
                   (750, C["red"])):
        svg.add(flower(x, 468, 0.65, col))
    for x in (120, 300, 480, 710):
        svg.add(grass_tuft(x, 466))


def draw_preview(svg):
    svg.add(sky(svg))
    svg.add(sun(215, 38, 22))
    svg.add('<path d="M -5 165 Q 125 150 255 165 L 255 255 L -5 255 Z" %s/>' % paint(C["grass"]))
    svg.add(swirl(125, 236, 100, 14))
    svg.add(dancers(125, 240, 0.82))
    svg.add(heart(125, 30, 0.9, C["pink"]), note(40, 50, 0.8, color=C["red"]))
    svg.add(flower(18, 250, 0.5, C["red"]), flower(232, 250, 0.5, C["yellow"]))


PICTURES = {
    "4BILD": (780, 470, draw),
    "104BILD": (250, 250, draw_preview),
}
