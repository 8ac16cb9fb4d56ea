#!/usr/bin/python3
"""Writes ipag_metrics.txt: what fontTools reads from the installed IPA Gothic face, in font
units, for the font engine tests. Run with /usr/bin/python3 (python3-fonttools)."""

from fontTools.ttLib import TTFont

FONT = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"
CHARACTERS = ["A", "g", "あ", "日"]


def main():
    font = TTFont(FONT)
    os2, hhea, head = font["OS/2"], font["hhea"], font["head"]
    cmap, glyf, hmtx = font.getBestCmap(), font["glyf"], font["hmtx"]
    lines = [
        "# IPAGothic (ipag.ttf) in font units, read with fontTools by make_ipag_metrics.py",
        "# face: unitsPerEm winAscent winDescent xAvgCharWidth hheaAscender hheaDescender lineGap",
        "# glyph: code page 932 code (hex), advance, xMin, yMin, xMax, yMax of all outline points",
        "face %d %d %d %d %d %d %d" % (head.unitsPerEm, os2.usWinAscent, os2.usWinDescent,
                                       os2.xAvgCharWidth, hhea.ascent, hhea.descent, hhea.lineGap),
    ]
    for character in CHARACTERS:
        name = cmap[ord(character)]
        glyph = glyf[name]
        glyph.recalcBounds(glyf)
        code = int.from_bytes(character.encode("cp932"), "big")
        lines.append("glyph %x %d %d %d %d %d" % (code, hmtx[name][0], glyph.xMin, glyph.yMin,
                                                  glyph.xMax, glyph.yMax))
    with open("ipag_metrics.txt", "w", encoding="ascii") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
