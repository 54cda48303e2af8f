#!/usr/bin/env python3
# Tiles every rasterised art PNG of a build into one labelled contact sheet, plus a few composed
# previews (tinted block frames with glyphs), so the whole set can be judged side by side.
# Usage: python3 content/art/tools/contact_sheet.py build/<preset>   (writes <build>/art_contact_sheet.png)
#        python3 content/art/tools/contact_sheet.py build/<preset> egg/dino ui/fever  (native size, art_preview.png)
#        python3 content/art/tools/contact_sheet.py build/<preset> --mock  (a rough stage screen, art_mock.png)
import base64
import os
import struct
import subprocess
import sys


def advance(a, b):
    """Glyph advance in cells: digits close, the point closer, operators with air around them."""
    if "point" in (a, b):
        return 0.45
    return 0.7 if a.isdigit() and b.isdigit() else 0.9


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def data_uri(path):
    with open(path, "rb") as f:
        return "data:image/png;base64," + base64.b64encode(f.read()).decode()


def preview(build, art, files, width=1800):
    """The chosen pictures at their own size, flowed into rows."""
    out, x, y, row_h, placed = [], 0, 0, 0, []
    for p in files:
        w, h = png_size(p)
        if x + w > width and x > 0:
            x, y, row_h = 0, y + row_h + 10, 0
        placed.append((p, x, y, w, h))
        x, row_h = x + w + 10, max(row_h, h)
    H = y + row_h
    out.append(f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="{width}" height="{H}">'
               f'<rect width="{width}" height="{H}" fill="#3a3054"/>')
    for p, x, y, w, h in placed:
        out.append(f'<image x="{x}" y="{y}" width="{w}" height="{h}" xlink:href="{data_uri(p)}"/>')
    out.append("</svg>")
    svg = os.path.join(build, "art_preview.svg")
    with open(svg, "w") as f:
        f.write("\n".join(out))
    png = os.path.join(build, "art_preview.png")
    subprocess.run(["rsvg-convert", "--format=png", "--output", png, svg], check=True)
    print(png)


