"""Der Kuckuck und der Esel: in the merry month of May a cuckoo on a blossoming branch and a donkey on the meadow
sing against each other, notes flying from both."""

import random

from style import (C, INK, cloud, cuckoo, donkey, f, flower, grass_tuft, group, hill, line_attrs, note, paint, sky,
                   sun)


def blossom_tree(x, y, s=1):
    """A big tree in spring blossom with a long branch reaching right (the cuckoo's perch at about x + 150 s,
    y - 200 s)."""
    k = 3.5 / s
    out = ['<path d="M -20 0 L -14 -170 L 14 -170 L 22 0 Z" %s/>' % paint(C["trunk"], k),
           '<path d="M 8 -150 Q 80 -176 190 -192 L 192 -182 Q 90 -160 12 -132 Z" %s/>' % paint(C["trunk"], k),
           '<path d="M -90 -190 Q -130 -220 -100 -260 Q -100 -310 -40 -306 Q -10 -340 40 -310 Q 96 -316 90 -262 '
           'Q 120 -226 80 -196 Q 40 -168 0 -184 Q -50 -164 -90 -190 Z" %s/>' % paint(C["leaf"], k),
           '<path d="M 150 -190 Q 160 -214 186 -204 Q 210 -196 196 -180 Q 176 -170 150 -190 Z" %s/>' % paint(
               C["leaf_light"], k)]
    rnd = random.Random(5)
    for _ in range(26):
        bx, by = rnd.uniform(-95, 90), rnd.uniform(-300, -195)
        out.append('<circle cx="%s" cy="%s" r="6" %s/>' % (f(bx), f(by), paint("#ffd0e0", 1.8 / s * 1.5)))
        out.append('<circle cx="%s" cy="%s" r="2" fill="#ff8fb8"/>' % (f(bx), f(by)))
    return group("".join(out), x, y, s)


def draw(svg):
    svg.add(sky(svg))
    svg.add(sun(580, 72, 34))
    svg.add(cloud(720, 140, 0.6), cloud(250, 50, 0.5))
    svg.add(hill(250, 230, 700, 340, C["hill_far"]), hill(700, 250, 420, 340, C["hill_far"]))
    svg.add('<path d="M -5 330 Q 390 300 790 326 L 790 480 L -5 480 Z" %s/>' % paint(C["grass"]))
    svg.add(blossom_tree(110, 400, 1.18))
    svg.add(cuckoo(300, 172, 1.1, singing=True))
    svg.add(donkey(575, 430, 1.45, flip=True, singing=True))
    # The song contest: the cuckoo's light notes, the donkey's big ones.
    for x, y, s, col in ((400, 118, 0.7, C["blue"]), (445, 150, 0.6, C["purple"]), (390, 175, 0.55, C["blue"])):
        svg.add(note(x, y, s, color=col))
    for x, y, s, col in ((380, 262, 1.1, C["red"]), (320, 310, 0.9, C["orange"]), (290, 245, 0.8, C["red"])):
        svg.add(note(x, y, s, color=col))
    for x, col in ((40, C["yellow"]), (200, C["pink"]), (260, C["red"]), (700, C["purple"]), (760, C["yellow"]),
                   (330, C["yellow"])):
        svg.add(flower(x, 468, 0.65, col))
    for x in (150, 400, 480, 640):
        svg.add(grass_tuft(x, 466))


def draw_preview(svg):
    svg.add(sky(svg))
    svg.add('<path d="M -5 170 Q 125 150 255 170 L 255 255 L -5 255 Z" %s/>' % paint(C["grass"]))
    svg.add('<path d="M -10 62 Q 60 58 120 70 L 120 78 Q 60 70 -10 74 Z" %s/>' % paint(C["trunk"]))
    svg.add(cuckoo(66, 66, 0.75, singing=True))
    svg.add(donkey(165, 248, 0.95, flip=True, singing=True))
    svg.add(note(40, 130, 0.7, color=C["red"]), note(150, 40, 0.6, color=C["blue"]), note(205, 60, 0.7,
                                                                                          color=C["orange"]))
    svg.add(flower(20, 250, 0.5, C["pink"]), flower(238, 250, 0.5, C["yellow"]))


PICTURES = {
    "5BILD": (780, 470, draw),
    "105BILD": (250, 250, draw_preview),
}
