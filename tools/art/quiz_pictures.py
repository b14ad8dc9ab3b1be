#!/usr/bin/env python3
"""Writes the pictures of the two colour quizzes and the sight test (run again after a change).

Run: python3 tools/art/quiz_pictures.py [assets/pictures]
- colortest/: dotted plates hiding a shape (two colourways per shape), the answer buttons and
  the wrong-answer mark;
- colornumbers/: dotted plates hiding a number 1 to 5, the answer buttons (the number and as
  many dots, for children who count), the pad under each answer place;
- acuity/: the eye chart from sharp to very blurred, four pairs of glasses, the face.
The dots are placed by a fixed pseudo-random sequence, so the files come out the same each run.
"""
import math
import os
import random
import sys

OUT = os.path.normpath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "assets", "pictures"))
OUTLINE = "#3B2F4A"


def mix(hex_colour, other, t):
    a = [int(hex_colour[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(other[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(x + (y - x) * t):02X}" for x, y in zip(a, b))


def white(c, t):
    return mix(c, "#FFFFFF", t)


def dark(c, t):
    return mix(c, OUTLINE, t)


def svg(path, w, h, what, body):
    with open(os.path.join(OUT, path), "w", encoding="utf-8") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {w} {h}" width="{w}" '
                f'height="{h}">\n<!-- {what} -->\n{body}</svg>\n')


# --- figures: point tests in a frame centred on the plate, y up, about 150 units across --------

def in_polygon(x, y, pts):
    inside = False
    for i in range(len(pts)):
        (x1, y1), (x2, y2) = pts[i], pts[i - 1]
        if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
            inside = not inside
    return inside


def star_points(r_out, r_in, cx=0, cy=0):
    pts = []
    for i in range(10):
        a = math.pi / 2 + i * math.pi / 5
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def heart(x, y):
    x, y = x / 120, (y + 10) / 120
    return (x * x + y * y - 1) ** 3 - x * x * y ** 3 <= 0


def moon(x, y):
    return x * x + y * y <= 135 ** 2 and (x - 70) ** 2 + (y - 40) ** 2 > 110 ** 2


def drop(x, y):
    if x * x + (y + 40) ** 2 <= 95 ** 2:
        return True
    return in_polygon(x, y, [(-88, -10), (0, 150), (88, -10)])


SHAPES = {
    "star": lambda x, y: in_polygon(x, y, star_points(150, 62)),
    "heart": heart,
    "moon": moon,
    "drop": drop,
}

DIGITS = {
    1: [[(-40, 80), (10, 120), (10, -120)], [(-45, -120), (65, -120)]],
    2: [[(-60, 70), (-40, 108), (0, 120), (40, 108), (60, 70), (48, 28), (-60, -120), (65, -120)]],
    3: [[(-60, 108), (55, 108), (0, 20), (45, 4), (62, -48), (40, -100), (0, -118), (-62, -98)]],
    4: [[(35, -120), (35, 120), (-75, -40), (75, -40)]],
    5: [[(58, 118), (-48, 118), (-58, 18), (0, 28), (48, 4), (62, -54), (34, -106), (-18, -120),
         (-62, -100)]],
}


def near_strokes(x, y, strokes, width):
    for line in strokes:
        for (x1, y1), (x2, y2) in zip(line, line[1:]):
            dx, dy = x2 - x1, y2 - y1
            t = max(0, min(1, ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy)))
            if math.hypot(x - x1 - t * dx, y - y1 - t * dy) <= width:
                return True
    return False


# --- plates -------------------------------------------------------------------------------------

def plate(path, what, inside, figure, ground, seed):
    """A 480 round plate of dots; dots whose centre is in the figure take the figure's colours."""
    rng = random.Random(seed)
    dots = []
    step = 25
    for row in range(-10, 11):
        for col in range(-9, 10):
            x = col * step + (step / 2 if row % 2 else 0) + rng.uniform(-4, 4)
            y = row * step * 0.87 + rng.uniform(-4, 4)
            r = rng.uniform(7.5, 12)
            if math.hypot(x, y) + r > 200:
                continue
            colours = figure if inside(x / 0.85, -y / 0.85) else ground
            dots.append(f'  <circle cx="{240 + x:.0f}" cy="{240 + y:.0f}" r="{r:.0f}" '
                        f'fill="{rng.choice(colours)}"/>\n')
    body = (f'<g id="plate" stroke="{OUTLINE}" stroke-width="6">\n'
            f'  <circle id="disc" cx="240" cy="240" r="226" fill="#FFFFFF"/>\n'
            f'  <circle id="rim" cx="240" cy="240" r="212" fill="none" stroke="{white(OUTLINE, 0.8)}"'
            f' stroke-width="4"/>\n</g>\n<g id="dots" stroke="none">\n' + "".join(dots) + "</g>\n")
    svg(path, 480, 480, what, body)


CORAL, BERRY, LEAF, MINT, SKY, SUN = "#FF6B6B", "#C86BFA", "#5CC25C", "#7FD8BE", "#4FB3FF", "#FFC93C"
WAYS = {
    "a": ([CORAL, white(CORAL, 0.25), dark(CORAL, 0.12)],
          [LEAF, white(LEAF, 0.3), MINT, white(MINT, 0.35)], "coral on leaf green"),
    "b": ([SKY, dark(SKY, 0.15), white(SKY, 0.2)],
          [SUN, white(SUN, 0.35), dark(SUN, 0.1), white(CORAL, 0.55)], "sky blue on sunshine"),
}


def button_disc():
    return (f'<g id="base" stroke="{OUTLINE}" stroke-width="6" stroke-linejoin="round">\n'
            f'  <circle id="disc" cx="100" cy="100" r="88" fill="{SKY}"/>\n'
            f'  <path id="disc-shade" fill="#4A92D2" stroke="none" d="M20 120 C30 160 64 185 100 185 '
            f'C136 185 170 160 180 120 C168 150 138 168 100 168 C62 168 32 150 20 120 Z"/>\n'
            f'  <ellipse id="disc-shine" cx="70" cy="44" rx="30" ry="12" fill="#FFFFFF" opacity="0.35"'
            f' stroke="none" transform="rotate(-20 70 44)"/>\n</g>\n')


def points(pts, cx, cy, s):
    return " ".join(f"{cx + x * s:.0f},{cy - y * s:.0f}" for x, y in pts)


SHAPE_ICONS = {
    "star": f'<polygon points="{points(star_points(150, 62), 100, 100, 0.42)}"/>',
    "heart": '<path d="M100 150 C60 124 40 100 40 76 C40 56 56 44 72 44 C86 44 96 52 100 62 '
             'C104 52 114 44 128 44 C144 44 160 56 160 76 C160 100 140 124 100 150 Z"/>',
    "moon": '<path d="M116 42 C84 46 60 72 60 104 C60 138 88 162 122 160 C134 159 144 154 152 148 '
            'C112 150 86 126 86 96 C86 72 100 52 116 42 Z"/>',
    "drop": '<path d="M100 38 C112 62 140 88 140 118 C140 142 122 160 100 160 C78 160 60 142 60 118 '
            'C60 88 88 62 100 38 Z"/>',
}


def colortest():
    for shape, inside in SHAPES.items():
        for way, (fig, ground, words) in WAYS.items():
            plate(f"quenby/colortest/plate_{shape}_{way}.svg",
                  f"Colour test plate: a {shape} of {words.split(' on ')[0]} dots hidden among "
                  f"{words.split(' on ')[1]} dots", inside, fig, ground, sum(map(ord, shape + way)))
        svg(f"quenby/colortest/answer_{shape}.svg", 200, 200,
            f"Colour test answer button: sky-blue round button with a white {shape}",
            button_disc() + f'<g id="icon" fill="#FFFFFF" stroke="{OUTLINE}" stroke-width="6" '
            f'stroke-linejoin="round">\n  {SHAPE_ICONS[shape]}\n</g>\n')
    svg("quenby/colortest/answer_halo.svg", 240, 240,
        "Ring that springs up around a right answer button: a sunshine ring with four sparkles",
        f'<g id="halo" stroke="{OUTLINE}" stroke-width="4" stroke-linejoin="round">\n'
        f'  <circle cx="120" cy="120" r="108" fill="none" stroke="{SUN}" stroke-width="16"/>\n'
        + "".join(f'  <polygon fill="#FFFFFF" points="{points(star_points(16, 6), 120 + 104 * math.cos(a), 120 - 104 * math.sin(a), 1)}"/>\n'
                  for a in (0.6, 2.2, 3.8, 5.4)) + '</g>\n')
    svg("quenby/colortest/mark_wrong.svg", 120, 120,
        "Wrong-answer mark: coral circle with a white cross",
        f'<g id="wrong-mark" stroke="{OUTLINE}" stroke-width="6" stroke-linecap="round" '
        f'stroke-linejoin="round">\n  <circle id="disc" cx="60" cy="60" r="52" fill="{CORAL}"/>\n'
        f'  <path id="cross" fill="none" stroke="#FFFFFF" stroke-width="14" '
        f'd="M40 40 L80 80 M80 40 L40 80"/>\n</g>\n')


def digit_path(strokes, cx, cy, s):
    return " ".join("M" + " L".join(f"{cx + x * s:.0f} {cy - y * s:.0f}" for x, y in line)
                    for line in strokes)


def colornumbers():
    for n, strokes in DIGITS.items():
        for way, (fig, ground, words) in WAYS.items():
            plate(f"quenby/colornumbers/plate_{n}_{way}.svg",
                  f"Colour numbers plate: the number {n} in {words.split(' on ')[0]} dots hidden "
                  f"among {words.split(' on ')[1]} dots",
                  lambda x, y, st=strokes: near_strokes(x, y, st, 30), fig, ground, n * 7 + ord(way))
        d = digit_path(strokes, 100, 78, 0.36)
        dots = "".join(f'  <circle cx="{100 + (i - (n - 1) / 2) * 24:.0f}" cy="142" r="9"/>\n'
                       for i in range(n))
        svg(f"quenby/colornumbers/answer_{n}.svg", 200, 200,
            f"Colour numbers answer button: sky-blue round button with a white {n} and {n} white "
            f"dot{'s' if n > 1 else ''} to count",
            button_disc() +
            f'<g id="digit" fill="none" stroke-linecap="round" stroke-linejoin="round">\n'
            f'  <path stroke="{OUTLINE}" stroke-width="26" d="{d}"/>\n'
            f'  <path stroke="#FFFFFF" stroke-width="14" d="{d}"/>\n</g>\n'
            f'<g id="count" fill="#FFFFFF" stroke="{OUTLINE}" stroke-width="4">\n{dots}</g>\n')
    svg("quenby/colornumbers/slot_pad.svg", 240, 240,
        "Soft pad under an answer place of the colour numbers: a pale round cushion",
        f'<g id="pad" stroke="none">\n  <circle cx="120" cy="124" r="112" fill="{OUTLINE}" '
        f'opacity="0.12"/>\n  <circle cx="120" cy="118" r="108" fill="{white(MINT, 0.55)}"/>\n'
        f'  <circle cx="120" cy="118" r="92" fill="{white(MINT, 0.75)}"/>\n</g>\n')


# --- the sight test -------------------------------------------------------------------------

def symbol(kind, cx, cy, s, colour):
    if kind == "circle":
        return f'<circle cx="{cx:.0f}" cy="{cy:.0f}" r="{s:.0f}" fill="{colour}"/>'
    if kind == "square":
        return (f'<rect x="{cx - s:.0f}" y="{cy - s:.0f}" width="{2 * s:.0f}" height="{2 * s:.0f}" '
                f'rx="{max(4, s / 4):.0f}" fill="{colour}"/>')
    if kind == "triangle":
        return (f'<polygon points="{cx:.0f},{cy - s * 1.1:.0f} {cx + s * 1.1:.0f},{cy + s * 0.85:.0f} '
                f'{cx - s * 1.1:.0f},{cy + s * 0.85:.0f}" fill="{colour}"/>')
    # heart
    k = s / 60
    return (f'<path transform="translate({cx - 100 * k:.1f} {cy - 97 * k:.1f}) scale({k:.3f})" '
            f'fill="{colour}" d="M100 150 C60 124 40 100 40 76 C40 56 56 44 72 44 C86 44 96 52 '
            f'100 62 C104 52 114 44 128 44 C144 44 160 56 160 76 C160 100 140 124 100 150 Z"/>')


ROWS = [(90, 54, ["heart"]), (200, 36, ["circle", "triangle"]),
        (290, 26, ["square", "heart", "circle"]), (366, 19, ["triangle", "square", "heart", "circle"]),
        (428, 14, ["circle", "heart", "square", "triangle", "heart"])]
SYMBOL_COLOURS = {"heart": CORAL, "circle": SKY, "triangle": LEAF, "square": BERRY}


def board(level):
    parts = []
    for y, s, kinds in ROWS:
        gap = 420 / (len(kinds) + 1)
        for i, kind in enumerate(kinds):
            cx, c = gap * (i + 1), SYMBOL_COLOURS[kind]
            if level == 0:
                parts.append(f'  <g stroke="{OUTLINE}" stroke-width="{4 if s > 20 else 3}" '
                             f'stroke-linejoin="round">{symbol(kind, cx, y, s, c)}</g>\n')
                continue
            # Blur: ghost copies around the place, the symbol itself fainter and without outline.
            spread = 3 + level * 4
            for dx, dy in ((-spread, 0), (spread, 0), (0, -spread), (0, spread)):
                parts.append(f'  <g opacity="{0.3 - 0.03 * level:.2f}">'
                             f'{symbol(kind, cx + dx, y + dy, s * (1 + 0.06 * level), c)}</g>\n')
            parts.append(f'  <g opacity="{max(0.15, 0.75 - 0.15 * level):.2f}">'
                         f'{symbol(kind, cx, y, s, white(c, 0.1 * level))}</g>\n')
    words = ["sharp", "a little blurred", "blurred", "very blurred", "hardly to be seen"][level]
    svg(f"quenby/acuity/board_{level}.svg", 420, 480,
        f"Sight-test chart, {words}: rows of shapes from one big heart to five small shapes",
        f'<g id="board" stroke="{OUTLINE}" stroke-width="6" stroke-linejoin="round">\n'
        f'  <rect x="6" y="6" width="408" height="468" rx="30" fill="{SKY}"/>\n'
        f'  <rect x="24" y="24" width="372" height="432" rx="18" fill="#FFFFFF"/>\n</g>\n'
        f'<g id="shapes" stroke="none">\n' + "".join(parts) + "</g>\n")


GLASSES = [("coral", CORAL), ("sky blue", SKY), ("berry", BERRY), ("leaf green", LEAF)]


def glasses(i, name, colour):
    lens = white(SKY, 0.75)
    svg(f"quenby/acuity/glasses_{i}.svg", 260, 170,
        f"Sight-test glasses {i}: round glasses with a {name} frame; the lens centres are 100 "
        f"apart at the picture's middle height",
        f'<g id="frame" stroke="{OUTLINE}" stroke-width="6" stroke-linejoin="round" '
        f'stroke-linecap="round">\n'
        f'  <path id="temples" fill="none" stroke-width="16" d="M18 66 L6 58 M242 66 L254 58"/>\n'
        f'  <path id="temples-colour" fill="none" stroke="{colour}" stroke-width="8" '
        f'd="M18 66 L6 58 M242 66 L254 58"/>\n'
        f'  <path id="bridge" fill="none" stroke-width="18" d="M118 78 C124 68 136 68 142 78"/>\n'
        f'  <path id="bridge-colour" fill="none" stroke="{colour}" stroke-width="9" '
        f'd="M118 78 C124 68 136 68 142 78"/>\n'
        f'  <circle cx="80" cy="85" r="50" fill="{colour}"/>\n'
        f'  <circle cx="180" cy="85" r="50" fill="{colour}"/>\n'
        f'  <circle cx="80" cy="85" r="36" fill="{lens}"/>\n'
        f'  <circle cx="180" cy="85" r="36" fill="{lens}"/>\n</g>\n'
        f'<g id="shine" fill="none" stroke="#FFFFFF" stroke-width="7" stroke-linecap="round" '
        f'opacity="0.8">\n  <path d="M60 74 C64 64 72 60 80 58 M160 74 C164 64 172 60 180 58"/>\n</g>\n')


def face():
    skin, hair = "#FFD9B8", "#E0A440"
    svg("quenby/acuity/face.svg", 360, 380,
        "Sight-test face: a smiling child with sunshine hair looking out; the eyes are 100 apart, "
        "their line 160 from the top, where the glasses go",
        f'<g id="head" stroke="{OUTLINE}" stroke-width="6" stroke-linejoin="round">\n'
        f'  <ellipse id="ear-left" cx="36" cy="190" rx="28" ry="36" fill="{skin}"/>\n'
        f'  <ellipse id="ear-right" cx="324" cy="190" rx="28" ry="36" fill="{skin}"/>\n'
        f'  <ellipse id="face" cx="180" cy="200" rx="150" ry="168" fill="{skin}"/>\n'
        f'  <path id="hair" fill="{hair}" d="M34 170 C30 80 96 26 180 26 C264 26 330 80 326 170 '
        f'C300 120 250 96 214 100 C190 84 150 80 120 96 C90 104 56 128 34 170 Z"/>\n</g>\n'
        f'<g id="eyes" stroke="{OUTLINE}" stroke-width="6">\n'
        f'  <circle cx="130" cy="180" r="30" fill="#FFFFFF"/>\n'
        f'  <circle cx="230" cy="180" r="30" fill="#FFFFFF"/>\n'
        f'  <circle cx="134" cy="184" r="16" fill="#5A3A22"/>\n'
        f'  <circle cx="234" cy="184" r="16" fill="#5A3A22"/>\n'
        f'  <circle cx="139" cy="178" r="6" fill="#FFFFFF" stroke="none"/>\n'
        f'  <circle cx="239" cy="178" r="6" fill="#FFFFFF" stroke="none"/>\n</g>\n'
        f'<g id="smile" fill="none" stroke="{OUTLINE}" stroke-width="6" stroke-linecap="round">\n'
        f'  <path d="M140 284 C160 306 200 306 220 284"/>\n'
        f'  <ellipse cx="92" cy="256" rx="22" ry="12" fill="{white(CORAL, 0.5)}" stroke="none"/>\n'
        f'  <ellipse cx="268" cy="256" rx="22" ry="12" fill="{white(CORAL, 0.5)}" stroke="none"/>\n'
        f'</g>\n')


def progress_star(filled):
    fill = SUN if filled else white(OUTLINE, 0.75)
    what = "sunshine star" if filled else "pale grey star still to be earned"
    svg(f"quenby/acuity/progress_star_{'full' if filled else 'empty'}.svg", 140, 140,
        f"Sight-test progress: a {what}",
        f'<g stroke="{OUTLINE}" stroke-width="6" stroke-linejoin="round">\n'
        f'  <polygon fill="{fill}" points="{points(star_points(62, 27), 70, 72, 1)}"/>\n</g>\n')


if __name__ == "__main__":
    colortest()
    colornumbers()
    for lv in range(5):
        board(lv)
    for i, (name, colour) in enumerate(GLASSES):
        glasses(i, name, colour)
    face()
    progress_star(True)
    progress_star(False)
