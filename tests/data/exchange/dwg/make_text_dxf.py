"""Writes, with ezdxf, an R2000 DXF of texts, and prints what ezdxf computes for them.

Usage: python3 make_text_dxf.py OUTPUT.dxf
       python3 make_text_dxf.py --plain HEX...

The drawing holds TEXTs of every alignment, MTEXTs of several lines with attachments, stacked
fractions, font and colour codes, and a TOLERANCE. A TEXT is written as the program that made it
would: its alignment point is the reference point and its insertion point the start of its
baseline, which ezdxf computes with a monospaced font whose characters are half as wide as the
width factor times the height (the drawing's single-byte characters) and that has no descender.
Printed, one line per entity in drawing order:
    text HANDLE X Y          the insertion point ezdxf computed
    mtext HANDLE HEX ACI...  the plain text (code page 932 as hexadecimal, lines joined by a
                             line feed, stacking signs removed) and the colour numbers of its
                             words, -1 for the MTEXT's own colour
    tolerance HANDLE DIMTXT DIMSCALE X Y

With --plain, each argument is MTEXT contents in UTF-8 as hexadecimal; printed, one line each, is
its plain text in code page 932 as hexadecimal, lines joined by a line feed and stacking signs
removed, or "-" when code page 932 has no form of it.
"""
import math
import sys

import ezdxf
from ezdxf.tools import fonts, text as text_tools

HEIGHT = 2.5
WIDTH_FACTOR = 0.8
ROTATION = 30.0
CONTENT = "AB12"
# (horizontal, vertical) codes: left, centre and right on all four lines, then aligned, middle
# and fit.
ALIGNMENTS = [(h, v) for h in (0, 1, 2) for v in (0, 1, 2, 3)] + [(3, 0), (4, 0), (5, 0)]
MTEXTS = [
    ("Line one\\PLine two\\PThird line", 1),
    ("{\\fArial|b0|i0;Arial words} plain\\Pnext", 5),
    ("\\C1;Red \\C3;Green\\P\\C5;Blue", 9),
    ("Size \\S1/2; inch\\PDepth \\S3/4;", 7),
]
# Rows break at "^J", which the readers turn into a line feed.
TOLERANCE = "{\\Fgdt;j}%%v0.1%%vA^J{\\Fgdt;u}%%v0.05"


def text_insertion(reference, h, v):
    font = fonts.MonospaceFont(HEIGHT, WIDTH_FACTOR / 2, descender_factor=0)
    line = text_tools.TextLine(CONTENT, font)
    halign, valign = (1, 2) if h == 4 else (h, v)
    return line.baseline_vertices(reference, halign, valign, math.radians(ROTATION))[0]


def add_texts(msp, out):
    for i, (h, v) in enumerate(ALIGNMENTS):
        reference = (10.0 + 30 * (i % 4), 10.0 + 10 * (i // 4))
        insert = reference if h in (3, 5) else text_insertion(reference, h, v)
        end = (reference[0] + 12 * math.cos(math.radians(ROTATION)),
               reference[1] + 12 * math.sin(math.radians(ROTATION)))
        entity = msp.add_text(CONTENT, dxfattribs={
            "height": HEIGHT, "width": WIDTH_FACTOR, "rotation": ROTATION,
            "insert": (insert[0], insert[1]), "halign": h, "valign": v,
            "align_point": end if h in (3, 5) else reference})
        out.append(f"text {entity.dxf.handle} {insert[0]!r} {insert[1]!r}")


# The colour ezdxf gives words without a colour code: the MTEXT's own colour (written -1).
DEFAULT_ACI = text_tools.MTextContext().aci


def plain_text(content):
    plain = "\n".join(text_tools.plain_mtext(content, split=True))
    return plain.replace("/", "")


def colours(content):
    parser = text_tools.MTextParser(content)
    found = []
    for token in parser:
        if token.type == text_tools.TokenType.WORD:
            aci = -1 if token.ctx.aci == DEFAULT_ACI else token.ctx.aci
            if not found or found[-1] != aci:
                found.append(aci)
    return found


def add_mtexts(msp, out):
    for i, (content, attachment) in enumerate(MTEXTS):
        entity = msp.add_mtext(content, dxfattribs={
            "insert": (0.0, 100.0 + 20 * i), "char_height": HEIGHT,
            "attachment_point": attachment})
        plain = plain_text(content)
        codes = " ".join(str(aci) for aci in colours(content))
        out.append(f"mtext {entity.dxf.handle} {plain.encode('cp932').hex()} {codes}")


def main(path):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    out = []
    add_texts(msp, out)
    add_mtexts(msp, out)
    tolerance = msp.new_entity("TOLERANCE", dxfattribs={
        "content": TOLERANCE, "insert": (200.0, 50.0), "dimstyle": "Standard"})
    style = doc.dimstyles.get("Standard")
    out.append(f"tolerance {tolerance.dxf.handle} {style.dxf.dimtxt!r} {style.dxf.dimscale!r} "
               "200.0 50.0")
    doc.saveas(path)
    print("\n".join(out))


def print_plain(texts):
    for hex_text in texts:
        try:
            print(plain_text(bytes.fromhex(hex_text).decode("utf-8")).encode("cp932").hex())
        except UnicodeError:
            print("-")


if __name__ == "__main__":
    if sys.argv[1] == "--plain":
        print_plain(sys.argv[2:])
    else:
        main(sys.argv[1])
