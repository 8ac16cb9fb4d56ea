#!/usr/bin/python3
"""Makes ligatures.pdf, the fixture of the PDF import's glyph names and word gaps, with
python3-reportlab: the standard Type 1 font Times-Roman (not embedded, so the file stays small)
under an encoding whose /Differences name the ligature glyphs ff, fi, fl, ffi, ffl at codes 1 to
5, shown as a
typesetter of Type 1 fonts shows them: words in TJ arrays with kerns between letters and wide
negative offsets between words, quotes and dashes of WinAnsiEncoding, and a line in plain Tj.

Usage: make_ligature_fixture.py [OUTPUT_FOLDER]   (default: the folder of this script)
"""

import os
import sys

from reportlab.pdfbase import pdfmetrics
from reportlab.pdfgen import canvas

LIGATURES = {1: "ff", 2: "fi", 3: "fl", 4: "ffi", 5: "ffl"}

# Each line: the TJ array's items, strings as bytes of the font's encoding (\x01 to \x05 the
# ligatures, \x91 to \x94 the quotes, \x97 the em dash) and numbers as they stand.
LINES = [
    [b"\x97", -333, b"F", 27, b"on", 28, b"t", -333, b"con", b"\x02", b"guration", -333,
     b"\x02", b"les"],
    [b"e", b"\x01", b"ect", -333, b"\x03", b"ow", -333, b"o", b"\x04", b"ce", -333, b"ba",
     b"\x05", b"e"],
    [b"\x91", b"single", b"\x92", -250, b"\x93", b"double", b"\x94", -500, b"it", b"\x92", b"s"],
    [b"A", 111, b"V", 80, b"A", -60, b"T", -333, b"kerned"],
]


def pdf_string(data):
    escaped = data.replace(b"\\", b"\\\\").replace(b"(", b"\\(").replace(b")", b"\\)")
    return "(" + "".join("\\%03o" % byte if byte < 0x20 or byte > 0x7E else chr(byte)
                         for byte in escaped) + ")"


def tj_array(items):
    return "[" + " ".join(pdf_string(item) if isinstance(item, bytes) else str(item)
                          for item in items) + "] TJ"


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    encoding = pdfmetrics.Encoding("LigatureEncoding", "WinAnsiEncoding")
    for code, name in LIGATURES.items():
        encoding[code] = name
    pdfmetrics.registerEncoding(encoding)
    pdfmetrics.registerFont(pdfmetrics.Font("TimesLigatures", "Times-Roman", "LigatureEncoding"))
    pdf = canvas.Canvas(os.path.join(folder, "ligatures.pdf"), pageCompression=0,
                        invariant=1)
    # reportlab shows strings through Python codecs, which the encoding has none of: the text
    # operators are written as they stand.
    name = pdf._doc.getInternalFontName("TimesLigatures")
    pdf._code.append("BT %s 12 Tf 1 0 0 1 72 500 Tm (plain words) Tj ET" % name)
    for i, items in enumerate(LINES):
        pdf._code.append("BT %s 12 Tf 1 0 0 1 72 %d Tm %s ET" % (name, 700 - 30 * i,
                                                                   tj_array(items)))
    pdf.showPage()
    pdf.save()


if __name__ == "__main__":
    main()
