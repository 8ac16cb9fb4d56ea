"""Writes with ezdxf the small DXF files of three versions that the DXF loader test reads:

  <folder>/version_r2000.dxf   AC1015
  <folder>/version_r2004.dxf   AC1018
  <folder>/version_r2007.dxf   AC1021, whose texts are UTF-8

Each holds a line, a circle and a text in model space, a line in paper space and the layers
"0", "Parts" and a Japanese layer name; the texts include Japanese characters and one that code
page 932 lacks (U+00E9).
"""
import sys

import ezdxf

JAPANESE_LAYER = "部品"
JAPANESE_TEXT = "日本語テキスト"
ACCENTED_TEXT = "caf\u00e9"


def write(path, version):
    doc = ezdxf.new(version)
    doc.layers.add("Parts")
    doc.layers.add(JAPANESE_LAYER)
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "Parts"})
    msp.add_circle((5, 5), 2.5, dxfattribs={"layer": JAPANESE_LAYER})
    msp.add_text(JAPANESE_TEXT, dxfattribs={"height": 2.5, "insert": (1, 1)})
    msp.add_text(ACCENTED_TEXT, dxfattribs={"height": 2.5, "insert": (1, 4)})
    doc.layouts.active_layout().add_line((0, 0), (100, 50))
    doc.saveas(path)


def main(folder):
    for name, version in (("r2000", "R2000"), ("r2004", "R2004"), ("r2007", "R2007")):
        write(f"{folder}/version_{name}.dxf", version)


if __name__ == "__main__":
    main(sys.argv[1])