def mock(build, art):
    """A rough 1920 x 1080 stage screen made of the pictures, to judge them together (not the game's layout)."""
    u = lambda n: data_uri(os.path.join(art, n + ".png"))
    o = ['<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="1920" height="1080">',
         '<defs><filter id="tint" color-interpolation-filters="sRGB"><feColorMatrix type="matrix" values="'
         f'{66/255:.4f} 0 0 0 0  0 {56/255:.4f} 0 0 0  0 0 {82/255:.4f} 0 0  0 0 0 1 0"/></filter></defs>']
    img = lambda n, x, y, w, h, extra="": o.append(f'<image x="{x}" y="{y}" width="{w}" height="{h}" {extra} xlink:href="{u(n)}"/>')
    img("stage/background", 0, 0, 1920, 1080)
    faces = [["3", "plus", "4"], ["7"], ["1", "2", "divide", "4"], ["3"], ["0", "point", "5"], ["9", "times", "8"], ["7", "2"],
             ["5", "minus", "2"], ["1", "point", "5"], ["6", "times", "2"], ["1", "2"], ["4", "divide", "2"], ["2"], ["0", "point", "5"], ["1", "minus", "1"], ["4"]]
    for i, face in enumerate(faces):
        cx, cy = 330 + (i % 4) * 236, 250 + (i // 4) * 184
        if i == 13:
            img("stage/block_back", cx, cy, 216, 168)
            continue
        img("stage/block_frame", cx, cy, 216, 168, 'filter="url(#tint)"')
        g = 56
        adv = [advance(a, b) * g for a, b in zip(face, face[1:])]
        gx = cx + 108 - (sum(adv) + g) / 2
        for n, step in zip(face, adv + [0]):
            img(f"stage/glyph/glyph_{n}", gx, cy + 84 - g / 2 - 4, g, g)
            gx += step
        for k, over in [(5, "stage/block_select"), (10, "stage/block_hint"), (15, "stage/block_ice"), (6, "stage/block_trap_frame")]:
            if i == k:
                img(over, cx, cy, 216, 168)
    img("stage/glyph/glyph_3", 0, 0, 0, 0)
    img("ui/fever_gauge_frame", 600, 40, 720, 96)
    o.append('<clipPath id="g"><rect x="600" y="40" width="460" height="96"/></clipPath>')
    img("ui/fever_gauge_fill", 600, 40, 720, 96, 'clip-path="url(#g)"')
    img("egg/egg_green_whole", 1236, 20, 104, 130)
    img("ui/icon_timer", 120, 40, 80, 80)
    img("ui/icon_score", 120, 140, 80, 80)
    for k, n in enumerate(["item_double_score", "item_stop_timer", "item_hint"]):
        img("ui/" + n, 110, 420 + k * 170, 128, 128)
        img("ui/item_count_badge", 206, 416 + k * 170, 44, 44)
    img("ui/item_cooldown", 110, 760, 128, 128)
    for k, n in enumerate(["pause", "help", "notepad"]):
        img("ui/button_" + n, 1760 - k * 140, 30, 120, 120)
    img("egg/altar", 1380, 760, 480, 320)
    img("egg/egg_green_crack_large", 1460, 420, 320, 400)
    img("ui/combo", 1420, 250, 300, 94)
    o.append("</svg>")
    svg = os.path.join(build, "art_mock.svg")
    with open(svg, "w") as f:
        f.write("\n".join(o))
    png = os.path.join(build, "art_mock.png")
    subprocess.run(["rsvg-convert", "--format=png", "--output", png, svg], check=True)
    print(png)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/art"
    art = os.path.join(build, "resources", "Art")
    files = sorted(os.path.join(dp, f) for dp, _, fs in os.walk(art) for f in fs if f.endswith(".png"))
    if sys.argv[2:] == ["--mock"]:
        return mock(build, art)
    if len(sys.argv) > 2:
        return preview(build, art, [p for p in files if any(k in os.path.relpath(p, art) for k in sys.argv[2:])])
    cell, cols, label = 200, 10, 18
    items = []
    for p in files:
        rel = os.path.relpath(p, art)
        w, h = png_size(p)
        s = min((cell - 16) / w, (cell - label - 16) / h, 2.0)
        items.append((rel, p, w, h, s))
    rows = (len(items) + cols - 1) // cols
    comp_h = 520
    W, H = cols * cell, rows * cell + comp_h
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="{W}" height="{H}">',
           '<defs><filter id="tint" color-interpolation-filters="sRGB"><feColorMatrix type="matrix" values="'
           f'{66/255:.4f} 0 0 0 0  0 {56/255:.4f} 0 0 0  0 0 {82/255:.4f} 0 0  0 0 0 1 0"/></filter>'
           '<filter id="tintO" color-interpolation-filters="sRGB"><feColorMatrix type="matrix" values="1 0 0 0 0  0 '
           f'{172/255:.4f} 0 0 0  0 0 {14/255:.4f} 0 0  0 0 0 1 0"/></filter>'
           '<filter id="tintR" color-interpolation-filters="sRGB"><feColorMatrix type="matrix" values="1 0 0 0 0  0 '
           f'{64/255:.4f} 0 0 0  0 0 {8/255:.4f} 0 0  0 0 0 1 0"/></filter></defs>',
           f'<rect width="{W}" height="{H}" fill="#4a4060"/>']
    for i, (rel, p, w, h, s) in enumerate(items):
        x0, y0 = (i % cols) * cell, (i // cols) * cell
        bg = "#2c2245" if (i // cols + i % cols) % 2 == 0 else "#3a3054"
        out.append(f'<rect x="{x0}" y="{y0}" width="{cell}" height="{cell}" fill="{bg}"/>')
        dw, dh = w * s, h * s
        out.append(f'<image x="{x0 + (cell - dw) / 2:.1f}" y="{y0 + 8 + (cell - label - 16 - dh) / 2:.1f}" width="{dw:.1f}" '
                   f'height="{dh:.1f}" xlink:href="{data_uri(p)}"/>')
        out.append(f'<text x="{x0 + cell / 2}" y="{y0 + cell - 6}" font-family="sans-serif" font-size="11" fill="#ffffff" '
                   f'text-anchor="middle">{rel[:-4]}</text>')
    # composed previews: tinted frames with glyph rows, as the board shows them
    y = rows * cell + 20
    bg = os.path.join(art, "stage", "background.png")
    if os.path.exists(bg):
        out.append(f'<image x="0" y="{rows * cell}" width="{W}" height="{comp_h}" preserveAspectRatio="xMidYMid slice" xlink:href="{data_uri(bg)}"/>')
    frame = os.path.join(art, "stage", "block_frame.png")
    gl = lambda n: os.path.join(art, "stage", "glyph", f"glyph_{n}.png")
    faces = [["3", "plus", "4"], ["1", "2", "divide", "4"], ["0", "point", "7", "5"], ["9", "times", "8"], ["5", "minus", "6"], ["7"]]
    tints = ["tint", "tint", "tintO", "tintR", "tint", "tint"]
    if os.path.exists(frame):
        fu = data_uri(frame)
        for k, (face, t) in enumerate(zip(faces, tints)):
            x = 20 + k * 320
            out.append(f'<image x="{x}" y="{y}" width="288" height="224" filter="url(#{t})" xlink:href="{fu}"/>')
            # digits sit close and the point closer, so that a number reads as one word
            g = 48
            adv = [advance(a, b) * g for a, b in zip(face, face[1:])]
            gx = x + 144 - (sum(adv) + g) / 2
            for n, step in zip(face, adv + [0]):
                out.append(f'<image x="{gx}" y="{y + 112 - g / 2}" width="{g}" height="{g}" xlink:href="{data_uri(gl(n))}"/>')
                gx += step
        # the overlays on a tinted card: selection, hint, ice, trap frame; and the trap back on a back face
        y2 = y + 250
        part = lambda n: data_uri(os.path.join(art, "stage", n + ".png"))
        for k, over in enumerate(["block_select", "block_hint", "block_ice", "block_trap_frame", None, "block_trap_back"]):
            x = 20 + k * 320
            if over == "block_trap_back" or over is None:
                out.append(f'<image x="{x}" y="{y2}" width="288" height="224" xlink:href="{part("block_back")}"/>')
                if over:
                    out.append(f'<image x="{x}" y="{y2}" width="288" height="224" xlink:href="{part(over)}"/>')
                continue
            out.append(f'<image x="{x}" y="{y2}" width="288" height="224" filter="url(#tint)" xlink:href="{fu}"/>')
            gx = x + 144 - 41
            for n in ["2", "4"]:
                out.append(f'<image x="{gx}" y="{y2 + 112 - 24}" width="48" height="48" xlink:href="{data_uri(gl(n))}"/>')
                gx += 34
            out.append(f'<image x="{x}" y="{y2}" width="288" height="224" xlink:href="{part(over)}"/>')
    out.append("</svg>")
    sheet_svg = os.path.join(build, "art_contact_sheet.svg")
    with open(sheet_svg, "w") as f:
        f.write("\n".join(out))
    png = os.path.join(build, "art_contact_sheet.png")
    subprocess.run(["rsvg-convert", "--format=png", "--output", png, sheet_svg], check=True)
    print(png)


if __name__ == "__main__":
    main()
