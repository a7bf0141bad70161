"""Backe backe Kuchen: a child in a baker's hat baking a cake in a cosy kitchen: bowl, eggs, milk, flour, butter,
jars on the shelf and a warm oven."""

from style import C, INK, child, f, group, heart, line_attrs, paint, twinkle

WALL = "#ffe7bd"
TILE = "#bfe3f5"
WOOD = "#c98a4b"


def kitchen(svg, w, h, floor_y, window=True):
    svg.add('<rect width="%d" height="%d" fill="%s"/>' % (w, h, WALL))
    # Polka-dot wallpaper, a tiled band behind the table and a wooden floor.
    for y in range(20, floor_y - 90, 40):
        for x in range(20 + (y // 40 % 2) * 20, w, 40):
            svg.add('<circle cx="%d" cy="%d" r="3.5" fill="#ffd08a"/>' % (x, y))
    svg.add('<rect x="-4" y="%d" width="%d" height="%d" %s/>' % (floor_y - 90, w + 8, 90, paint(TILE)))
    for x in range(0, w, 30):
        svg.add('<path d="M %d %d V %d" %s/>' % (x, floor_y - 90, floor_y, line_attrs("#ffffff", 2)))
    svg.add('<path d="M 0 %d H %d" %s/>' % (floor_y - 60, w, line_attrs("#ffffff", 2)))
    svg.add('<path d="M 0 %d H %d" %s/>' % (floor_y - 30, w, line_attrs("#ffffff", 2)))
    svg.add('<rect x="-4" y="%d" width="%d" height="%d" %s/>' % (floor_y, w + 8, h - floor_y + 4, paint("#d9a066")))
    for x in range(-20, w, 70):
        svg.add('<path d="M %d %d L %d %d" %s/>' % (x, floor_y, x - 30, h, line_attrs("#b07840", 2.5)))


def oven(x, y, s=1):
    """A round-topped tiled oven with a glowing fire behind its door, standing on (x, y)."""
    k = 3.5 / s
    out = ['<path d="M -60 0 V -110 Q -60 -160 0 -160 Q 60 -160 60 -110 V 0 Z" %s/>' % paint("#e07050", k),
           '<path d="M -60 -110 H 60 M -60 -60 H 60 M -20 -160 V -110 M 20 -160 V -110" %s/>' % line_attrs(
               "#c0553a", 2.5),
           '<path d="M -32 -20 V -62 Q -32 -84 0 -84 Q 32 -84 32 -62 V -20 Z" %s/>' % paint("#4a2a16", k),
           '<path d="M -20 -24 Q -24 -44 -10 -56 Q -8 -44 0 -40 Q 2 -64 14 -70 Q 12 -50 22 -42 Q 26 -30 20 -24 Z" %s/>'
           % paint("#ff9a1f", k * 0.7),
           '<path d="M -8 -26 Q -10 -38 0 -44 Q 4 -34 10 -28 Z" fill="#ffe14a"/>',
           '<rect x="-70" y="-8" width="140" height="10" rx="3" %s/>' % paint("#8a4b22", k)]
    return group("".join(out), x, y, s)


def cake(x, y, s=1):
    """A round cake with icing and cherries on a plate, standing on (x, y); 100 px wide at s = 1."""
    k = 3.5 / s
    out = ['<ellipse cx="0" cy="-2" rx="58" ry="9" %s/>' % paint("#ffffff", k),
           '<path d="M -46 -6 V -46 H 46 V -6 Q 0 4 -46 -6 Z" %s/>' % paint("#e8b070", k),
           '<path d="M -46 -30 Q 0 -22 46 -30" %s/>' % line_attrs("#ff8fb8", 6),
           '<ellipse cx="0" cy="-46" rx="46" ry="12" %s/>' % paint("#ffd0e0", k),
           '<path d="M -46 -44 q 6 12 12 2 q 6 10 12 0 q 6 12 12 0 q 6 10 12 0 q 6 12 12 0 q 6 10 12 0 q 6 10 10 0" '
           '%s/>' % paint("#ffd0e0", k * 0.8)]
    for cx in (-24, 0, 24):
        out.append('<circle cx="%d" cy="-54" r="6" %s/>' % (cx, paint(C["red"], k * 0.8)))
        out.append('<path d="M %d -60 q 2 -8 8 -10" %s/>' % (cx, line_attrs("#3a7a2a", 2)))
    return group("".join(out), x, y, s)


def bowl(x, y, s=1):
    k = 3.5 / s
    out = ['<path d="M 10 -34 L 34 -70" %s/>' % line_attrs(INK, 8 + 2 * k),
           '<path d="M 10 -34 L 34 -70" %s/>' % line_attrs(WOOD, 8),
           '<ellipse cx="0" cy="-34" rx="40" ry="9" %s/>' % paint("#fff3d0", k),
           '<path d="M -40 -34 Q -38 0 0 0 Q 38 0 40 -34 Q 0 -22 -40 -34 Z" %s/>' % paint(C["blue"], k),
           '<path d="M -26 -18 q 8 4 16 0 M 8 -14 q 8 4 16 0" %s/>' % line_attrs("#ffffff", 3)]
    return group("".join(out), x, y, s)


def egg(x, y, s=1):
    return '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" %s/>' % (f(x), f(y - 11 * s), f(9 * s), f(11 * s),
                                                              paint("#fff8ea", 3))


def milk(x, y, s=1):
    k = 3.5 / s
    return group('<path d="M -16 0 L -18 -46 L -12 -54 L 12 -54 L 18 -46 L 16 0 Z" %s/>' % paint("#ffffff", k) +
                 '<rect x="-17" y="-34" width="34" height="16" fill="%s"/>' % C["blue"] +
                 '<path d="M 18 -44 Q 30 -40 26 -26 Q 22 -18 16 -20" %s/>' % line_attrs(INK, k), x, y, s)


def flour(x, y, s=1):
    k = 3.5 / s
    return group('<path d="M -22 0 Q -28 -30 -18 -52 L 18 -52 Q 28 -30 22 0 Z" %s/>' % paint("#f4ead8", k) +
                 '<path d="M -18 -52 Q 0 -62 18 -52" %s/>' % line_attrs(INK, k) +
                 '<ellipse cx="0" cy="-26" rx="10" ry="12" %s/>' % paint(C["yellow"], k * 0.6), x, y, s)


def butter(x, y, s=1):
    k = 3.5 / s
    return group('<path d="M -18 0 V -14 L -10 -22 H 22 V -8 L 14 0 Z M -18 -14 H 14 V 0 M 14 -14 L 22 -22" %s/>' %
                 paint("#ffe680", k), x, y, s)


def apron(x, y, s=1):
    """A pink apron over the child drawn by child(x, y, s)."""
    return group('<path d="M -21 -90 Q 0 -74 21 -90 L 22 -48 Q 0 -42 -22 -48 Z" %s/>' % paint("#ff8fb8", 3.5 / s),
                 x, y, s)


def table(svg, x0, x1, top, floor):
    svg.add('<rect x="%d" y="%d" width="14" height="%d" %s/>' % (x0 + 18, top, floor - top, paint("#a86a3a")))
    svg.add('<rect x="%d" y="%d" width="14" height="%d" %s/>' % (x1 - 32, top, floor - top, paint("#a86a3a")))
    svg.add('<rect x="%d" y="%d" width="%d" height="22" rx="4" %s/>' % (x0, top - 6, x1 - x0, paint(WOOD)))
    svg.add('<path d="M %d %d q 40 14 80 0 q 40 14 80 0 q 40 14 80 0" %s/>' % (x0 + 20, top + 16,
                                                                           line_attrs("#ffffff", 3)))


def draw(svg):
    w, h = svg.w, svg.h
    kitchen(svg, w, h, 400)
    # A window with the sunny garden outside.
    svg.add('<rect x="40" y="40" width="150" height="120" rx="8" %s/>' % paint(
        svg.linear([(0, C["sky_top"]), (1, C["sky_bottom"])])))
    svg.add('<path d="M 40 130 Q 100 110 190 128 V 160 H 40 Z" fill="%s"/>' % C["grass"])
    svg.add('<circle cx="150" cy="75" r="16" %s/>' % paint(C["sun"], 2.5))
    svg.add('<rect x="40" y="40" width="150" height="120" rx="8" fill="none" stroke="%s" stroke-width="8"/>' % WOOD)
    svg.add('<path d="M 115 40 V 160 M 40 100 H 190" %s/>' % line_attrs(WOOD, 6))
    svg.add('<rect x="36" y="36" width="158" height="128" rx="10" fill="none" stroke="%s" stroke-width="3"/>' % INK)
    svg.add('<path d="M 28 30 Q 60 90 44 170 L 28 170 Z M 202 30 Q 170 90 186 170 L 202 170 Z" %s/>' %
            paint("#ff8fb8", 3))
    svg.add('<path d="M 20 30 H 210" %s/>' % line_attrs(INK, 6))
    # A shelf with jars.
    svg.add('<rect x="250" y="88" width="220" height="12" rx="3" %s/>' % paint(WOOD))
    for x, col in ((270, "#ff9a1f"), (310, "#e8362c"), (350, "#6cc24a")):
        svg.add('<rect x="%d" y="56" width="28" height="32" rx="6" %s/>' % (x, paint(col)))
        svg.add('<rect x="%d" y="50" width="32" height="9" rx="3" %s/>' % (x - 2, paint("#ffffff")))
    svg.add(milk(405, 88, 0.62), butter(440, 88, 0.7))
    svg.add(oven(420, 402, 0.85))
    # The little baker at the table, stirring the dough.
    svg.add(child(150, 440, 1.22, shirt="#ffffff", legs="#3d7be0", hair=C["hair_blond"], hat="#ffffff",
                  hat_style="chef", arms=(-60, 40)))
    svg.add(apron(150, 440, 1.22))
    table(svg, 190, 400, 350, 440)
    svg.add(cake(300, 344, 0.95), bowl(225, 344, 0.7), egg(360, 344), egg(378, 344, 0.9), egg(370, 330, 0.85))
    svg.add(flour(62, 440, 0.9))
    # Sweet smell rising from the cake.
    for x in (282, 300, 318):
        svg.add('<path d="M %d 280 q -8 -12 0 -24 q 8 -12 0 -24" %s opacity="0.7"/>' % (x, line_attrs("#ffffff", 4)))
    svg.add(heart(300, 205, 0.8, C["pink"]))


def draw_preview(svg):
    kitchen(svg, svg.w, svg.h, 200)
    svg.add(child(62, 250, 0.9, shirt="#ffffff", legs="#3d7be0", hair=C["hair_blond"], hat="#ffffff",
                  hat_style="chef", arms=(-60, 40)))
    svg.add(apron(62, 250, 0.9))
    table(svg, 95, 250, 170, 250)
    svg.add(cake(190, 165, 0.8), bowl(122, 165, 0.55))
    svg.add(heart(190, 85, 0.7, C["pink"]))


PICTURES = {
    "3BILD": (500, 470, draw),
    "103BILD": (250, 250, draw_preview),
}
