"""Writes, with ezdxf, the DXF files of the text encoding tests into the given folder.

Usage: /usr/bin/python3 make_encoding_dxf.py FOLDER

Each file holds one TEXT and one MTEXT of two lines:
    jp_r2000.dxf    release 2000, code page ANSI_932: Japanese in Shift-JIS bytes
    jp_r2007.dxf    release 2007, UTF-8 whatever $DWGCODEPAGE says (here ANSI_1252)
    jp_r2018.dxf    release 2018, UTF-8 likewise
    west_r2000.dxf  release 2000, code page ANSI_1252: degree, plus-minus and euro signs
    greek_r2000.dxf release 2000, code page ANSI_1253: Greek letters
    signs_r2000.dxf release 2000, code page ANSI_1252: the degree sign as a Unicode escape and as
                    "%%d", the micro sign, and a Thai letter that code page 932 lacks
"""
import os
import sys

import ezdxf

JAPANESE = ("日本語の文字", "漢字\\Pかなカナ")
FILES = [
    ("jp_r2000.dxf", "R2000", "ANSI_932", JAPANESE),
    ("jp_r2007.dxf", "R2007", "ANSI_1252", ("日本語の文字 café", "漢字\\Pかなカナ")),
    ("jp_r2018.dxf", "R2018", "ANSI_1252", JAPANESE),
    ("west_r2000.dxf", "R2000", "ANSI_1252", ("45° ±0.1 5€", "Ø20\\P±0.05")),
    ("greek_r2000.dxf", "R2000", "ANSI_1253", ("αβγ Ω", "π\\Pμm")),
    ("signs_r2000.dxf", "R2000", "ANSI_1252",
     ("\\U+00B0 %%d 5µm \\U+0E01", "\\U+00B0 %%d\\P5µm \\U+0E01")),
]


def main(folder):
    for name, version, codepage, (text, mtext) in FILES:
        doc = ezdxf.new(version)
        doc.encoding = codepage.replace("ANSI_", "cp")
        msp = doc.modelspace()
        msp.add_text(text, dxfattribs={"height": 5, "insert": (10, 20)})
        msp.add_mtext(mtext, dxfattribs={"char_height": 5, "insert": (10, 50)})
        doc.saveas(os.path.join(folder, name))


if __name__ == "__main__":
    main(sys.argv[1])
