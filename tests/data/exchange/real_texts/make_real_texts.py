#!/usr/bin/python3
"""Writes the DXF fixtures of texts and layouts as current CAD programs write them, with ezdxf.
Each holds a LINE from (0, 0) to (1, 0), the point the other positions are measured from.

- mtext_2018_columns.dxf: an R2018 MTEXT "NOTE" at (100, 50), height 2.5, angle 0, with static
  columns (an embedded object after its text groups).
- mtext_2013_long.dxf: an R2013 MTEXT of 151 "A" and "END" at (10, 20), height 2.5, its text in
  groups 3 and 1.
- paper_space_2013.dxf, paper_space_2000.dxf: R2013 and R2000 drawings with a LINE in model space
  and a LINE and a TEXT in the layout "Layout1".
- ibm_kanji_2000.dxf, ibm_kanji_2013.dxf: a TEXT "髙﨑ⅰ" and an MTEXT "髙﨑", written as \\U+
  escapes in R2000 and as UTF-8 in R2013.

Usage: /usr/bin/python3 make_real_texts.py  (in this folder)
"""

import ezdxf
from ezdxf.entities.mtext import MTextColumns


def new(version):
    document = ezdxf.new(version)
    document.modelspace().add_line((0, 0), (1, 0))
    return document


document = new("R2018")
note = document.modelspace().add_mtext(
    "NOTE", dxfattribs={"insert": (100, 50), "char_height": 2.5, "rotation": 0})
note.setup_columns(MTextColumns.new_static_columns(2, 50, 5, 60))
document.saveas("mtext_2018_columns.dxf")

document = new("R2013")
document.modelspace().add_mtext("A" * 151 + "END", dxfattribs={"insert": (10, 20),
                                                               "char_height": 2.5})
document.saveas("mtext_2013_long.dxf")

for version in ("R2013", "R2000"):
    document = new(version)
    layout = document.layout("Layout1")
    layout.add_line((0, 0), (100, 100))
    layout.add_text("PAPER", dxfattribs={"insert": (5, 5), "height": 2.5})
    document.saveas("paper_space_%s.dxf" % version[1:])

for version in ("R2000", "R2013"):
    document = new(version)
    document.modelspace().add_text("髙﨑ⅰ", dxfattribs={"insert": (10, 10), "height": 3})
    document.modelspace().add_mtext("髙﨑", dxfattribs={"insert": (10, 30), "char_height": 3})
    document.saveas("ibm_kanji_%s.dxf" % version[1:])
