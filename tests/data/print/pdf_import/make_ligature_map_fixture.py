#!/usr/bin/python3
"""Makes ligature_map.pdf, the fixture of ligatures that a font's ToUnicode map gives as the
presentation forms U+FB00 to U+FB06, as typesetters of OpenType and Type 1C fonts map them: the
standard Type 1 font Times-Roman (not embedded) under /Differences that name the ligature glyphs
at codes 1 to 7, and a ToUnicode map that gives printable ASCII as it stands and each of codes 1
to 7 one presentation form. The words are shown in TJ arrays with a word gap between them.

Usage: make_ligature_map_fixture.py [OUTPUT_FOLDER]   (default: the folder of this script)
"""

import os
import sys

from pdf_objects import cmap, pdf, stream

# Code 1 to 7: U+FB00 to U+FB06 and the glyph of each.
GLYPHS = ["ff", "fi", "fl", "ffi", "ffl", "uniFB05", "uniFB06"]

# Each line: its words, "\x01" to "\x07" standing for the ligatures.
LINES = [
    ["This", "\x02le", "de\x02nes", "the", "e\x01ect"],
    ["of", "ba\x05ing", "\x03ow", "in", "o\x04ces", "and", "ra\x05es"],
    ["the", "\x06", "and", "\x07", "ligatures"],
]

CMAP = cmap(b"Adobe-Identity-UCS", b"UCS", 2, b"<00> <FF>", b"""7 beginbfchar
<01> <FB00>
<02> <FB01>
<03> <FB02>
<04> <FB03>
<05> <FB04>
<06> <FB05>
<07> <FB06>
endbfchar
1 beginbfrange
<20> <7E> <0020>
endbfrange
""")


def pdf_string(text):
    return "(" + "".join("\\%03o" % ord(c) if ord(c) < 0x20 else c for c in text) + ")"


def content():
    lines = []
    for i, words in enumerate(LINES):
        items = " -300 ".join(pdf_string(word) for word in words)
        lines.append("BT /F1 14 Tf 1 0 0 1 72 %d Tm [%s] TJ ET" % (700 - 30 * i, items))
    return ("\n".join(lines) + "\n").encode("ascii")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    differences = " ".join("/" + name for name in GLYPHS).encode("ascii")
    data = pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R"
        b" /Resources << /Font << /F1 5 0 R >> >> >>",
        stream(content()),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding << /Type /Encoding"
        b" /BaseEncoding /WinAnsiEncoding /Differences [1 " + differences + b"] >>"
        b" /ToUnicode 6 0 R >>",
        stream(CMAP),
    ])
    with open(os.path.join(folder, "ligature_map.pdf"), "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()
