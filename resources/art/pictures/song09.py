"""Fuchs, du hast die Gans gestohlen: a fox trotting off with a cross goose riding on its back, past the farm's
fence; far away on a hill the hunter comes walking."""

from style import (C, INK, bush, child, cloud, f, fence, flower, fox, goose, grass_tuft, group, hill, line_attrs,
                   paint, sky, sun, tree)


def barn(x, y, s=1):
    k = 3.5 / s
    out = ['<rect x="-60" y="-80" width="120" height="80" %s/>' % paint("#d9472b", k),
           '<path d="M -72 -76 L 0 -130 L 72 -76 Z" %s/>' % paint("#8a4b22", k),
           '<rect x="-24" y="-56" width="48" height="56" %s/>' % paint("#ffffff", k),
           '<path d="M -24 -56 L 24 0 M 24 -56 L -24 0" %s/>' % line_attrs(INK, k),
           '<circle cx="0" cy="-96" r="10" %s/>' % paint("#ffe97a", k)]
    return group("".join(out), x, y, s)


def hunter(x, y, s):
    """The hunter, far off: green coat, feathered hat, his gun slung on his back, barrel up over his shoulder."""
    k = 3.5 / s
    gun = group('<path d="M -30 -58 L 44 -196" %s/>' % line_attrs(INK, 7 + 2 * k) +
                '<path d="M -30 -58 L 44 -196" %s/>' % line_attrs("#7a4a22", 7), x, y, s)
    return gun + child(x, y, s, shirt="#3f8f3a", legs="#6b4a2a", hat="#3f8f3a", hat_style="hunter",
                       arms=(-20, 25), legs_apart=6)


def fox_with_goose(x, y, s):
    return fox(x, y, s) + goose(x - 8 * s, y - 48 * s, 0.62 * s, cross=True, sitting=True)


def draw(svg):
    svg.add(sky(svg))
    svg.add(sun(90, 75, 34))
    svg.add(cloud(300, 70, 0.8), cloud(560, 50, 0.55))
    svg.add(hill(620, 170, 460, 330, C["hill_far"]), hill(180, 220, 560, 330, C["hill_far"]))
    svg.add(hunter(640, 190, 0.42))
    svg.add(tree(720, 300, 0.8), bush(520, 300, 0.8))
    svg.add(barn(150, 300, 1.0))
    svg.add('<path d="M -5 300 Q 390 285 790 300 L 790 480 L -5 480 Z" %s/>' % paint(C["grass"]))
    svg.add(fence(-10, 790, 345, 56))
    # A path through the meadow; the fox trots along it with the goose.
    svg.add('<path d="M -10 470 Q 300 390 790 420 L 790 480 L -10 480 Z" %s/>' % paint("#e8cf94"))
    svg.add(fox_with_goose(420, 440, 1.7))
    for x in (120, 250, 520, 740):
        svg.add('<path d="M %d 432 q 8 -4 16 0" %s/>' % (x, line_attrs("#c9a86a", 3)))
    for x, col in ((30, C["red"]), (80, C["yellow"]), (680, C["pink"]), (760, C["red"])):
        svg.add(flower(x, 400, 0.55, col))
    for x in (200, 600):
        svg.add(grass_tuft(x, 396))


def draw_preview(svg):
    svg.add(sky(svg))
    svg.add(hill(200, 70, 160, 150, C["hill_far"]))
    svg.add(hunter(205, 92, 0.28))
    svg.add('<path d="M -5 140 Q 125 130 255 140 L 255 255 L -5 255 Z" %s/>' % paint(C["grass"]))
    svg.add(fence(-10, 260, 170, 40))
    svg.add(fox_with_goose(130, 235, 1.3))


PICTURES = {
    "9BILD": (780, 470, draw),
    "109BILD": (250, 250, draw_preview),
}
