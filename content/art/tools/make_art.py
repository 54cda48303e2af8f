#!/usr/bin/env python3
# Writes every SVG of the game's art from one palette and one set of drawing helpers, so that the
# line weight, outline colour and shading stay the same across the egg, the blocks, the glyphs and the UI.
# Run from anywhere: python3 content/art/tools/make_art.py  (writes beside this folder, under content/art/)
import math
import os
import random

ART = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

# Palette. The block colours, fever colours and hint colour are the ones the game code sets.
INK = "#241a35"        # every outline
NIGHT = "#16131e"      # block back (22, 19, 30)
FRAME = "#423852"      # block frame front (66, 56, 82)
PLUM = "#2c2245"
VIOLET = "#5b3f9c"
LILAC = "#a58cf0"
ORANGE = "#ffac0e"     # fever (255, 172, 14)
RED = "#ff4008"        # fever (255, 64, 8)
GREEN = "#8dff00"      # hint (141, 255, 0)
YOLK = "#ffd23f"
CREAM = "#fff3d6"
SKY = "#5ec8ff"
ICE = "#bdf0ff"

EGGS = {
    #          base       light      dark       spot
    "blue":   ("#5ab4ff", "#c4e8ff", "#2f6fd6", "#3b8ef0"),
    "pink":   ("#ff86b8", "#ffd6e8", "#d9457f", "#f0649e"),
    "green":  ("#6ddc7e", "#d0f7d2", "#2f9a52", "#44bb69"),
    "yellow": ("#ffcd3c", "#fff2b8", "#d68a10", "#f2a91f"),
}

OUT = 6  # outline width of the cartoon shapes at their native size


def note(rel):
    import re
    for pat, what, tint in NOTES:
        m = re.fullmatch(pat + r".*", rel[:-4])
        if m:
            return what.format(*m.groups()), tint
    raise SystemExit(f"no README note for {rel}")


def write(rel, w, h, body, defs=""):
    path = os.path.join(ART, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    what, tint = note(rel)
    text = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f"  <!-- {what} ({tint}). Written by tools/make_art.py. -->\n"
            + (f"<defs>{defs}</defs>\n" if defs else "") + body + "\n</svg>\n")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def outlined(shapes, width=OUT * 2, ink=INK):
    """shapes: list of (element without fill, fill). Draws every outline first and every fill over it, so
    overlapping parts of one figure merge into one silhouette with a single even outline."""
    under = "".join(f'<{e} fill="{ink}" stroke="{ink}" stroke-width="{width}" stroke-linejoin="round" '
                    f'stroke-linecap="round"/>' for e, _ in shapes)
    over = "".join(f'<{e} fill="{f}"/>' for e, f in shapes)
    return under + over


def stroked(d, white=8, ink_w=15, colour="#ffffff", shadow=True):
    """A centre-line drawing (glyphs, icons): a dark wide stroke under a light narrow one."""
    s = ""
    if shadow:
        s += (f'<path d="{d}" fill="none" stroke="#000" stroke-opacity="0.35" stroke-width="{ink_w}" '
              f'stroke-linecap="round" stroke-linejoin="round" transform="translate(0 {ink_w * 0.15:.2f})"/>')
    s += (f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="{ink_w}" stroke-linecap="round" '
          f'stroke-linejoin="round"/>')
    s += (f'<path d="{d}" fill="none" stroke="{colour}" stroke-width="{white}" stroke-linecap="round" '
          f'stroke-linejoin="round"/>')
    return s


def dots(points, r, ink_extra, colour="#ffffff", shadow=True):
    s = ""
    for x, y in points:
        if shadow:
            s += f'<circle cx="{x}" cy="{y + ink_extra * 0.4:.2f}" r="{r + ink_extra}" fill="#000" fill-opacity="0.35"/>'
        s += f'<circle cx="{x}" cy="{y}" r="{r + ink_extra}" fill="{INK}"/>'
        s += f'<circle cx="{x}" cy="{y}" r="{r}" fill="{colour}"/>'
    return s


