#!/usr/bin/python3
"""Writes dxf_japanese_text_r12.dxf: a DXF R12 file whose TEXT entities hold Japanese text, which
ezdxf writes as "\\U+XXXX" escapes (R12 files are single-byte text):

    TEXT "図面A"      kanji and an ASCII letter
    TEXT "かなカナ"   hiragana and katakana
    TEXT "x\u0e01y"   a Thai letter, which code page 932 lacks, between two ASCII letters

Run with the system interpreter, which has python3-ezdxf; the folder to write into may be given,
by default this script's folder:
    /usr/bin/python3 make_dxf_japanese_text.py [FOLDER]
"""

import pathlib
import sys

import ezdxf

folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parent
doc = ezdxf.new("R12")
space = doc.modelspace()
for row, text in enumerate(["図面A", "かなカナ", "x\u0e01y"]):
    space.add_text(text, dxfattribs={"height": 5, "insert": (10, 10 + 10 * row)})
doc.saveas(folder / "dxf_japanese_text_r12.dxf")
