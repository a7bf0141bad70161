"""Es tanzt ein Bi-ba Butzemann: a little goblin in a pointed red cap dancing round a cosy room, shaking himself and
throwing his sack of straw behind him."""

from style import C, INK, f, group, line_attrs, paint, star, straw_sack, twinkle, moon, child, note

WALL = "#cfe8c8"
FLOOR = "#d9a066"


def room(svg, w, h, floor_y):
    svg.add('<rect width="%d" height="%d" fill="%s"/>' % (w, h, WALL))
    for x in range(30, w, 60):
        svg.add('<path d="M %d 0 V %d" %s/>' % (x, floor_y, line_attrs("#bcdcb2", 14)))
    svg.add('<rect x="-4" y="%d" width="%d" height="16" %s/>' % (floor_y - 16, w + 8, paint("#a86a3a")))
    svg.add('<rect x="-4" y="%d" width="%d" height="%d" %s/>' % (floor_y, w + 8, h - floor_y + 4, paint(FLOOR)))
    for y in range(floor_y + 22, h, 24):
        svg.add('<path d="M 0 %d H %d" %s/>' % (y, w, line_attrs("#b07840", 2.5)))


def window(svg, x, y, w, h):
    """A night window with the moon and stars: the goblin dances in the evening."""
    svg.add('<rect x="%s" y="%s" width="%s" height="%s" rx="6" %s/>' % (
        f(x), f(y), f(w), f(h), paint(svg.linear([(0, C["night_top"]), (1, C["night_bottom"])]))))
    svg.add(moon(x + w * 0.68, y + h * 0.32, h * 0.2))
    for dx, dy in ((0.2, 0.2), (0.35, 0.6), (0.15, 0.75), (0.5, 0.15), (0.8, 0.7)):
        svg.add(twinkle(x + dx * w, y + dy * h, 4))
    svg.add('<rect x="%s" y="%s" width="%s" height="%s" rx="6" fill="none" stroke="#a86a3a" stroke-width="8"/>' % (
        f(x), f(y), f(w), f(h)))
    svg.add('<path d="M %s %s V %s M %s %s H %s" %s/>' % (f(x + w / 2), f(y), f(y + h), f(x), f(y + h / 2), f(x + w),
                                                        line_attrs("#a86a3a", 6)))
    svg.add('<rect x="%s" y="%s" width="%s" height="%s" rx="8" fill="none" stroke="%s" stroke-width="3"/>' % (
        f(x - 4), f(y - 4), f(w + 8), f(h + 8), INK))
    svg.add('<rect x="%s" y="%s" width="%s" height="12" rx="3" %s/>' % (f(x - 14), f(y + h + 2), f(w + 28),
                                                                        paint("#a86a3a")))


def goblin(x, y, s):
    """The Butzemann: a small fellow in a brown patched jacket and a tall red cap, dancing on one foot."""
    out = child(x, y, s, shirt="#a0703e", legs="#3f8f3a", hair="#e0662a", hat=C["red"], arms=(-140, 120),
                legs_apart=10, rot=-8, mouth_open=True, elf_ears=True)
    k = 3.5 / s
    patch = group('<rect x="-14" y="-90" width="12" height="12" %s/>' % paint("#ffd62e", k * 0.7) +
                  '<rect x="6" y="-76" width="10" height="10" %s/>' % paint(C["blue"], k * 0.7), x, y, s, rot=-8)
    return out + patch


def motion(x, y, s):
    """Wiggle lines: he shakes himself."""
    return "".join('<path d="M %s %s q %s %s 0 %s q %s %s 0 %s" %s/>' % (
        f(x + dx * s), f(y), f(-8 * s), f(10 * s), f(20 * s), f(8 * s), f(10 * s), f(20 * s), line_attrs(INK, 3))
        for dx in (-95, -108, 95, 108))


def draw(svg):
    w, h = svg.w, svg.h
    room(svg, w, h, 360)
    window(svg, 80, 60, 170, 150)
    # A picture frame with a flower and a shelf with a candle.
    svg.add('<rect x="560" y="70" width="110" height="90" rx="6" %s/>' % paint("#fff3d0"))
    svg.add('<rect x="560" y="70" width="110" height="90" rx="6" fill="none" stroke="#c98a4b" stroke-width="8"/>')
    svg.add('<circle cx="615" cy="112" r="16" %s/>' % paint(C["pink"], 2.5))
    svg.add('<circle cx="615" cy="112" r="6" %s/>' % paint(C["yellow"], 2))
    # A small table with a candle.
    svg.add('<rect x="610" y="270" width="120" height="14" rx="4" %s/>' % paint("#c98a4b"))
    svg.add('<path d="M 626 284 V 360 M 714 284 V 360" %s/>' % line_attrs(INK, 12))
    svg.add('<path d="M 626 284 V 360 M 714 284 V 360" %s/>' % line_attrs("#a86a3a", 7))
    svg.add('<rect x="660" y="226" width="16" height="44" rx="3" %s/>' % paint("#fff8ea"))
    svg.add('<ellipse cx="668" cy="214" rx="7" ry="12" %s/>' % paint("#ffb020", 2.5))
    svg.add('<ellipse cx="668" cy="218" rx="3" ry="6" fill="#fff3a0"/>')
    svg.add('<circle cx="668" cy="214" r="40" fill="#ffe97a" opacity="0.25"/>')
    # A rug, the dancing goblin and his sack flying behind him with straw.
    svg.add('<ellipse cx="390" cy="420" rx="210" ry="38" %s/>' % paint("#e8705a"))
    svg.add('<ellipse cx="390" cy="420" rx="170" ry="26" fill="none" stroke="#ffd62e" stroke-width="5" '
            'stroke-dasharray="14 10"/>')
    svg.add(motion(400, 250, 1.2))
    svg.add(goblin(400, 430, 1.45))
    svg.add(straw_sack(185, 330, 1.2, rot=-35))
    for x, y, r in ((240, 290, -30), (260, 360, 20), (120, 300, 60), (150, 250, -60), (280, 320, 10)):
        svg.add('<path d="M %d %d l %s %s" %s/>' % (x, y, f(18), f(r / 3), line_attrs("#e8c24a", 4)))
    svg.add(note(560, 230, 0.9, color=C["blue"]), note(500, 130, 0.7, color=C["red"]))


def draw_preview(svg):
    room(svg, svg.w, svg.h, 190)
    svg.add(window(svg, 150, 20, 80, 70) or "")
    svg.add('<ellipse cx="125" cy="228" rx="110" ry="18" %s/>' % paint("#e8705a"))
    svg.add(goblin(135, 236, 0.9))
    svg.add(straw_sack(45, 120, 0.85, rot=-35))
    for x, y in ((80, 90), (90, 140), (30, 70)):
        svg.add('<path d="M %d %d l 14 4" %s/>' % (x, y, line_attrs("#e8c24a", 4)))


PICTURES = {
    "8BILD": (780, 470, draw),
    "108BILD": (250, 250, draw_preview),
}
