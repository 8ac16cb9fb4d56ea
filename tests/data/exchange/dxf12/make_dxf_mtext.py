#!/usr/bin/python3
"""Writes the MTEXT file of the DXF R12 import tests with ezdxf, and the paragraphs ezdxf itself
reads out of each text:

    dxf_mtext_r2000.dxf   DXF R2000: multi-line texts with font, height, width and underline
                          codes, braces, escaped characters and several paragraphs
    dxf_mtext.expected    the plain paragraphs of every text in file order, one a line

Run with the system interpreter, which has python3-ezdxf; by default into this script's folder:
    /usr/bin/python3 make_dxf_mtext.py [FOLDER]
"""

import pathlib
import sys

import ezdxf

TEXTS = [
    "{\\fArial|b0|i0;Plain}",
    "First\\PSecond\\PThird",
    "\\H2.5x;Tall \\W0.8;narrow\\P{\\Lunder}lined",
    "A\\{b\\} and back\\\\slash",
    "\\A1;Mid\\Pline two",
]


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parent
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for i, text in enumerate(TEXTS):
        msp.add_mtext(text, dxfattribs={"insert": (0, 10 * i), "char_height": 2})
    doc.saveas(folder / "dxf_mtext_r2000.dxf")
    lines = []
    for mtext in msp.query("MTEXT"):
        lines.extend(mtext.plain_text(split=True))
    (folder / "dxf_mtext.expected").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