def star_points(cx, cy, ro, ri, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        r = ro if i % 2 == 0 else ri
        a = math.radians(rot + i * 180 / n)
        pts.append(f"{cx + r * math.cos(a):.2f},{cy + r * math.sin(a):.2f}")
    return " ".join(pts)


def lin(id_, stops, x1=0, y1=0, x2=0, y2=1):
    st = "".join(f'<stop offset="{o}" stop-color="{c}"' + (f' stop-opacity="{a}"' if a is not None else "") + "/>"
                 for o, c, a in [(s + (None,))[:3] for s in stops])
    return f'<linearGradient id="{id_}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">{st}</linearGradient>'


def rad(id_, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
    st = "".join(f'<stop offset="{o}" stop-color="{c}"' + (f' stop-opacity="{a}"' if a is not None else "") + "/>"
                 for o, c, a in [(s + (None,))[:3] for s in stops])
    f = (f' fx="{fx}" fy="{fy}"' if fx is not None else "")
    return f'<radialGradient id="{id_}" cx="{cx}" cy="{cy}" r="{r}"{f}>{st}</radialGradient>'


def blur(id_, sd):
    return (f'<filter id="{id_}" x="-50%" y="-50%" width="200%" height="200%">'
            f'<feGaussianBlur stdDeviation="{sd}"/></filter>')


def rrect(x, y, w, h, r):
    return f'rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}"'


# ----------------------------------------------------------------------------------------------------------
# Block parts, 192 x 149. The card's face is the rounded rectangle (3, 3)-(189, 146), radius 24.
BW, BH = 192, 149


def block_parts():
    # Frame: light greys only, so that multiplying by the block colour keeps the shading.
    defs = lin("face", [(0, "#ffffff"), (0.55, "#f4f4f6"), (1, "#e2e2e8")])
    body = (f'<{rrect(3, 3, 186, 143, 24)} fill="#a9a7b3"/>'
            f'<{rrect(3, 3, 186, 135, 24)} fill="url(#face)"/>'
            f'<{rrect(11, 10, 170, 120, 18)} fill="none" stroke="#ffffff" stroke-width="3"/>'
            f'<{rrect(14, 13, 164, 114, 16)} fill="#ececf0"/>'
            f'<path d="M30 16 H162" stroke="#ffffff" stroke-width="4" stroke-linecap="round"/>'
            f'<{rrect(3, 3, 186, 143, 24)} fill="none" stroke="#8a8796" stroke-width="3"/>')
    write("stage/block_frame.svg", BW, BH, body, defs)

    # Back face: the hidden side of a card, night sky with a golden egg emblem.
    defs = (lin("bk", [(0, "#241d38"), (1, NIGHT)]) + '<clipPath id="card"><' + rrect(3, 3, 186, 143, 24) + '/></clipPath>')
    pat = ""
    rnd = random.Random(7)
    for i in range(26):
        x, y = rnd.uniform(14, 178), rnd.uniform(12, 138)
        if abs(x - 96) < 38 and abs(y - 74) < 46:
            continue
        pat += f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{rnd.uniform(1.2, 2.6):.1f}" fill="#6b58a8" fill-opacity="{rnd.uniform(0.35, 0.8):.2f}"/>'
    egg = "M96 38 C112 38 124 64 124 82 C124 98 111 110 96 110 C81 110 68 98 68 82 C68 64 80 38 96 38 Z"
    body = (f'<{rrect(3, 3, 186, 143, 24)} fill="url(#bk)"/>'
            f'<g clip-path="url(#card)">{pat}</g>'
            f'<{rrect(12, 11, 168, 127, 17)} fill="none" stroke="#3b2f5f" stroke-width="3" stroke-dasharray="2 9" stroke-linecap="round"/>'
            f'<path d="{egg}" fill="#2e2450" stroke="{ORANGE}" stroke-opacity="0.85" stroke-width="4"/>'
            f'<path d="M84 66 q6 -10 14 -12" fill="none" stroke="#ffffff" stroke-opacity="0.35" stroke-width="4" stroke-linecap="round"/>'
            f'<polygon points="{star_points(96, 86, 14, 6)}" fill="{ORANGE}" fill-opacity="0.9" stroke="{ORANGE}" stroke-width="2" stroke-linejoin="round"/>'
            f'<{rrect(3, 3, 186, 143, 24)} fill="none" stroke="#3b2f5f" stroke-width="4"/>')
    write("stage/block_back.svg", BW, BH, body, defs)

    # Selection mark: a bright yolk ring with a glow and a check badge, centre left clear.
    defs = blur("g", 3)
    ring = rrect(7, 7, 178, 135, 21)
    # The badge sits on the card's top right corner, over the rim, clear of the face's digits.
    check = "M168 17 l5.5 5.5 l10 -11"
    body = (f'<{ring} fill="none" stroke="{YOLK}" stroke-width="10" filter="url(#g)" opacity="0.9"/>'
            f'<{ring} fill="none" stroke="{INK}" stroke-width="9"/>'
            f'<{ring} fill="none" stroke="{YOLK}" stroke-width="5"/>'
            f'<{rrect(7, 7, 178, 135, 21)} fill="none" stroke="#ffffff" stroke-width="1.5" stroke-opacity="0.9"/>'
            f'<circle cx="176" cy="17" r="14" fill="{INK}"/><circle cx="176" cy="17" r="11" fill="{YOLK}"/>'
            f'<path d="{check}" fill="none" stroke="{INK}" stroke-width="4.5" stroke-linecap="round" stroke-linejoin="round"/>')
    write("stage/block_select.svg", BW, BH, body, defs)

    # Wrong mark: a thick red frame (double ink lines, so it reads without its colour) and a
    # cross badge where the selection's check sits.
    ring = rrect(7, 7, 178, 135, 21)
    cross = "M169.5 10.5 l13 13 M182.5 10.5 l-13 13"
    body = (f'<{ring} fill="none" stroke="{INK}" stroke-width="13"/>'
            f'<{ring} fill="none" stroke="#ff3b30" stroke-width="8" stroke-dasharray="14 6"/>'
            f'<circle cx="176" cy="17" r="15" fill="{INK}"/><circle cx="176" cy="17" r="12" fill="#ff3b30"/>'
            f'<path d="{cross}" fill="none" stroke="#ffffff" stroke-width="5" stroke-linecap="round"/>')
    write("stage/block_wrong.svg", BW, BH, body)

    # Hint frame: a green glowing outline of round dots along the card's edge (the code pulses its
    # alpha) and a magnifier badge in the bottom right corner, the hint item's own picture: the
    # dots and the glass tell it from the selection's solid ring and check without its colour.
    defs = blur("g", 4)
    ring = rrect(6, 6, 180, 137, 22)
    glass = (f'<circle cx="168" cy="134" r="13" fill="{INK}"/>'
             f'<circle cx="165.5" cy="131.5" r="5.5" fill="none" stroke="#ffffff" stroke-width="3"/>'
             f'<path d="M169.5 135.5 l5 5" stroke="#ffffff" stroke-width="4" stroke-linecap="round"/>')
    body = (f'<{ring} fill="none" stroke="{GREEN}" stroke-width="9" filter="url(#g)"/>'
            f'<{ring} fill="none" stroke="{INK}" stroke-width="9" stroke-dasharray="0.1 15" stroke-linecap="round"/>'
            f'<{ring} fill="none" stroke="{GREEN}" stroke-width="7" stroke-dasharray="0.1 15" stroke-linecap="round"/>'
            + glass)
    write("stage/block_hint.svg", BW, BH, body, defs)

    # Trap frame: a hazard-striped band around the card.
    defs = ('<pattern id="hz" width="24" height="24" patternUnits="userSpaceOnUse" patternTransform="rotate(45)">'
            f'<rect width="24" height="24" fill="{INK}"/><rect width="12" height="24" fill="{RED}"/></pattern>'
            '<clipPath id="band"><path clip-rule="evenodd" d="M27 3 H165 A24 24 0 0 1 189 27 V122 A24 24 0 0 1 165 146 H27 '
            'A24 24 0 0 1 3 122 V27 A24 24 0 0 1 27 3 Z M30 15 A14 14 0 0 0 15 29 V120 A14 14 0 0 0 30 134 H162 '
            'A14 14 0 0 0 177 120 V29 A14 14 0 0 0 162 15 Z"/></clipPath>')
    body = (f'<rect width="{BW}" height="{BH}" fill="url(#hz)" clip-path="url(#band)"/>'
            f'<{rrect(3, 3, 186, 143, 24)} fill="none" stroke="{INK}" stroke-width="3"/>'
            f'<{rrect(15, 15, 162, 119, 14)} fill="none" stroke="{INK}" stroke-width="3"/>'
            f'<{rrect(17, 17, 158, 115, 12)} fill="none" stroke="{ORANGE}" stroke-width="2"/>')
    write("stage/block_trap_frame.svg", BW, BH, body, defs)

    # Trap badge: an orange warning plate with a "!" triangle on the card's bottom lip, below the
    # face, so it never covers a digit; it stays solid while the striped frame under it blinks, so
    # a trap reads as one at any moment and in any colour vision.
    tri = "M96 130.5 L104 144 H88 Z"
    body = (f'<{rrect(58, 127.5, 76, 20, 10)} fill="{ORANGE}" stroke="{INK}" stroke-width="3"/>'
            f'<path d="M66 130 l8 15 M118 130 l8 15" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>'
            f'<path d="{tri}" fill="{INK}" stroke="{INK}" stroke-width="2" stroke-linejoin="round"/>'
            f'<path d="M96 134.5 V139.5" stroke="{ORANGE}" stroke-width="2.2" stroke-linecap="round"/>'
            f'<circle cx="96" cy="142" r="1.2" fill="{ORANGE}"/>')
    write("stage/block_trap_badge.svg", BW, BH, body)

    # Trap back icon: a round cartoon bomb with a lit fuse.
    defs = rad("bomb", [(0, "#6a5a8e"), (0.6, "#3a2f58"), (1, "#231b38")], cx=0.38, cy=0.35, r=0.7)
    spark = star_points(140, 30, 18, 7, n=6, rot=-90)
    body = (f'<ellipse cx="96" cy="132" rx="44" ry="7" fill="#000" fill-opacity="0.3"/>'
            + outlined([('circle cx="92" cy="86" r="42"', "url(#bomb)"),
                        (rrect(104, 36, 30, 22, 6).replace('rect', 'rect transform="rotate(40 119 47)"', 1), "#8a7bb0")],
                       width=8)
            + f'<path d="M122 36 C130 26 126 18 136 30" fill="none" stroke="{INK}" stroke-width="8" stroke-linecap="round"/>'
            f'<path d="M122 36 C130 26 126 18 136 30" fill="none" stroke="#d8b27a" stroke-width="4" stroke-linecap="round"/>'
            f'<polygon points="{spark}" fill="{ORANGE}" stroke="{RED}" stroke-width="2.5" stroke-linejoin="round"/>'
            f'<circle cx="140" cy="30" r="5" fill="#fff7c0"/>'
            f'<ellipse cx="76" cy="70" rx="13" ry="8" fill="#ffffff" fill-opacity="0.45" transform="rotate(-35 76 70)"/>'
            f'<circle cx="95" cy="100" r="4" fill="#ffffff" fill-opacity="0.18"/>')
    write("stage/block_trap_back.svg", BW, BH, body, defs)

    # Ice cover: deep translucent blue with faint facets and frost along the rim. It lies under the
    # face, so it stays dark enough for the white glyphs (contrast above 4.5:1) and keeps its
    # glare in the top right corner, away from a mixed number's whole part.
    defs = (lin("ice", [(0, "#347db0", 0.92), (0.5, "#28689a", 0.9), (1, "#225683", 0.92)], x2=0.4)
            + '<clipPath id="card"><' + rrect(3, 3, 186, 143, 24) + '/></clipPath>')
    facets = ""
    for pts, op in [("3,3 60,3 3,60", 0.12), ("140,146 189,90 189,146", 0.1)]:
        facets += f'<polygon points="{pts}" fill="#ffffff" fill-opacity="{op}"/>'
    frost = "".join(f'<circle cx="{x}" cy="{y}" r="{r}" fill="#ffffff" fill-opacity="0.85"/>'
                    for x, y, r in [(22, 4, 6), (40, 2, 7), (62, 4, 5), (118, 3, 6), (140, 2, 7), (168, 4, 6), (5, 30, 5), (187, 40, 5)])
    body = (f'<g clip-path="url(#card)"><rect width="{BW}" height="{BH}" fill="url(#ice)"/>{facets}{frost}'
            f'<path d="M160 30 L174 19 M168 40 L180 31" stroke="#ffffff" stroke-opacity="0.75" stroke-width="4" stroke-linecap="round"/></g>'
            f'<{rrect(4.5, 4.5, 183, 140, 23)} fill="none" stroke="#eafcff" stroke-width="5"/>'
            f'<{rrect(3, 3, 186, 143, 24)} fill="none" stroke="#4aa6d6" stroke-width="2"/>')
    write("stage/block_ice.svg", BW, BH, body, defs)


# ----------------------------------------------------------------------------------------------------------
# Glyphs: 64 x 64 cells, centre lines between y = 10 and y = 54, one stroke weight for all.
GLYPHS = {
    "0": "M32 10 C46 10 45 22 45 32 C45 42 46 54 32 54 C18 54 19 42 19 32 C19 22 18 10 32 10 Z",
    "1": "M23 18 L33 10 V54 M24 54 H42",
    "2": "M20 20 C21 8 44 7 44 21 C44 31 33 37 20 54 H45",
    "3": "M20 15 C26 8 44 8 43 20 C43 27 37 31 30 31 C39 31 45 35 45 43 C45 56 24 57 19 48",
    "4": "M37 54 V10 L17 40 H46",
    "5": "M43 10 H24 L21 30 C26 26 45 24 45 40 C45 56 24 57 19 48",
    "6": "M41 13 C25 7 19 24 19 37 C19 49 25 54 32 54 C40 54 45 48 45 41 C45 33 39 28 32 28 C25 28 19 33 19 39",
    "7": "M19 10 H45 L28 54",
    "8": "M32 31 C24 31 21 26 21 20.5 C21 14 26 10 32 10 C38 10 43 14 43 20.5 C43 26 40 31 32 31 "
         "C23 31 19 37 19 42.5 C19 49 25 54 32 54 C39 54 45 49 45 42.5 C45 37 41 31 32 31 Z",
    "9": "M23 51 C39 57 45 40 45 27 C45 15 39 10 32 10 C24 10 19 16 19 23 C19 31 25 36 32 36 C39 36 45 31 45 25",
    "plus": "M32 18 V46 M18 32 H46",
    "minus": "M18 32 H46",
    "times": "M21 21 L43 43 M43 21 L21 43",
    "divide": "M17 32 H47",
    "point": "",
}
GLYPH_DOTS = {"divide": [(32, 18), (32, 46)], "point": [(32, 52)]}


def glyphs():
    # the bar of a stacked fraction: the glyphs' stroke laid flat, stretched to the width of the longer number
    write("stage/fraction_bar.svg", 128, 24, stroked("M10 11 H118", white=8, ink_w=15))
    for name, d in GLYPHS.items():
        body = ""
        if d:
            body += stroked(d, white=8, ink_w=15)
        if name in GLYPH_DOTS:
            body += dots(GLYPH_DOTS[name], 5.5, 3.5)
        write(f"stage/glyph/glyph_{name}.svg", 64, 64, body)


# ----------------------------------------------------------------------------------------------------------
# The egg, 256 x 320: whole, small crack, large crack in four colours; shell pieces that cut it.
EGG = "M128 20 C192 20 234 128 234 198 C234 262 188 302 128 302 C68 302 22 262 22 198 C22 128 64 20 128 20 Z"
CRACK_SMALL = ["M170 44 L154 74 L172 90 L150 116 L164 130 L148 150",
               "M172 90 L196 98 L206 90"]
CRACK_LARGE = ["M170 44 L154 74 L172 90 L150 116 L164 130 L140 158 L152 174 L140 190",
               "M172 90 L196 98 L214 86 L222 92",
               "M24 182 L52 192 L64 176 L90 196 L104 186 L128 204 L150 190 L176 208 L196 194 L232 206",
               "M90 196 L84 220 L98 232",
               "M150 190 L156 214",
               "M60 250 L80 262 L74 282"]


def egg_svg(colour, cracks):
    base, light, dark, spot = EGGS[colour]
    defs = (rad("shell", [(0, light), (0.45, base), (1, dark)], cx=0.4, cy=0.38, r=0.75, fx=0.36, fy=0.3)
            + f'<clipPath id="egg"><path d="{EGG}"/></clipPath>')
    spots = "".join(f'<ellipse cx="{x}" cy="{y}" rx="{rx}" ry="{ry}" fill="{spot}" fill-opacity="0.75" transform="rotate({a} {x} {y})"/>'
                    for x, y, rx, ry, a in [(170, 150, 16, 12, 20), (80, 230, 18, 13, -15), (190, 246, 11, 9, 0),
                                            (110, 120, 9, 7, 0), (136, 268, 12, 8, 10), (62, 160, 8, 10, 0)])
    crack = ""
    for c in cracks:
        crack += f'<path d="{c}" fill="none" stroke="{INK}" stroke-width="8" stroke-linejoin="round" stroke-linecap="round"/>'
        crack = (f'<path d="{c}" fill="none" stroke="{light}" stroke-width="4" stroke-linejoin="round" stroke-linecap="round" transform="translate(0 4.5)"/>'
                 + crack)
    body = (f'<path d="{EGG}" fill="url(#shell)"/>'
            f'<g clip-path="url(#egg)">{spots}'
            f'<ellipse cx="150" cy="300" rx="150" ry="60" fill="{dark}" fill-opacity="0.35"/>{crack}</g>'
            f'<ellipse cx="88" cy="96" rx="22" ry="40" fill="#ffffff" fill-opacity="0.55" transform="rotate(22 88 96)"/>'
            f'<circle cx="112" cy="58" r="7" fill="#ffffff" fill-opacity="0.7"/>'
            f'<path d="{EGG}" fill="none" stroke="{INK}" stroke-width="{OUT + 1}"/>')
    return body, defs


SHELLS = [
    "M12 40 L36 30 L50 44 L72 22 L92 40 L116 30 C118 70 96 108 62 112 C30 110 10 80 12 40 Z",
    "M20 20 C60 6 104 18 114 44 L92 56 L100 76 L76 84 L70 108 L46 96 L30 110 C12 84 8 46 20 20 Z",
    "M30 14 L52 34 L70 16 L86 38 L110 30 C116 64 104 96 70 112 L54 92 L34 100 C16 78 14 44 30 14 Z",
    "M16 58 L40 48 L48 22 L70 38 L92 18 L104 50 L118 64 C108 96 84 114 56 112 C30 106 16 86 16 58 Z",
]


def eggs():
    for colour in EGGS:
        for stage, cracks in [("whole", []), ("crack_small", CRACK_SMALL), ("crack_large", CRACK_LARGE)]:
            body, defs = egg_svg(colour, cracks)
            write(f"egg/egg_{colour}_{stage}.svg", 256, 320, body, defs)
    for i, d in enumerate(SHELLS, 1):
        defs = rad("p", [(0, "#ffffff"), (0.7, "#f1f1f4"), (1, "#c9c8d2")], cx=0.4, cy=0.35, r=0.75)
        body = (f'<path d="{d}" fill="url(#p)" stroke="#7d7a8c" stroke-width="5" stroke-linejoin="round"/>'
                f'<path d="M34 62 C36 78 46 90 58 96" fill="none" stroke="#ffffff" stroke-width="6" stroke-linecap="round"/>')
        write(f"egg/shell_piece_{i}.svg", 128, 128, body, defs)
        # the outline alone, for fading the outline apart from the colour
        write(f"egg/shell_outline_{i}.svg", 128, 128,
              f'<path d="{d}" fill="none" stroke="#ffffff" stroke-width="5" stroke-linejoin="round"/>')


def dino_svg(colour):
    base, light, dark, spot = EGGS[colour]
    defs = (rad("skin", [(0, light), (0.5, base), (1, dark)], cx=0.45, cy=0.35, r=0.8)
            + rad("head", [(0, light), (0.55, base), (1, dark)], cx=0.45, cy=0.3, r=0.8))
    spikes = [f'polygon points="{x - 14},{y + 8} {x},{y - 18} {x + 14},{y + 8}" transform="rotate({a} {x} {y})"'
              for x, y, a in [(40, 236, -80), (62, 222, -62), (84, 198, -50)]]
    shapes = ([(s, spot) for s in spikes]
              + [('path d="M100 238 C60 252 30 258 14 232 C40 240 60 226 84 200 Z"', "url(#skin)"),   # tail
                 ('ellipse cx="150" cy="228" rx="74" ry="66"', "url(#skin)"),                     # body
                 ('ellipse cx="116" cy="290" rx="30" ry="17"', base),                             # feet
                 ('ellipse cx="190" cy="290" rx="30" ry="17"', base),
                 ('ellipse cx="160" cy="116" rx="86" ry="70"', "url(#head)"),                     # head
                 ])
    # the shell cap the dinosaur wears after hatching
    cap = (f'<path d="M104 62 C112 24 204 22 214 62 L200 54 L190 68 L176 54 L162 70 L148 54 L134 68 L120 54 Z" '
           f'fill="{CREAM}" stroke="{INK}" stroke-width="{OUT}" stroke-linejoin="round"/>'
           f'<path d="M124 42 C134 34 148 30 160 30" fill="none" stroke="#ffffff" stroke-width="5" stroke-linecap="round"/>'
           + "".join(f'<ellipse cx="{x}" cy="{y}" rx="6" ry="4" fill="{base}" fill-opacity="0.7"/>' for x, y in [(140, 44), (186, 40)]))
    eye = lambda x: (f'<ellipse cx="{x}" cy="112" rx="17" ry="20" fill="{INK}"/>'
                     f'<circle cx="{x + 5}" cy="104" r="7" fill="#ffffff"/><circle cx="{x - 6}" cy="120" r="3.5" fill="#ffffff"/>')
    body = (f'<ellipse cx="156" cy="304" rx="112" ry="12" fill="#000" fill-opacity="0.28"/>'
            + outlined(shapes)
            + f'<ellipse cx="166" cy="240" rx="44" ry="46" fill="{light}"/>'
            + "".join(f'<path d="M140 {y} Q166 {y + 8} 192 {y}" fill="none" stroke="{base}" stroke-width="3" stroke-linecap="round"/>'
                      for y in (224, 244, 264))
            + stroked("M108 206 Q114 226 132 234 M220 206 Q214 226 196 234", white=17, ink_w=29, colour=base, shadow=False)
            + f'<path d="M112 212 Q116 222 124 228" fill="none" stroke="{light}" stroke-width="4" stroke-linecap="round"/>'
            + "".join(f'<path d="M{x} 298 v-7" stroke="{INK}" stroke-width="3.5" stroke-linecap="round"/>'
                      for x in (106, 126, 180, 200))
            + eye(128) + eye(194)
            + f'<ellipse cx="104" cy="146" rx="15" ry="9" fill="#ff6f91" fill-opacity="0.55"/>'
            + f'<ellipse cx="218" cy="146" rx="15" ry="9" fill="#ff6f91" fill-opacity="0.55"/>'
            + f'<path d="M140 146 Q161 166 182 146" fill="#c83e5e" stroke="{INK}" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/>'
            + f'<circle cx="152" cy="134" r="2.8" fill="{INK}"/><circle cx="170" cy="134" r="2.8" fill="{INK}"/>'
            + f'<ellipse cx="112" cy="78" rx="16" ry="9" fill="#ffffff" fill-opacity="0.4" transform="rotate(-25 112 78)"/>'
            + cap + DINO_TOUCH[colour])
    return body, defs


# one small touch each, so the four hatchlings are told apart by more than their colour
DINO_TOUCH = {
    "blue": f'<path d="M156 150 L161 158 L166 150 Z" fill="#ffffff" stroke="{INK}" stroke-width="2" stroke-linejoin="round"/>',
    "pink": "".join(f'<path d="M{x} 94 l{dx} -8" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>'
                    for x, dx in [(114, -6), (120, -3), (208, 6), (202, 3)]),
    "green": (f'<path d="M160 28 C160 18 162 10 166 4" fill="none" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>'
              f'<path d="M165 8 C176 -2 192 4 190 12 C180 16 170 14 165 8 Z" fill="#8ee05a" stroke="{INK}" stroke-width="3.5" stroke-linejoin="round"/>'),
    "yellow": "".join(f'<circle cx="{x}" cy="{y}" r="2.6" fill="#c47a18"/>'
                      for x, y in [(98, 140), (106, 148), (112, 139), (212, 140), (220, 148), (226, 139)]),
}


def dinos():
    for colour in EGGS:
        body, defs = dino_svg(colour)
        write(f"egg/dino_{colour}.svg", 320, 320, body, defs)


def altar():
    defs = (lin("top", [(0, "#aa9fcc"), (1, "#74699a")]) + lin("col", [(0, "#6f6496"), (0.5, "#8a7fb0"), (1, "#54497a")], x2=1, y2=0)
            + lin("base", [(0, "#74699a"), (1, "#4a4070")]) + blur("g", 5))
    rune = star_points(180, 134, 24, 10)
    body = (f'<ellipse cx="180" cy="226" rx="160" ry="12" fill="#000" fill-opacity="0.3"/>'
            + outlined([(rrect(40, 184, 280, 38, 12), "url(#base)"),
                        ('path d="M104 70 H256 L274 190 H86 Z"', "url(#col)"),
                        (rrect(24, 40, 312, 40, 16), "url(#top)")], width=OUT * 2)
            + f'<path d="M98 112 H262 M92 152 H268 M150 80 V112 M214 112 V152 M130 152 V188 M238 152 V188" stroke="{INK}" stroke-opacity="0.35" stroke-width="4" stroke-linecap="round"/>'
            + f'<path d="M40 50 H320" stroke="#ffffff" stroke-opacity="0.5" stroke-width="5" stroke-linecap="round"/>'
            + f'<path d="M62 196 H298" stroke="#ffffff" stroke-opacity="0.3" stroke-width="4" stroke-linecap="round"/>'
            + f'<polygon points="{rune}" fill="{ORANGE}" filter="url(#g)" opacity="0.9"/>'
            + f'<polygon points="{rune}" fill="{YOLK}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
            + "".join(f'<circle cx="{x}" cy="{y}" r="{r}" fill="#ffffff" fill-opacity="0.35"/>' for x, y, r in [(60, 60, 4), (76, 64, 2.5), (290, 62, 3)]))
    write("egg/altar.svg", 360, 240, body, defs)


# ----------------------------------------------------------------------------------------------------------
# UI: result pictures, item icons, buttons, panel, fever pieces.
def result_pictures():
    defs = rad("gold", [(0, "#fff3b0"), (0.5, "#ffc93a"), (1, "#e58d10")], cx=0.4, cy=0.3, r=0.8)
    pts = star_points(64, 68, 56, 24)
    body = (f'<polygon points="{pts}" fill="{INK}" stroke="{INK}" stroke-width="14" stroke-linejoin="round"/>'
            f'<polygon points="{pts}" fill="url(#gold)" stroke="#ffc93a" stroke-width="4" stroke-linejoin="round"/>'
            f'<path d="M44 50 L56 40" stroke="#ffffff" stroke-width="7" stroke-linecap="round" stroke-opacity="0.85"/>')
    write("ui/star.svg", 128, 128, body, defs)
    body = (f'<polygon points="{pts}" fill="{INK}" stroke="{INK}" stroke-width="14" stroke-linejoin="round"/>'
            f'<polygon points="{pts}" fill="#6f5ca8" stroke="#6f5ca8" stroke-width="4" stroke-linejoin="round"/>'
            f'<polygon points="{star_points(64, 70, 38, 16)}" fill="#3e3166" stroke="#3e3166" stroke-width="4" stroke-linejoin="round"/>'
            f'<path d="M44 50 L56 40" stroke="#ffffff" stroke-width="6" stroke-linecap="round" stroke-opacity="0.35"/>')
    write("ui/star_empty.svg", 128, 128, body)

    defs = lin("cg", [(0, "#fff1a0"), (0.45, "#ffc83a"), (1, "#d98412")])
    crown = "M36 150 L24 56 L80 98 L128 34 L176 98 L232 56 L220 150 Z"
    body = (outlined([(f'path d="{crown}"', "url(#cg)"), (rrect(30, 142, 196, 32, 12), "#ffb624")], width=OUT * 2)
            + "".join(f'<circle cx="{x}" cy="{y}" r="12" fill="{INK}"/><circle cx="{x}" cy="{y}" r="8.5" fill="{c}"/>'
                      f'<circle cx="{x - 3}" cy="{y - 3}" r="2.5" fill="#ffffff"/>'
                      for x, y, c in [(24, 50, "#ff6fa8"), (128, 28, SKY), (232, 50, "#63e08c")])
            + "".join(f'<path d="M{x} 158 l10 -10 l10 10 l-10 10 Z" fill="{c}" stroke="{INK}" stroke-width="3.5" stroke-linejoin="round"/>'
                      for x, c in [(56, "#ff6fa8"), (118, SKY), (180, "#63e08c")])
            + f'<path d="M52 110 L46 70" stroke="#ffffff" stroke-width="6" stroke-linecap="round" stroke-opacity="0.7"/>')
    write("ui/crown.svg", 256, 192, body, defs)

    defs = rad("bone", [(0, "#ffffff"), (0.6, "#f3eadb"), (1, "#d2c4ad")], cx=0.4, cy=0.3, r=0.8)
    body = (outlined([('path d="M128 24 C196 24 226 70 226 116 C226 150 208 170 190 178 V206 C190 222 178 230 164 230 '
                       'H92 C78 230 66 222 66 206 V178 C48 170 30 150 30 116 C30 70 60 24 128 24 Z"', "url(#bone)")])
            + f'<ellipse cx="90" cy="124" rx="30" ry="32" fill="#3a2d5c"/><ellipse cx="166" cy="124" rx="30" ry="32" fill="#3a2d5c"/>'
            + f'<circle cx="100" cy="114" r="10" fill="#ffffff"/><circle cx="176" cy="114" r="10" fill="#ffffff"/>'
            + f'<circle cx="82" cy="136" r="4.5" fill="#ffffff"/><circle cx="158" cy="136" r="4.5" fill="#ffffff"/>'
            + f'<path d="M118 168 L128 154 L138 168 Z" fill="#3a2d5c" stroke="#3a2d5c" stroke-width="5" stroke-linejoin="round"/>'
            + f'<path d="M92 192 Q128 208 164 192" fill="none" stroke="#3a2d5c" stroke-width="6" stroke-linecap="round"/>'
            + "".join(f'<path d="M{x} 197 v16" stroke="#3a2d5c" stroke-width="5" stroke-linecap="round"/>' for x in (112, 128, 144))
            + f'<ellipse cx="60" cy="146" rx="12" ry="7" fill="#ff8fb0" fill-opacity="0.6"/><ellipse cx="196" cy="146" rx="12" ry="7" fill="#ff8fb0" fill-opacity="0.6"/>'
            + f'<path d="M150 34 L144 52 L156 60" fill="none" stroke="#b9a990" stroke-width="4" stroke-linecap="round" stroke-linejoin="round"/>'
            + f'<ellipse cx="80" cy="62" rx="16" ry="9" fill="#ffffff" fill-opacity="0.8" transform="rotate(-30 80 62)"/>')
    write("ui/skull.svg", 256, 256, body, defs)


def badge(defs_id, top, bottom, rim):
    return (rad(defs_id, [(0, top), (1, bottom)], cx=0.5, cy=0.3, r=0.75),
            f'<circle cx="64" cy="68" r="58" fill="#000" fill-opacity="0.3"/>'
            f'<circle cx="64" cy="64" r="58" fill="{INK}"/>'
            f'<circle cx="64" cy="64" r="53" fill="url(#{defs_id})"/>'
            f'<circle cx="64" cy="64" r="49" fill="none" stroke="{rim}" stroke-width="3" stroke-opacity="0.7"/>'
            f'<path d="M30 44 A40 40 0 0 1 74 20" fill="none" stroke="#ffffff" stroke-opacity="0.45" stroke-width="6" stroke-linecap="round"/>')


def item_icons():
    d, b = badge("bd", "#7b5cc4", "#3a2a6a", LILAC)
    gold = rad("gold", [(0, "#fff3b0"), (0.5, "#ffc93a"), (1, "#e58d10")], cx=0.4, cy=0.3, r=0.8)
    pts = star_points(56, 62, 34, 15)
    x2 = "M84 78 L100 96 M100 78 L84 96"
    two = "M104 74 C106 66 118 66 118 74 C118 80 110 84 104 96 H119"
    body = (b + f'<polygon points="{pts}" fill="{INK}" stroke="{INK}" stroke-width="11" stroke-linejoin="round"/>'
            f'<polygon points="{pts}" fill="url(#gold)" stroke="#ffc93a" stroke-width="3" stroke-linejoin="round"/>'
            + stroked(x2, white=5, ink_w=10, shadow=False) + stroked(two, white=5, ink_w=10, shadow=False))
    write("ui/item_double_score.svg", 128, 128, body, d + gold)

    d, b = badge("bd", "#5fb6ff", "#2c4f9e", "#bfe6ff")
    wood = "#c98a4a"
    body = (b + outlined([(rrect(36, 24, 56, 12, 5), wood), (rrect(36, 92, 56, 12, 5), wood),
                          ('path d="M44 36 H84 C84 56 70 60 70 64 C70 68 84 72 84 92 H44 C44 72 58 68 58 64 C58 60 44 56 44 36 Z"', "#e8f8ff")], width=8)
            + f'<path d="M50 46 H78 C76 54 66 58 64 62 C62 58 52 54 50 46 Z" fill="{YOLK}"/>'
            + f'<path d="M64 66 V84" stroke="{YOLK}" stroke-width="3"/>'
            + f'<path d="M48 90 C52 80 76 80 80 90 Z" fill="{YOLK}"/>'
            + f'<path d="M50 40 C52 50 56 54 58 56" fill="none" stroke="#ffffff" stroke-width="3" stroke-linecap="round"/>')
    write("ui/item_stop_timer.svg", 128, 128, body, d)

    d, b = badge("bd", "#8ee05a", "#2f7a3a", "#dfffc0")
    body = (b + f'<path d="M74 74 L98 98" stroke="{INK}" stroke-width="24" stroke-linecap="round"/>'
            + f'<path d="M74 74 L98 98" stroke="#b0642c" stroke-width="13" stroke-linecap="round"/>'
            + outlined([('circle cx="56" cy="56" r="28"', "#ffc93a")], width=10)
            + f'<circle cx="56" cy="56" r="20" fill="#d8f6ff"/>'
            + f'<path d="M44 50 A13 13 0 0 1 56 40" fill="none" stroke="#ffffff" stroke-width="5" stroke-linecap="round"/>'
            + f'<polygon points="{star_points(64, 62, 8, 3, n=4)}" fill="#ffffff"/>')
    write("ui/item_hint.svg", 128, 128, body, d)

    # cool-down cover: the code fills it radially over an icon while the item recharges
    write("ui/item_cooldown.svg", 128, 128, f'<circle cx="64" cy="64" r="53" fill="{NIGHT}" fill-opacity="0.7"/>')
    # glow ring behind an item whose effect is running
    write("ui/item_active_glow.svg", 160, 160,
          f'<circle cx="80" cy="80" r="62" fill="none" stroke="{YOLK}" stroke-width="14" filter="url(#g)"/>'
          f'<circle cx="80" cy="80" r="62" fill="none" stroke="#fff6c0" stroke-width="4"/>', blur("g", 6))


BUTTONS = {
    # name: (top colour, bottom colour, icon)
    "pause": ("#6fd0ff", "#2f7fd0"),
    "help": ("#8ee05a", "#2f8a3f"),
    "notepad": ("#ffd65a", "#e08a12"),
    "close": ("#ff7a6a", "#d12f3a"),
    "replay": ("#7be08e", "#23955a"),
    "rank": ("#c59bff", "#6a3fc4"),
    "exit": ("#ff9ac6", "#d44a8a"),
    "info": ("#7fe3d6", "#2a9d9a"),
    "option": ("#b7c2d8", "#5d6a8a"),
    "shop": ("#ffb36a", "#d86a1a"),
    "eye": ("#9ec0ff", "#4a6ad0"),
}


def button_icon(name):
    if name == "pause":
        return stroked("M50 42 V86 M78 42 V86", white=12, ink_w=22)
    if name == "help":
        return stroked("M48 48 C48 30 80 30 80 48 C80 60 64 60 64 74", white=11, ink_w=21) + dots([(64, 92)], 6.5, 5)
    if name == "close":
        return stroked("M46 46 L82 82 M82 46 L46 82", white=12, ink_w=22)
    if name == "replay":
        return (stroked("M86 52 A26 26 0 1 0 90 72", white=11, ink_w=21)
                + f'<polygon points="78,36 98,56 74,62" fill="{INK}" stroke="{INK}" stroke-width="10" stroke-linejoin="round"/>'
                + f'<polygon points="79,42 92,55 77,58" fill="#ffffff" stroke="#ffffff" stroke-width="4" stroke-linejoin="round"/>')
    if name == "notepad":
        return (outlined([(rrect(38, 34, 46, 60, 6), "#ffffff")], width=9)
                + "".join(f'<path d="M46 {y} H76" stroke="#9aa6d6" stroke-width="4" stroke-linecap="round"/>' for y in (52, 64, 76))
                + f'<path d="M44 34 V28 M56 34 V28 M68 34 V28 M80 34 V28" stroke="{INK}" stroke-width="6" stroke-linecap="round"/>'
                + outlined([('path d="M92 46 L102 56 L74 86 L62 90 L64 76 Z"', "#ff8a3d")], width=8)
                + f'<path d="M64 76 L74 86 L62 90 Z" fill="{CREAM}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>')
    if name == "rank":
        return (outlined([(rrect(30, 66, 22, 28, 3), "#ffffff"), (rrect(52, 50, 24, 44, 3), "#fff2a0"),
                          (rrect(76, 74, 22, 20, 3), "#ffffff")], width=8)
                + f'<polygon points="{star_points(64, 34, 12, 5)}" fill="{YOLK}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
                + f'<path d="M64 60 V78" stroke="#e0a020" stroke-width="5" stroke-linecap="round"/>')
    if name == "exit":
        return (outlined([('path d="M30 62 L64 32 L98 62 H90 V94 H38 V62 Z"', "#ffffff")], width=9)
                + f'<{rrect(56, 70, 16, 24, 4)} fill="#d44a8a" stroke="{INK}" stroke-width="3"/>'
                + f'<path d="M76 44 V34 H86 V52" fill="#ffffff" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>')
    if name == "info":
        return (stroked("M64 56 V88", white=12, ink_w=22) + dots([(64, 38)], 8, 5))
    if name == "option":
        teeth = "".join(
            f'<{rrect(58, 26, 12, 18, 3)} fill="#ffffff" stroke="{INK}" stroke-width="4" transform="rotate({a} 64 64)"/>'
            for a in range(0, 360, 45))
        return (teeth + f'<circle cx="64" cy="64" r="24" fill="#ffffff" stroke="{INK}" stroke-width="6"/>'
                + f'<circle cx="64" cy="64" r="9" fill="#5d6a8a" stroke="{INK}" stroke-width="4"/>')
    if name == "shop":
        return (outlined([('path d="M36 52 H92 L86 92 H42 Z"', "#ffffff")], width=9)
                + f'<path d="M50 52 V44 A14 14 0 0 1 78 44 V52" fill="none" stroke="{INK}" stroke-width="6" stroke-linecap="round"/>'
                + f'<polygon points="{star_points(64, 72, 10, 4.5)}" fill="{YOLK}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>')
    if name == "eye":
        return (outlined([('path d="M28 64 Q64 30 100 64 Q64 98 28 64 Z"', "#ffffff")], width=9)
                + f'<circle cx="64" cy="64" r="13" fill="#4a6ad0" stroke="{INK}" stroke-width="4"/>'
                + f'<circle cx="59" cy="59" r="4" fill="#ffffff"/>')
    raise KeyError(name)


def lobby_icons():
    # Speaker with waves (on) or a cross (off), and the padlock of a locked sub-stage.
    speaker = outlined([('path d="M26 52 H42 L64 34 V94 L42 76 H26 Z"', "#ffffff")], width=9)
    write("ui/icon_sound_on.svg", 128, 128,
          speaker + stroked("M76 50 Q86 64 76 78 M86 40 Q102 64 86 88", white=7, ink_w=15, shadow=False))
    write("ui/icon_sound_off.svg", 128, 128,
          speaker + stroked("M78 50 L102 78 M102 50 L78 78", white=8, ink_w=17, colour="#ff7a6a", shadow=False))
    body = (f'<path d="M44 58 V44 A20 20 0 0 1 84 44 V58" fill="none" stroke="{INK}" stroke-width="18" stroke-linecap="round"/>'
            f'<path d="M44 58 V44 A20 20 0 0 1 84 44 V58" fill="none" stroke="#c9c2dc" stroke-width="8" stroke-linecap="round"/>'
            + outlined([(rrect(30, 56, 68, 52, 12), YOLK)], width=9)
            + f'<circle cx="64" cy="78" r="7" fill="{INK}"/><path d="M64 80 V94" stroke="{INK}" stroke-width="6" stroke-linecap="round"/>')
    write("ui/icon_lock.svg", 128, 128, body)


def buttons():
    for name, (top, bottom) in BUTTONS.items():
        defs = rad("bt", [(0, top), (1, bottom)], cx=0.5, cy=0.3, r=0.75)
        body = (f'<circle cx="64" cy="70" r="58" fill="#000" fill-opacity="0.3"/>'
                f'<circle cx="64" cy="66" r="58" fill="{INK}"/>'
                f'<circle cx="64" cy="66" r="53" fill="{bottom}"/>'
                f'<circle cx="64" cy="61" r="53" fill="{INK}"/>'
                f'<circle cx="64" cy="61" r="50" fill="url(#bt)"/>'
                f'<path d="M32 40 A38 38 0 0 1 70 22" fill="none" stroke="#ffffff" stroke-opacity="0.55" stroke-width="6" stroke-linecap="round"/>'
                f'<g transform="translate(0 -3)">{button_icon(name)}</g>')
        write(f"ui/button_{name}.svg", 128, 128, body, defs)


def panel():
    # Nine-slice: 48 px corners, even 8 px border, flat fill so the stretched middle matches the corners.
    body = (f'<{rrect(4, 4, 184, 184, 36)} fill="{INK}"/>'
            f'<{rrect(8, 8, 176, 176, 32)} fill="#8f76e0"/>'
            f'<{rrect(14, 14, 164, 164, 27)} fill="{PLUM}"/>'
            f'<{rrect(18, 18, 156, 156, 23)} fill="none" stroke="#ffffff" stroke-opacity="0.12" stroke-width="2"/>')
    write("ui/panel.svg", 192, 192, body)


def letters(chars, x0, y0, s):
    """Block capitals from centre lines in a 36 x 60 box, scaled by s."""
    shapes = {"F": "M0 60 V0 H32 M0 28 H24", "E": "M32 0 H0 V60 H32 M0 30 H26", "V": "M0 0 L18 60 L36 0",
              "R": "M0 60 V0 H18 C36 0 36 30 18 30 H2 M18 30 L34 60",
              "C": "M34 9 C26 -3 0 -3 0 30 C0 63 26 63 34 51", "O": "M18 0 C40 0 40 60 18 60 C-4 60 -4 0 18 0 Z",
              "M": "M0 60 V0 L18 34 L36 0 V60", "B": "M0 30 V0 H16 C32 0 32 30 16 30 H0 V60 H20 C38 60 38 30 18 30"}
    d = ""
    x = x0
    for ch in chars:
        d += f'<path d="{shapes[ch]}" transform="translate({x} {y0}) scale({s})"/>'
        x += 52 * s
    return d


def fever():
    defs = (lin("rb", [(0, "#ffd24a"), (0.5, ORANGE), (1, RED)]) + lin("rbd", [(0, "#c8300a"), (1, "#8a1e10")])
            + lin("flame", [(0, RED), (1, ORANGE)]) + blur("g", 8))
    w, h = 1200, 260
    flames = ""
    for i in range(13):
        x = 170 + i * 72
        t = 8 + (i % 3) * 14
        flames += (f'<path d="M{x} 86 C{x - 14} 60 {x + 4} 44 {x + 16} {t} C{x + 22} 40 {x + 50} 56 {x + 40} 86 Z" '
                   f'fill="url(#flame)" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
                   f'<path d="M{x + 10} 86 C{x + 4} 72 {x + 14} 64 {x + 19} {t + 36} C{x + 26} 64 {x + 36} 72 {x + 30} 86 Z" fill="{YOLK}"/>')
    word = letters("FEVER", 0, 0, 1)
    body = (flames
            # folded ribbon ends behind the band
            + f'<path d="M120 100 L20 100 L60 150 L20 200 L160 200 Z" fill="url(#rbd)" stroke="{INK}" stroke-width="7" stroke-linejoin="round"/>'
            + f'<path d="M1080 100 L1180 100 L1140 150 L1180 200 L1040 200 Z" fill="url(#rbd)" stroke="{INK}" stroke-width="7" stroke-linejoin="round"/>'
            + f'<path d="M110 70 Q600 40 1090 70 L1090 200 Q600 170 110 200 Z" fill="url(#rb)" stroke="{INK}" stroke-width="8" stroke-linejoin="round"/>'
            + f'<path d="M140 88 Q600 60 1060 88" fill="none" stroke="#fff3b0" stroke-width="6" stroke-linecap="round" stroke-opacity="0.8"/>'
            + f'<g transform="translate(425 86) scale(1.55)">'
            f'<g fill="none" stroke="#000" stroke-opacity="0.3" stroke-width="20" stroke-linecap="round" stroke-linejoin="round" transform="translate(0 3)">{word}</g>'
            f'<g fill="none" stroke="{INK}" stroke-width="20" stroke-linecap="round" stroke-linejoin="round">{word}</g>'
            f'<g fill="none" stroke="#ffffff" stroke-width="10" stroke-linecap="round" stroke-linejoin="round">{word}</g></g>'
            + "".join(f'<polygon points="{star_points(x, y, r, r * 0.45)}" fill="{YOLK}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
                      for x, y, r in [(230, 136, 22), (970, 136, 22)]))
    write("ui/fever_banner.svg", w, h, body, defs)

    # Gauge: draw the frame, then the fill over its track (both 720 x 96, track (18, 18)-(702, 78)).
    defs = lin("fr", [(0, "#9a82ea"), (1, "#5b3f9c")])
    body = (f'<{rrect(2, 4, 716, 90, 45)} fill="#000" fill-opacity="0.3"/>'
            f'<{rrect(2, 2, 716, 88, 44)} fill="{INK}"/>'
            f'<{rrect(7, 7, 706, 78, 39)} fill="url(#fr)"/>'
            f'<{rrect(16, 16, 688, 64, 32)} fill="{INK}"/>'
            f'<{rrect(18, 18, 684, 60, 30)} fill="{NIGHT}"/>'
            f'<path d="M40 12 H680" stroke="#ffffff" stroke-opacity="0.4" stroke-width="3" stroke-linecap="round"/>')
    write("ui/fever_gauge_frame.svg", 720, 96, body, defs)
    defs = lin("fl", [(0, ORANGE), (1, RED)], x2=1, y2=0) + lin("gl", [(0, "#ffffff", 0.55), (1, "#ffffff", 0)])
    body = (f'<{rrect(18, 18, 684, 60, 30)} fill="url(#fl)"/>'
            f'<{rrect(30, 24, 660, 20, 10)} fill="url(#gl)"/>')
    write("ui/fever_gauge_fill.svg", 720, 96, body, defs)
    # the trailing shadow that follows the fill down
    write("ui/fever_gauge_shadow.svg", 720, 96, f'<{rrect(18, 18, 684, 60, 30)} fill="#ffffff" fill-opacity="0.55"/>')

    # Strip: 512 x 96, period 64 px horizontally, so it tiles seamlessly.
    stripes = "".join(f'<polygon points="{x},8 {x + 32},8 {x + 2},88 {x - 30},88" fill="{RED}"/>' for x in range(0, 512 + 64, 64))
    twinkles = "".join(f'<polygon points="{star_points(x, 48, 9, 3.5, n=4)}" fill="#fff6c0"/>' for x in range(48, 512, 128))
    body = (f'<rect x="0" y="8" width="512" height="80" fill="{ORANGE}"/>{stripes}{twinkles}'
            f'<rect x="0" y="0" width="512" height="10" fill="{INK}"/><rect x="0" y="86" width="512" height="10" fill="{INK}"/>'
            f'<rect x="0" y="10" width="512" height="4" fill="#fff3b0" fill-opacity="0.7"/>')
    write("ui/fever_strip.svg", 512, 96, body)


def hud_pieces():
    # "COMBO" word beside the combo number, yolk letters with the ink outline
    word = letters("COMBO", 0, 0, 1)
    defs = lin("cw", [(0, "#fff6c0"), (0.5, YOLK), (1, ORANGE)])
    body = (f'<g transform="translate(22 22) scale(1.4)">'
            f'<g fill="none" stroke="#000" stroke-opacity="0.3" stroke-width="22" stroke-linecap="round" stroke-linejoin="round" transform="translate(0 3)">{word}</g>'
            f'<g fill="none" stroke="{INK}" stroke-width="22" stroke-linecap="round" stroke-linejoin="round">{word}</g>'
            f'<g fill="none" stroke="url(#cw)" stroke-width="11" stroke-linecap="round" stroke-linejoin="round">{word}</g></g>'
            f'<polygon points="{star_points(392, 22, 16, 6, n=4)}" fill="#ffffff"/>')
    write("ui/combo.svg", 420, 132, body, defs)

    # timer and score labels of the head-up display
    body = (outlined([('circle cx="48" cy="52" r="36"', "#ffffff"), (rrect(38, 6, 20, 12, 4), "#ffffff")], width=10)
            + f'<circle cx="48" cy="52" r="28" fill="#e8f4ff"/>'
            + f'<path d="M48 52 V32 M48 52 L62 60" stroke="{INK}" stroke-width="6" stroke-linecap="round"/>'
            + f'<circle cx="48" cy="52" r="5" fill="{RED}"/>'
            + f'<path d="M28 34 A26 26 0 0 1 44 26" fill="none" stroke="#ffffff" stroke-width="4" stroke-linecap="round"/>')
    write("ui/icon_timer.svg", 96, 96, body)
    defs = rad("gold", [(0, "#fff3b0"), (0.5, "#ffc93a"), (1, "#e58d10")], cx=0.4, cy=0.3, r=0.8)
    pts = star_points(48, 51, 40, 17)
    body = (f'<polygon points="{pts}" fill="{INK}" stroke="{INK}" stroke-width="12" stroke-linejoin="round"/>'
            f'<polygon points="{pts}" fill="url(#gold)" stroke="#ffc93a" stroke-width="3" stroke-linejoin="round"/>'
            f'<path d="M34 40 L42 33" stroke="#ffffff" stroke-width="5" stroke-linecap="round"/>')
    write("ui/icon_score.svg", 96, 96, body, defs)

    # uses left, a small round badge on the item's corner
    body = (f'<circle cx="24" cy="25" r="21" fill="#000" fill-opacity="0.3"/>'
            f'<circle cx="24" cy="24" r="21" fill="{INK}"/><circle cx="24" cy="24" r="17" fill="{RED}"/>'
            f'<path d="M14 16 A12 12 0 0 1 26 10" fill="none" stroke="#ffffff" stroke-opacity="0.6" stroke-width="3" stroke-linecap="round"/>')
    write("ui/item_count_badge.svg", 48, 48, body)

    # rank screen: medals for the first three rows and the highlight behind the pupil's own row (nine-slice, 32 px)
    for n, (top, bottom) in enumerate([("#fff1a0", "#e5a214"), ("#f4f6fb", "#9aa3b8"), ("#ffc99a", "#b8672e")], 1):
        defs = rad("m", [(0, top), (1, bottom)], cx=0.4, cy=0.3, r=0.8)
        num = {1: "M42 36 L50 30 V66", 2: "M38 38 C38 28 58 28 58 38 C58 46 48 52 38 66 H60", 3: "M38 34 C44 26 58 28 58 38 C58 44 52 48 47 48 C54 48 60 52 60 58 C60 70 42 70 38 62"}[n]
        body = (f'<path d="M30 4 L20 40 H44 L48 4 Z" fill="{SKY}" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
                f'<path d="M66 4 L76 40 H52 L48 4 Z" fill="#ff6fa8" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
                + outlined([('circle cx="48" cy="56" r="34"', "url(#m)")], width=10)
                + f'<circle cx="48" cy="56" r="26" fill="none" stroke="#ffffff" stroke-opacity="0.5" stroke-width="3"/>'
                + f'<g transform="translate(-1 2) scale(1) translate(0 -1)">{stroked(num, white=6, ink_w=12, shadow=False)}</g>')
        write(f"ui/medal_{n}.svg", 96, 96, body, defs)
    body = (f'<{rrect(2, 2, 92, 92, 20)} fill="{INK}"/><{rrect(6, 6, 84, 84, 16)} fill="{YOLK}"/>'
            f'<{rrect(10, 10, 76, 76, 12)} fill="#5b3f9c"/>')
    write("ui/rank_row_mine.svg", 96, 96, body)
    body = f'<{rrect(2, 2, 92, 92, 20)} fill="#3a2d5c"/><{rrect(6, 6, 84, 84, 16)} fill="{PLUM}"/>'
    write("ui/rank_row.svg", 96, 96, body)


def ribbons():
    for name, (top, bottom, ends) in {"win": ("#ffe27a", ORANGE, "#d9670a"), "lose": ("#c9b8f5", "#7a62c4", "#4f3b8e")}.items():
        defs = lin("rb", [(0, top), (1, bottom)])
        body = (f'<path d="M110 50 L10 50 L50 95 L10 140 L150 140 Z" fill="{ends}" stroke="{INK}" stroke-width="7" stroke-linejoin="round"/>'
                f'<path d="M690 50 L790 50 L750 95 L790 140 L650 140 Z" fill="{ends}" stroke="{INK}" stroke-width="7" stroke-linejoin="round"/>'
                f'<path d="M100 30 Q400 6 700 30 L700 130 Q400 106 100 130 Z" fill="url(#rb)" stroke="{INK}" stroke-width="8" stroke-linejoin="round"/>'
                f'<path d="M130 44 Q400 22 670 44" fill="none" stroke="#ffffff" stroke-opacity="0.6" stroke-width="6" stroke-linecap="round"/>')
        write(f"ui/ribbon_{name}.svg", 800, 160, body, defs)


def result_rank_pictures():
    # glow behind the skull (the crown has the countdown burst): soft white, tinted and pulsed by the code
    defs = rad("gw", [(0, "#ffffff", 0.95), (0.45, "#ffffff", 0.45), (1, "#ffffff", 0)])
    write("ui/result_glow.svg", 256, 256, '<circle cx="128" cy="128" r="128" fill="url(#gw)"/>', defs)

    # items used: the three item badges in a fan, the star one in front
    defs = (rad("b1", [(0, "#7be08e"), (1, "#23955a")], cy=0.3, r=0.75) + rad("b2", [(0, "#6fd0ff"), (1, "#2f7fd0")], cy=0.3, r=0.75)
            + rad("b3", [(0, "#c59bff"), (1, "#5b3f9c")], cy=0.3, r=0.75))
    body = (outlined([('circle cx="66" cy="36" r="22"', "url(#b1)")], width=8)
            + f'<path d="M58 30 A8 8 0 1 1 66 44 M69 44 L76 51" fill="none" stroke="#ffffff" stroke-width="4" stroke-linecap="round"/>'
            + outlined([('circle cx="30" cy="40" r="22"', "url(#b2)")], width=8)
            + f'<path d="M22 30 H38 L22 50 H38 Z" fill="{YOLK}" stroke="#ffffff" stroke-width="3" stroke-linejoin="round"/>'
            + outlined([('circle cx="48" cy="62" r="28"', "url(#b3)")], width=8)
            + f'<polygon points="{star_points(48, 63, 17, 7)}" fill="{YOLK}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>'
            + f'<path d="M30 50 A22 22 0 0 1 44 38" fill="none" stroke="#ffffff" stroke-opacity="0.6" stroke-width="4" stroke-linecap="round"/>')
    write("ui/icon_items.svg", 96, 96, body, defs)

    # candy buttons of the rank screen, drawn like the round buttons of the stage screen
    icons = {
        "back": stroked("M78 40 L50 64 L78 88", white=13, ink_w=23),
        "result": (outlined([(rrect(36, 30, 56, 68, 8), "#ffffff")], width=9)
                   + f'<polygon points="{star_points(64, 56, 15, 6.5)}" fill="{YOLK}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
                   + "".join(f'<path d="M48 {y} H80" stroke="#9aa6d6" stroke-width="5" stroke-linecap="round"/>' for y in (80, 89))),
    }
    for name, (top, bottom) in {"back": ("#ffd65a", "#e08a12"), "result": ("#6fd0ff", "#2f7fd0")}.items():
        defs = rad("bt", [(0, top), (1, bottom)], cx=0.5, cy=0.3, r=0.75)
        body = (f'<circle cx="64" cy="70" r="58" fill="#000" fill-opacity="0.3"/>'
                f'<circle cx="64" cy="66" r="58" fill="{INK}"/>'
                f'<circle cx="64" cy="66" r="53" fill="{bottom}"/>'
                f'<circle cx="64" cy="61" r="53" fill="{INK}"/>'
                f'<circle cx="64" cy="61" r="50" fill="url(#bt)"/>'
                f'<path d="M32 40 A38 38 0 0 1 70 22" fill="none" stroke="#ffffff" stroke-opacity="0.55" stroke-width="6" stroke-linecap="round"/>'
                f'<g transform="translate(0 -3)">{icons[name]}</g>')
        write(f"ui/button_{name}.svg", 128, 128, body, defs)

    # pill behind a button's icon and label: light greys so the code's colour reads as candy (nine-slice 60 px)
    defs = lin("pl", [(0, "#ffffff"), (1, "#d6d6d6")]) + lin("lip", [(0, "#a8a8a8"), (1, "#8a8a8a")])
    body = (f'<{rrect(4, 10, 120, 114, 54)} fill="#000" fill-opacity="0.28"/>'
            f'<{rrect(4, 4, 120, 114, 54)} fill="{INK}"/>'
            f'<{rrect(9, 9, 110, 104, 49)} fill="url(#lip)"/>'
            f'<{rrect(9, 9, 110, 94, 47)} fill="url(#pl)"/>'
            f'<path d="M34 22 H94" stroke="#ffffff" stroke-width="6" stroke-linecap="round"/>')
    write("ui/pill.svg", 128, 128, body, defs)

    # inset strip behind a line of the result (nine-slice 32 px)
    body = (f'<{rrect(2, 2, 92, 92, 24)} fill="#120d1f" fill-opacity="0.55"/>'
            f'<{rrect(2, 2, 92, 92, 24)} fill="none" stroke="#ffffff" stroke-opacity="0.10" stroke-width="2"/>'
            f'<path d="M24 90 H72" stroke="#ffffff" stroke-opacity="0.14" stroke-width="3" stroke-linecap="round"/>')
    write("ui/inset.svg", 96, 96, body)

    # the list's scroll bar: a dark track and a yolk thumb, both 24 wide (nine-slice 12 px)
    write("ui/scroll_track.svg", 24, 96, f'<{rrect(4, 2, 16, 92, 8)} fill="#120d1f" fill-opacity="0.6"/>')
    body = (f'<{rrect(2, 2, 20, 92, 10)} fill="{INK}"/><{rrect(5, 5, 14, 86, 7)} fill="{YOLK}"/>'
            f'<path d="M9 14 V40" stroke="#ffffff" stroke-opacity="0.7" stroke-width="3" stroke-linecap="round"/>')
    write("ui/scroll_thumb.svg", 24, 96, body)

    # the list's edges fade into the card's plum, so rows slide in and out softly (stretch it sideways)
    defs = lin("fd", [(0, PLUM, 1), (1, PLUM, 0)])
    write("ui/list_fade.svg", 64, 64, '<rect x="0" y="0" width="64" height="64" fill="url(#fd)"/>', defs)


def help_pictures():
    # flame for fever in the help panel and beside the gauge
    defs = lin("fl", [(0, YOLK), (0.5, ORANGE), (1, RED)], y1=1, y2=0)
    body = ('<g transform="translate(4 6) scale(0.92)">' + outlined([('path d="M48 90 C24 90 12 74 14 56 C16 40 28 32 30 16 C40 24 44 34 42 44 C50 36 52 20 48 4 '
                       'C68 16 84 38 82 60 C80 78 68 90 48 90 Z"', "url(#fl)")], width=10)
            + f'<path d="M48 84 C36 84 30 76 32 66 C34 58 42 54 44 44 C56 54 64 62 62 72 C60 80 54 84 48 84 Z" fill="#fff3b0"/></g>')
    write("ui/icon_fever.svg", 96, 96, body, defs)

    # a matching pair for the rules page: an expression card and its answer card joined by a check
    def card(x, glyph_names):
        out = (f'<{rrect(x, 20, 192, 149, 24)} fill="{INK}"/><{rrect(x + 4, 24, 184, 141, 20)} fill="{FRAME}"/>'
               f'<{rrect(x + 12, 31, 168, 120, 14)} fill="none" stroke="#5a4e6e" stroke-width="3"/>')
        adv = [0.7 if a.isdigit() and b.isdigit() else 0.9 for a, b in zip(glyph_names, glyph_names[1:])]
        g = 50
        gx = x + 96 - (sum(adv) * g + g) / 2
        for n, step in zip(glyph_names, adv + [0]):
            d = GLYPHS[n]
            inner = (stroked(d, white=8, ink_w=15) if d else "") + (dots(GLYPH_DOTS[n], 5.5, 3.5) if n in GLYPH_DOTS else "")
            out += f'<g transform="translate({gx:.1f} {94.5 - g / 2}) scale({g / 64})">{inner}</g>'
            gx += step * g
        return out
    body = (card(4, ["3", "plus", "4"]) + card(364, ["7"])
            + f'<path d="M206 94 H362" stroke="{INK}" stroke-width="14" stroke-linecap="round" stroke-dasharray="2 22"/>'
            + f'<path d="M206 94 H362" stroke="{YOLK}" stroke-width="7" stroke-linecap="round" stroke-dasharray="2 22"/>'
            + f'<circle cx="280" cy="94" r="30" fill="{INK}"/><circle cx="280" cy="94" r="25" fill="#63e08c"/>'
            + f'<path d="M266 94 l10 10 l18 -20" fill="none" stroke="{INK}" stroke-width="11" stroke-linecap="round" stroke-linejoin="round"/>'
            + f'<path d="M266 94 l10 10 l18 -20" fill="none" stroke="#ffffff" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/>')
    write("ui/help_pair.svg", 560, 190, body)


def countdown():
    defs = (rad("cd", [(0, "#422e84"), (0.8, "#30235e"), (1, "#241a4c")], cx=0.5, cy=0.4, r=0.6) + blur("g", 10))
    ticks = "".join(f'<circle cx="{200 + 150 * math.cos(math.radians(a)):.1f}" cy="{200 + 150 * math.sin(math.radians(a)):.1f}" r="6" fill="{YOLK}"/>'
                    for a in range(0, 360, 30))
    body = (f'<circle cx="200" cy="200" r="180" fill="{ORANGE}" opacity="0.5" filter="url(#g)"/>'
            f'<circle cx="200" cy="200" r="176" fill="{INK}"/>'
            f'<circle cx="200" cy="200" r="168" fill="{YOLK}"/>'
            f'<circle cx="200" cy="200" r="160" fill="{INK}"/>'
            f'<circle cx="200" cy="200" r="156" fill="url(#cd)"/>{ticks}'
            f'<path d="M96 120 A124 124 0 0 1 220 78" fill="none" stroke="#ffffff" stroke-opacity="0.3" stroke-width="10" stroke-linecap="round"/>')
    write("ui/countdown_circle.svg", 400, 400, body, defs)
    defs = rad("bf", [(0, "#ffffff", 0.95), (0.35, YOLK, 0.85), (1, ORANGE, 0)])
    rays = ""
    for i in range(16):
        a0, a1 = math.radians(i * 22.5 - 4), math.radians(i * 22.5 + 4)
        r = 250 if i % 2 == 0 else 190
        rays += f'<polygon points="256,256 {256 + r * math.cos(a0):.1f},{256 + r * math.sin(a0):.1f} {256 + r * math.cos(a1):.1f},{256 + r * math.sin(a1):.1f}"/>'
    body = (f'<g fill="url(#bf)">{rays}</g><circle cx="256" cy="256" r="90" fill="url(#bf)"/>')
    write("ui/countdown_burst.svg", 512, 512, body, defs)


# ----------------------------------------------------------------------------------------------------------
def board_pieces():
    body = (f'<{rrect(4, 4, 184, 184, 40)} fill="{NIGHT}" fill-opacity="0.55"/>'
            f'<{rrect(6, 6, 180, 180, 38)} fill="none" stroke="{LILAC}" stroke-opacity="0.45" stroke-width="4"/>')
    write("stage/board_panel.svg", 192, 192, body)
    body = (f'<{rrect(2, 4, 156, 156, 40)} fill="#000" fill-opacity="0.3"/>'
            f'<{rrect(2, 2, 156, 156, 40)} fill="{INK}"/><{rrect(7, 7, 146, 146, 35)} fill="{PLUM}"/>'
            f'<path d="M36 16 H124" stroke="#ffffff" stroke-opacity="0.25" stroke-width="4" stroke-linecap="round"/>')
    write("stage/instruction_bar.svg", 160, 160, body)
    body = (f'<{rrect(3, 3, 90, 90, 16)} fill="{NIGHT}" fill-opacity="0.6"/>'
            f'<{rrect(4, 4, 88, 88, 15)} fill="none" stroke="{YOLK}" stroke-width="4" stroke-dasharray="10 7" stroke-linecap="round"/>')
    write("stage/blank_box.svg", 96, 96, body)


def stage_background():
    w, h = 1920, 1080
    defs = (lin("sky", [(0, "#120e24"), (0.55, "#231a42"), (1, "#3a2862")])
            + rad("neb", [(0, "#8a4fc8", 0.35), (1, "#8a4fc8", 0)])
            + rad("neb2", [(0, "#ff6fa8", 0.18), (1, "#ff6fa8", 0)])
            + rad("moonglow", [(0, "#fff3c0", 0.45), (1, "#fff3c0", 0)])
            + rad("lava", [(0, RED, 0.55), (1, RED, 0)]) + blur("b", 1.2)
            + '<mask id="crescent"><rect width="1920" height="1080" fill="#fff"/><circle cx="1730" cy="146" r="70" fill="#000"/></mask>')
    rnd = random.Random(2024)
    stars = ""
    for i in range(140):
        x, y = rnd.uniform(0, w), rnd.uniform(0, 760)
        r = rnd.choice([1.2, 1.5, 2, 2, 2.5, 3])
        stars += f'<circle cx="{x:.0f}" cy="{y:.0f}" r="{r}" fill="#ffffff" fill-opacity="{rnd.uniform(0.25, 0.7):.2f}"/>'
    twinkles = "".join(f'<polygon points="{star_points(x, y, 12, 3, n=4)}" fill="#fff6d0" fill-opacity="0.75"/>'
                       for x, y in [(140, 120), (620, 70), (1180, 140), (1500, 300), (90, 520), (1820, 620), (880, 40)])
    hills_far = "M0 860 C200 800 360 830 520 810 C700 790 860 850 1040 820 C1240 790 1400 840 1600 800 C1740 775 1840 800 1920 790 V1080 H0 Z"
    volcano = "M120 840 L300 640 C312 628 338 628 350 640 L540 840 Z"
    hills_near = "M0 960 C240 900 420 940 640 920 C880 900 1080 960 1320 930 C1560 900 1760 930 1920 910 V1080 H0 Z"
    ferns = ""
    for x, s in [(60, 1.0), (1700, 1.2), (1830, 0.9), (420, 0.8)]:
        ferns += (f'<g transform="translate({x} 950) scale({s})" fill="#120d20">'
                  f'<path d="M0 0 C-4 -60 4 -110 20 -150 C14 -100 10 -60 12 0 Z"/>'
                  + "".join(f'<path d="M14 {-30 - i * 26} C{-30 + i * 4} {-60 - i * 26} {-50 + i * 6} {-40 - i * 26} {-60 + i * 8} {-30 - i * 24} C{-30} {-30 - i * 26} -10 {-20 - i * 26} 14 {-30 - i * 26} Z"/>'
                            f'<path d="M16 {-30 - i * 26} C{60 - i * 4} {-60 - i * 26} {80 - i * 6} {-40 - i * 26} {90 - i * 8} {-30 - i * 24} C60 {-30 - i * 26} 40 {-20 - i * 26} 16 {-30 - i * 26} Z"/>'
                            for i in range(4)) + "</g>")
    body = (f'<rect width="{w}" height="{h}" fill="url(#sky)"/>'
            f'<ellipse cx="300" cy="260" rx="520" ry="300" fill="url(#neb)"/>'
            f'<ellipse cx="1600" cy="520" rx="560" ry="320" fill="url(#neb2)"/>'
            f'{stars}{twinkles}'
            f'<circle cx="1690" cy="170" r="170" fill="url(#moonglow)"/>'
            f'<circle cx="1690" cy="170" r="76" fill="#fff1c4" mask="url(#crescent)"/>'
            f'<circle cx="1662" cy="196" r="10" fill="#efd9a0" mask="url(#crescent)"/>'
            f'<circle cx="1640" cy="150" r="6" fill="#efd9a0" mask="url(#crescent)"/>'
            f'<circle cx="325" cy="650" r="120" fill="url(#lava)" opacity="0.6"/>'
            f'<path d="{volcano}" fill="#2a2046"/>'
            f'<path d="M300 640 C312 628 338 628 350 640 L344 660 L326 650 L310 664 Z" fill="{RED}" fill-opacity="0.55"/>'
            f'<path d="{hills_far}" fill="#2a2046"/>'
            f'<path d="{hills_near}" fill="#1a1430"/>{ferns}'
            f'<rect y="1040" width="{w}" height="40" fill="#120d20"/>')
    write("stage/background.svg", w, h, body, defs)


def effects():
    # edge glow: fever warmth around the screen border, clear in the middle
    defs = (lin("l", [(0, ORANGE, 0.85), (0.4, RED, 0.35), (1, RED, 0)], x2=1, y2=0)
            + lin("r", [(0, RED, 0), (0.6, RED, 0.35), (1, ORANGE, 0.85)], x2=1, y2=0)
            + lin("t", [(0, ORANGE, 0.85), (0.4, RED, 0.35), (1, RED, 0)])
            + lin("b", [(0, RED, 0), (0.6, RED, 0.35), (1, ORANGE, 0.85)]))
    body = ('<rect width="160" height="1080" fill="url(#l)"/><rect x="1760" width="160" height="1080" fill="url(#r)"/>'
            '<rect width="1920" height="140" fill="url(#t)"/><rect y="940" width="1920" height="140" fill="url(#b)"/>')
    write("effects/edge_glow.svg", 1920, 1080, body, defs)
    # The same warmth as the game draws it: the glow does not change along an edge, so each band
    # is one line of it stretched along its edge. Left band (288 wide) at x 0, right band at
    # x 288, both any row; the top band's 216 rows over the bottom band's, three texels wide at
    # x 576 (the middle one is cut). A twentieth of the whole picture, decoded as a fever starts.
    body = ('<rect width="160" height="432" fill="url(#l)"/><rect x="416" width="160" height="432" fill="url(#r)"/>'
            '<rect x="576" width="3" height="140" fill="url(#t)"/><rect x="576" y="292" width="3" height="140" fill="url(#b)"/>')
    write("effects/edge_glow_lines.svg", 579, 432, body, defs)

    defs = blur("g", 4)
    rays = ""
    for i in range(8):
        a = math.radians(i * 45)
        x1, y1 = 96 + 52 * math.cos(a), 96 + 52 * math.sin(a)
        x2, y2 = 96 + 84 * math.cos(a), 96 + 84 * math.sin(a)
        rays += f'<path d="M{x1:.1f} {y1:.1f} L{x2:.1f} {y2:.1f}"/>'
    body = (f'<circle cx="96" cy="96" r="40" fill="none" stroke="{YOLK}" stroke-width="14" filter="url(#g)"/>'
            f'<circle cx="96" cy="96" r="40" fill="none" stroke="#ffffff" stroke-width="7"/>'
            f'<g stroke="{YOLK}" stroke-width="10" stroke-linecap="round">{rays}</g>'
            f'<g stroke="#ffffff" stroke-width="4" stroke-linecap="round">{rays}</g>')
    write("effects/click_burst.svg", 192, 192, body, defs)

    for i, pts in enumerate(["32,4 50,24 40,60 18,44 14,18", "10,30 30,6 58,18 46,48 22,56", "26,4 44,14 52,40 30,60 12,34"], 1):
        body = (f'<polygon points="{pts}" fill="{ICE}" fill-opacity="0.9" stroke="#2f8fc8" stroke-width="3" stroke-linejoin="round"/>'
                f'<polygon points="{pts}" fill="#ffffff" fill-opacity="0.45" transform="scale(0.55) translate(14 12)"/>'
                f'<path d="M24 16 L30 30" stroke="#ffffff" stroke-width="3" stroke-linecap="round"/>')
        write(f"effects/ice_shard_{i}.svg", 64, 64, body)

    defs = blur("g", 3)
    body = (f'<polygon points="{star_points(32, 32, 28, 6, n=4)}" fill="{YOLK}" filter="url(#g)"/>'
            f'<polygon points="{star_points(32, 32, 26, 5, n=4)}" fill="#ffffff"/>'
            f'<circle cx="32" cy="32" r="5" fill="#ffffff"/>')
    write("effects/sparkle.svg", 64, 64, body, defs)
    body = (f'<polygon points="{star_points(32, 34, 26, 11)}" fill="{INK}" stroke="{INK}" stroke-width="7" stroke-linejoin="round"/>'
            f'<polygon points="{star_points(32, 34, 26, 11)}" fill="{YOLK}" stroke="{YOLK}" stroke-width="2" stroke-linejoin="round"/>'
            f'<path d="M24 26 L30 21" stroke="#ffffff" stroke-width="4" stroke-linecap="round"/>')
    write("effects/star_particle.svg", 64, 64, body)
    # confetti: white so the win effect can tint each piece
    body = (f'<{rrect(20, 10, 24, 44, 5)} fill="#ffffff" stroke="#c9c8d2" stroke-width="2" transform="rotate(25 32 32)"/>')
    write("effects/confetti.svg", 64, 64, body)

    # Wrong pictures: each tells "no" by its shape as well as its colour.
    write("effects/wrong_cross.svg", 160, 160,
          stroked("M42 42 L118 118 M118 42 L42 118", white=24, ink_w=38, colour="#ff5a4a")
          + f'<path d="M44 40 L58 54 M116 40 L104 52" stroke="#ffd0c8" stroke-width="6" stroke-linecap="round"/>'
          + f'<path d="M12 70 L22 80 L12 90 M148 70 L138 80 L148 90" fill="none" stroke="{INK}" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/>')
    spiral = "M" + " L".join(f"{t * 0.55 * math.cos(t * 0.5):.2f} {t * 0.55 * math.sin(t * 0.5):.2f}" for t in range(0, 27))
    write("effects/wrong_dizzy.svg", 160, 160,
          outlined([('circle cx="80" cy="86" r="60"', "#b59cff")])
          + "".join(f'<path d="{spiral}" transform="translate({x} 82) scale(1.1)" fill="none" stroke="{INK}" stroke-width="4.5" stroke-linejoin="round" stroke-linecap="round"/>'
                    for x in (58, 102))
          + f'<path d="M56 118 q8 -8 16 0 t16 0 t16 0" fill="none" stroke="{INK}" stroke-width="5" stroke-linecap="round"/>'
          + "".join(f'<polygon points="{star_points(x, y, 12, 5)}" fill="{YOLK}" stroke="{INK}" stroke-width="3.5" stroke-linejoin="round"/>'
                    for x, y in [(30, 28), (80, 14), (130, 28)])
          + f'<path d="M30 40 Q80 0 130 40" fill="none" stroke="#ffffff" stroke-opacity="0.6" stroke-width="3" stroke-dasharray="4 8" stroke-linecap="round"/>')
    puff = "M40 112 C18 112 14 84 34 78 C30 56 56 44 70 58 C78 36 112 38 114 62 C136 58 148 84 130 98 C140 114 120 128 104 118 C94 132 64 132 56 118 C52 122 44 120 40 112 Z"
    write("effects/wrong_puff.svg", 160, 160,
          outlined([(f'path d="{puff}"', "#e6ddf6")])
          + f'<path d="M50 82 C54 70 64 66 72 70" fill="none" stroke="#ffffff" stroke-width="6" stroke-linecap="round"/>'
          + stroked("M62 86 L74 98 M74 86 L62 98 M90 86 L102 98 M102 86 L90 98", white=3, ink_w=3, colour=INK, shadow=False)
          + f'<path d="M70 112 Q82 104 94 112" fill="none" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>'
          + "".join(f'<circle cx="{x}" cy="{y}" r="{r}" fill="#e6ddf6" stroke="{INK}" stroke-width="4"/>'
                    for x, y, r in [(26, 136, 8), (138, 132, 6), (144, 40, 7)]))
    write("effects/wrong_sweat.svg", 160, 160,
          outlined([('circle cx="76" cy="86" r="58"', "#ffb060")])
          + f'<path d="M48 82 L64 74 M104 82 L88 74" stroke="{INK}" stroke-width="6" stroke-linecap="round"/>'
          + f'<ellipse cx="60" cy="96" rx="6" ry="8" fill="{INK}"/><ellipse cx="92" cy="96" rx="6" ry="8" fill="{INK}"/>'
          + f'<path d="M58 124 Q76 112 94 124" fill="none" stroke="{INK}" stroke-width="5" stroke-linecap="round"/>'
          + f'<path d="M128 30 C138 46 146 56 140 66 C134 74 120 72 118 62 C116 54 124 44 128 30 Z" fill="{SKY}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
          + f'<path d="M124 58 q2 6 8 6" fill="none" stroke="#ffffff" stroke-width="3" stroke-linecap="round"/>')


def note_pad():
    # The note pad: a yolk clipboard frame around squared paper, round tool tiles with a pencil and
    # an eraser, a close button, the raise/lower tab, and the slider's track and brush dot.
    body = (f'<{rrect(4, 8, 184, 180, 36)} fill="#000" fill-opacity="0.3"/>'
            f'<{rrect(4, 4, 184, 180, 36)} fill="{INK}"/>'
            f'<{rrect(9, 9, 174, 170, 31)} fill="#f29a1a"/>'
            f'<{rrect(9, 9, 174, 162, 31)} fill="{YOLK}"/>'
            f'<{rrect(16, 14, 160, 10, 5)} fill="#ffffff" fill-opacity="0.45"/>')
    write("notepad/frame.svg", 192, 192, body)

    w, h, cell = 1680, 760, 40
    lines = "".join(f'<path d="M{x} 0 V{h}"/>' for x in range(cell, w, cell))
    lines += "".join(f'<path d="M0 {y} H{w}"/>' for y in range(cell, h, cell))
    body = (f'<{rrect(0, 0, w, h, 18)} fill="#fffdf4"/>'
            f'<g stroke="#9fd3f5" stroke-width="2" stroke-opacity="0.8">{lines}</g>'
            f'<path d="M{cell * 2 + 20} 0 V{h}" stroke="#ff8fa8" stroke-width="3"/>'
            f'<{rrect(1.5, 1.5, w - 3, h - 3, 17)} fill="none" stroke="#e0cfa8" stroke-width="3"/>')
    write("notepad/paper.svg", w, h, body)

    tile = (f'<{rrect(6, 10, 116, 114, 30)} fill="#000" fill-opacity="0.25"/>'
            f'<{rrect(6, 6, 116, 114, 30)} fill="{INK}"/>'
            f'<{rrect(11, 11, 106, 104, 25)} fill="#e9e3f7"/>'
            f'<{rrect(11, 11, 106, 96, 25)} fill="#ffffff"/>')
    write("notepad/tool_tile.svg", 128, 128, tile)
    ring = (f'<{rrect(3, 3, 122, 122, 33)} fill="none" stroke="{INK}" stroke-width="6"/>'
            f'<{rrect(7, 7, 114, 114, 29)} fill="none" stroke="{YOLK}" stroke-width="8"/>'
            f'<{rrect(14, 14, 100, 100, 22)} fill="{YOLK}" fill-opacity="0.35"/>')
    write("notepad/tool_on.svg", 128, 128, ring)

    pencil = outlined([('path d="M34 94 L44 70 L86 28 L100 42 L58 84 Z"', "#ffc83a"),
                       ('path d="M86 28 L94 20 C98 16 104 16 108 20 C112 24 112 30 108 34 L100 42 Z"', "#ff86b8"),
                       ('path d="M34 94 L44 70 L58 84 Z"', "#f7ddb0")], width=8)
    pencil += (f'<path d="M34 94 L38 84 L44 90 Z" fill="{INK}"/>'
               f'<path d="M52 72 L90 34" stroke="#ffffff" stroke-opacity="0.6" stroke-width="5" stroke-linecap="round"/>'
               f'<path d="M82 32 L96 46" stroke="{INK}" stroke-width="4"/>')
    write("notepad/icon_pencil.svg", 128, 128, pencil)
    eraser = outlined([('path d="M24 78 L66 36 L102 72 L72 102 L48 102 Z"', "#ff86b8"),
                       ('path d="M24 78 L44 58 L80 94 L72 102 L48 102 Z"', "#5ab4ff")], width=8)
    eraser += (f'<path d="M60 46 L88 74" stroke="#ffffff" stroke-opacity="0.6" stroke-width="5" stroke-linecap="round"/>'
               f'<path d="M84 110 H112" stroke="{INK}" stroke-width="5" stroke-linecap="round" stroke-opacity="0.5"/>')
    write("notepad/icon_eraser.svg", 128, 128, eraser)

    defs = rad("cl", [(0, "#ff8a7a"), (1, "#e8402f")], cx=0.5, cy=0.3, r=0.75)
    body = (f'<circle cx="64" cy="70" r="58" fill="#000" fill-opacity="0.3"/>'
            f'<circle cx="64" cy="66" r="58" fill="{INK}"/>'
            f'<circle cx="64" cy="66" r="53" fill="#b52a1e"/>'
            f'<circle cx="64" cy="61" r="53" fill="{INK}"/>'
            f'<circle cx="64" cy="61" r="50" fill="url(#cl)"/>'
            f'<path d="M32 40 A38 38 0 0 1 70 22" fill="none" stroke="#ffffff" stroke-opacity="0.55" stroke-width="6" stroke-linecap="round"/>'
            f'<path d="M46 43 L82 79 M82 43 L46 79" stroke="{INK}" stroke-width="20" stroke-linecap="round"/>'
            f'<path d="M46 43 L82 79 M82 43 L46 79" stroke="#ffffff" stroke-width="10" stroke-linecap="round"/>')
    write("notepad/button_close.svg", 128, 128, body, defs)

    for name, d in (("down", "M76 22 L100 42 L124 22"), ("up", "M76 42 L100 22 L124 42")):
        body = (f'<{rrect(4, 6, 192, 56, 28)} fill="#000" fill-opacity="0.25"/>'
                f'<{rrect(4, 2, 192, 56, 28)} fill="{INK}"/>'
                f'<{rrect(9, 7, 182, 46, 23)} fill="#8f76e0"/>'
                f'<path d="{d}" transform="translate(0 -2)" fill="none" stroke="{INK}" stroke-width="16" stroke-linecap="round" stroke-linejoin="round"/>'
                f'<path d="{d}" transform="translate(0 -2)" fill="none" stroke="#ffffff" stroke-width="8" stroke-linecap="round" stroke-linejoin="round"/>')
        write(f"notepad/tab_{name}.svg", 200, 64, body)

    body = (f'<{rrect(2, 2, 60, 28, 14)} fill="{INK}"/>'
            f'<{rrect(6, 6, 52, 20, 10)} fill="#5a4d75"/>')
    write("notepad/slider_track.svg", 64, 32, body)
    body = (f'<{rrect(2, 2, 60, 28, 14)} fill="{INK}"/>'
            f'<{rrect(6, 6, 52, 20, 10)} fill="{YOLK}"/>')
    write("notepad/slider_fill.svg", 64, 32, body)
    body = (f'<circle cx="32" cy="34" r="26" fill="#000" fill-opacity="0.3"/>'
            f'<circle cx="32" cy="32" r="27" fill="{INK}"/>'
            f'<circle cx="32" cy="32" r="21" fill="#ffffff"/>'
            f'<circle cx="27" cy="27" r="7" fill="#ffffff" fill-opacity="0.8"/>')
    write("notepad/slider_knob.svg", 64, 64, body)
    write("notepad/dot.svg", 128, 128, '<circle cx="64" cy="64" r="63" fill="#ffffff"/>')


# ----------------------------------------------------------------------------------------------------------
# README: one line per file. (pattern, what it is, how the code should colour it)
NOTES = [
    (r"Sample", "proof picture of the rasterising step (used by the content-folder test)", "as is"),
    (r"stage/background", "stage screen backdrop: night sky, crescent moon, far volcano, fern hills; calm in the middle for the board", "as is"),
    (r"stage/board_panel", "backing behind the board, nine-slice 48 px: translucent night with a soft lilac rim", "as is"),
    (r"stage/instruction_bar", "pill behind the instruction line, nine-slice 40 px", "as is"),
    (r"stage/blank_box", "an empty blank of the instruction line (dashed yolk box), nine-slice 24 px", "as is"),
    (r"stage/block_frame", "card front of a block: light greys with a bottom lip and bevel, no outline colour of its own", "tinted: multiplied by the block colour the code sets (66, 56, 82 or the fever colours)"),
    (r"stage/block_back", "card back: night blue with star dots and a golden egg emblem", "as is"),
    (r"stage/block_select", "selection mark: yolk ring with glow and a check badge on the top right corner, clear of the face", "as is"),
    (r"stage/block_wrong", "wrong-pair mark: thick dashed red frame on ink and a white cross on a red badge (on the top right corner, where the check sits), clear of the face", "as is"),
    (r"stage/block_hint", "hint frame: green (141, 255, 0) glowing dotted outline on the card edge and a magnifier badge on the bottom right corner, clear of the face; pulse its alpha", "tinted: the hint colour"),
    (r"stage/block_trap_frame", "trap frame overlay: red and ink hazard stripes round the card edge, centre clear", "as is"),
    (r"stage/block_trap_badge", "trap badge: orange warning plate with an ink ! triangle on the bottom lip, under the face, over the blinking trap frame", "as is"),
    (r"stage/block_trap_back", "trap back icon: cartoon bomb with a lit fuse, for the back of a trap card", "as is"),
    (r"stage/block_ice", "ice cover: deep translucent ice with frost on the rim and glare in the top right corner, laid under the face (white glyphs read on it)", "as is"),
    (r"stage/glyph/glyph_(\d)", "digit {0}: white centre-line stroke 8 px with a 3.5 px ink outline and a soft shadow; ink within x 9-54, y 2-64, centre lines y 10-54", "as is (white reads on purple, orange, red); may be tinted"),
    (r"stage/fraction_bar", "bar of a stacked fraction, same stroke as the glyphs (line y 11); stretch it sideways, keep 10 px ends", "as is"),
    (r"stage/glyph/glyph_plus", "plus sign, same stroke and centre line (y 32) as the digits", "as is"),
    (r"stage/glyph/glyph_minus", "minus sign, same stroke, centre line y 32", "as is"),
    (r"stage/glyph/glyph_times", "multiplication sign (x), same stroke, centred on y 32", "as is"),
    (r"stage/glyph/glyph_divide", "division sign (bar with two dots), centred on y 32", "as is"),
    (r"stage/glyph/glyph_point", "decimal point, a dot sitting on the digits' baseline (centre y 52)", "as is"),
    (r"egg/egg_(\w+)_whole", "{0} egg, whole: shaded shell with spots and a highlight; bottom of the shell at y 302, centre x 128", "as is"),
    (r"egg/egg_(\w+)_crack_small", "{0} egg with a small crack near the top", "as is"),
    (r"egg/egg_(\w+)_crack_large", "{0} egg with large cracks round the middle", "as is"),
    (r"egg/shell_piece_(\d)", "shell piece {0} for the breaking egg: white with grey shading and outline", "a mask: its alpha cuts the piece out of the current egg picture, its colour fades by \"_Color\""),
    (r"egg/shell_outline_(\d)", "outline of shell piece {0} alone (white 5 px line on the same path)", "tinted: outline colour; fade apart from the piece"),
    (r"egg/dino_(\w+)", "{0} baby dinosaur, hatched, wearing its shell cap (blue: a tooth, pink: lashes, green: a sprout, yellow: freckles); feet reach y 312 over a ground shadow, centre x 156", "as is"),
    (r"egg/altar", "stone pedestal under the egg, with a glowing star rune; top surface y 40, centre x 180", "as is"),
    (r"ui/star_empty", "empty slot for a result star", "as is"),
    (r"ui/star$", "result star, gold", "as is"),
    (r"ui/crown", "crown for the success result", "as is"),
    (r"ui/skull", "friendly skull for the failure result (round eyes, smile)", "as is"),
    (r"ui/item_double_score", "item icon, double score: star with x2 on a purple badge", "as is; grey it out when used up"),
    (r"ui/item_stop_timer", "item icon, stop timer: sand glass on a blue badge", "as is"),
    (r"ui/item_hint", "item icon, hint: magnifier on a green badge", "as is"),
    (r"ui/item_cooldown", "cool-down cover: translucent dark disc matching the badge (r 53); use as a radial filled image", "as is"),
    (r"ui/item_active_glow", "yolk glow ring behind an item while its effect runs", "as is; pulse alpha"),
    (r"ui/item_count_badge", "red dot for the uses left (number drawn by the code)", "as is"),
    (r"ui/button_(\w+)", "round candy button: {0}", "as is"),
    (r"ui/icon_sound_(on|off)", "options switch: speaker, sound {0}", "as is"),
    (r"ui/icon_lock", "padlock over a locked sub-stage button", "as is"),
    (r"ui/panel", "panel frame, nine-slice: slice 48 px on every side, even border (4 px clear, 4 px ink, 6 px light purple), flat plum fill", "as is (or tint)"),
    (r"ui/fever_banner", "fever banner: orange ribbon with flames and the word FEVER", "as is"),
    (r"ui/fever_gauge_frame", "fever gauge frame with its dark track (18, 18)-(702, 78); draw it first", "as is"),
    (r"ui/fever_gauge_fill", "fever gauge fill, orange to red, exactly on the frame's track; horizontal filled image over the frame", "as is"),
    (r"ui/fever_gauge_shadow", "trailing shadow of the gauge fill: white at 55 %, same track", "tintable"),
    (r"ui/fever_strip", "fever strip, stripes with a 64 px period: tiles horizontally (scroll by any multiple of 64)", "as is"),
    (r"ui/ribbon_win", "title ribbon of the success result (yolk to orange), the label text goes over it", "as is"),
    (r"ui/ribbon_lose", "title ribbon of the failure result (soft lilac), the label text goes over it", "as is"),
    (r"ui/icon_fever", "flame for fever (help panel, beside the gauge)", "as is"),
    (r"ui/help_pair", "rules picture: an expression card and its answer card joined by a green check", "as is"),
    (r"ui/combo", "the word COMBO beside the combo number", "as is"),
    (r"ui/icon_timer", "timer label icon (stopwatch)", "as is"),
    (r"ui/icon_score", "score label icon (star)", "as is"),
    (r"ui/medal_(\d)", "rank medal for place {0}", "as is"),
    (r"ui/rank_row_mine", "the pupil's own row on the rank screen, nine-slice 32 px, yolk border", "as is"),
    (r"ui/rank_row$", "a row of the rank list, nine-slice 32 px", "as is"),
    (r"ui/result_glow", "soft round glow behind the skull of the failure result", "tinted; pulse alpha"),
    (r"ui/icon_items", "items-used label icon: the three item badges in a fan", "as is"),
    (r"ui/pill", "candy pill behind a button's icon and label, light greys with a bottom lip, nine-slice 60 px", "tinted: the button colour"),
    (r"ui/inset", "dark inset strip behind a line of the result panel, nine-slice 32 px", "as is"),
    (r"ui/scroll_track", "track of the rank list's scroll bar, nine-slice 12 px", "as is"),
    (r"ui/scroll_thumb", "yolk thumb of the rank list's scroll bar, nine-slice 12 px", "as is"),
    (r"ui/list_fade", "plum fading to clear downwards, the top edge of a list (turn it over for the bottom)", "as is; stretch"),
    (r"ui/countdown_circle", "countdown disc: glowing purple disc with a yolk ring and ticks; the numbers/words go over it", "as is"),
    (r"ui/countdown_burst", "countdown burst: soft yolk rays fading out, behind the start word (also good behind the crown)", "as is; scale and spin"),
    (r"effects/edge_glow_lines", "fever edge glow, one line of each edge: left and right bands side by side, the top band's column over the bottom band's at the right", "cut and stretched along each edge"),
    (r"effects/edge_glow", "fever edge glow: orange to red at the screen border, clear in the middle", "as is; pulse alpha"),
    (r"effects/click_burst", "click burst: white ring with yolk rays", "as is or tinted"),
    (r"effects/ice_shard_(\d)", "ice shard particle {0}", "as is"),
    (r"effects/sparkle", "four-point sparkle particle", "as is"),
    (r"effects/star_particle", "small star particle with ink outline", "as is"),
    (r"effects/confetti", "confetti piece for the win effect", "tinted: any colour"),
    (r"effects/wrong_cross", "wrong picture: a chunky red cross with shake marks", "as is"),
    (r"effects/wrong_dizzy", "wrong picture: dizzy face with spiral eyes and circling stars", "as is"),
    (r"effects/wrong_puff", "wrong picture: puff cloud with x eyes", "as is"),
    (r"effects/wrong_sweat", "wrong picture: worried face with a sweat drop", "as is"),
    (r"notepad/frame", "note pad frame, nine-slice 48 px: yolk clipboard with an orange lip", "as is"),
    (r"notepad/paper", "squared paper of the note pad, 40 px squares with a pink margin line, at its size on screen", "as is"),
    (r"notepad/tool_tile", "round white tile behind a note pad tool", "as is"),
    (r"notepad/tool_on", "yolk ring over the chosen tool's tile", "as is"),
    (r"notepad/icon_pencil", "note pad brush tool: a yellow pencil", "as is"),
    (r"notepad/icon_eraser", "note pad eraser tool: a pink and blue eraser", "as is"),
    (r"notepad/button_close", "round red close button with a white cross", "as is"),
    (r"notepad/tab_(\w+)", "tab that lowers or raises the note pad, chevron {0}", "as is"),
    (r"notepad/slider_track", "track of the brush size slider, nine-slice 14 px", "as is"),
    (r"notepad/slider_fill", "filled part of the brush size slider, nine-slice 14 px", "as is"),
    (r"notepad/slider_knob", "knob of the brush size slider", "as is"),
    (r"notepad/dot", "plain white disc: the brush size preview", "tinted: the brush colour"),
]


def write_readme():
    import re
    rows = []
    for dp, _, fs in os.walk(ART):
        for f in fs:
            if f.endswith(".svg"):
                rows.append(os.path.relpath(os.path.join(dp, f), ART).replace(os.sep, "/"))
    lines = ["# Art", "",
             "Every SVG here is rasterised at build time to `resources/Art/<same path>.png` (target `yk_art`) and is",
             "loaded as `Art/<path without .svg>`. All of it is drawn from one palette and one line weight by",
             "`tools/make_art.py` (edit the script, run it, commit the SVGs); `tools/contact_sheet.py build/<preset>`",
             "tiles the PNGs into `build/<preset>/art_contact_sheet.png` with tinted block previews (`--mock` draws a",
             "rough stage screen into `art_mock.png`; names after the build folder show just those pictures).", "",
             "Palette: ink outline #241a35; block back (22, 19, 30); frame colour (66, 56, 82) set by the code;",
             "fever (255, 172, 14) and (255, 64, 8); hint (141, 255, 0); yolk #ffd23f; egg colours blue #5ab4ff,",
             "pink #ff86b8, green #6ddc7e, yellow #ffcd3c. Buttons and item icons are 128 px (above 96 px at 1920 x 1080).",
             "Glyphs: set neighbouring digits 0.7 of a cell apart, the point 0.45 from its digits, operators 0.9, so that",
             "\"12\" reads as one number; every glyph shares the same centre line (y 32 of 64) and stroke weight.",
             "\"Tinted\" means the code multiplies the picture by a colour; \"as is\" means draw it with white.", ""]
    for rel in sorted(rows):
        with open(os.path.join(ART, rel), encoding="utf-8") as f:
            head = f.read(400)
        w = re.search(r'width="(\d+)"', head).group(1)
        h = re.search(r'height="(\d+)"', head).group(1)
        what, tint = note(rel)
        lines.append(f"- `{rel}` - {w} x {h} - {what} - {tint}")
    with open(os.path.join(ART, "README.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main():
    block_parts()
    glyphs()
    eggs()
    dinos()
    altar()
    result_pictures()
    item_icons()
    buttons()
    panel()
    fever()
    hud_pieces()
    ribbons()
    result_rank_pictures()
    help_pictures()
    countdown()
    stage_background()
    board_pieces()
    effects()
    note_pad()
    lobby_icons()
    write_readme()


if __name__ == "__main__":
    main()
