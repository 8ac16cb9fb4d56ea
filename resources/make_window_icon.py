#!/usr/bin/env python3
"""Draws CORVEX_ICON.XPM, the 32-pixel window icon, after corvex.svg (the desktop's icon).

The programs load their window icon as XPM because Qt reads that format without an image
plug-in; the design is the SVG's, drawn at half its size. Run from this folder to redraw.
"""
from PIL import Image, ImageDraw

SIZE = 32
BLUE = (0x1A, 0x3C, 0x8C)
RED = (0xC0, 0x39, 0x2B)
WHITE = (0xFF, 0xFF, 0xFF)


def draw_icon():
    image = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    pen = ImageDraw.Draw(image)
    pen.rounded_rectangle((2, 2, 29, 29), radius=3, fill=WHITE, outline=BLUE, width=2)
    pen.line((7, 23, 15, 9, 23, 23), fill=RED, width=2)
    pen.ellipse((13, 7, 17, 11), fill=BLUE)
    for x in range(5, 27, 4):
        pen.line((x, 26, x + 1, 26), fill=BLUE)
    return image


def xpm_text(image):
    colours = {}
    rows = []
    symbols = ".#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    for y in range(SIZE):
        row = ""
        for x in range(SIZE):
            r, g, b, a = image.getpixel((x, y))
            key = None if a < 128 else (r, g, b)
            if key not in colours:
                colours[key] = " " if key is None else symbols[len(colours)]
            row += colours[key]
        rows.append(row)
    lines = ["/* XPM */", "static const char *corvex_icon[] = {",
             f'"{SIZE} {SIZE} {len(colours)} 1",']
    for key, symbol in colours.items():
        colour = "None" if key is None else "#%02X%02X%02X" % key
        lines.append(f'"{symbol} c {colour}",')
    lines += [f'"{row}",' for row in rows[:-1]] + [f'"{rows[-1]}"', "};"]
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    with open("CORVEX_ICON.XPM", "w", encoding="ascii") as out:
        out.write(xpm_text(draw_icon().convert("RGBA")))
