"""Writes the R2000 DXF fixture of the text, block and polyline readers.

Usage: python3 make_entities_dxf.py OUTPUT.dxf

Texts (a TEXT with an alignment point, an MTEXT long enough to be split into chunks and
carrying formatting codes), a block with an attribute definition and two INSERTs of it (one
with an attribute), an LWPOLYLINE with widths and bulges, a 2D and a closed 3D POLYLINE, and
three SPLINEs: one of degree 3 given by fit points alone (group 70 = 0), a planar one of
degree 2 given by control points (group 70 = 8) and a rational one of degree 3.
The reader test compares what it reads with the values below.
"""
import sys

import ezdxf

MTEXT = "{\\fArial|b1;Bold} 50% at 20%%d\\P" + "x" * 300
SPLINE_POINTS = [(0, 0), (1, 2), (3, 1), (5, 3)]


def main(path):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_text("Hello", dxfattribs={"insert": (1, 2), "height": 2.5, "rotation": 30,
                                      "halign": 1, "align_point": (5, 2)})
    msp.add_mtext(MTEXT, dxfattribs={"insert": (3, 4, 0), "char_height": 1.5, "width": 40})
    block = doc.blocks.new(name="B1", base_point=(0.5, 0.5))
    block.add_line((0, 0), (1, 1))
    block.add_attdef("TAG1", (0, 0), dxfattribs={"prompt": "Enter a value", "height": 0.5})
    first = msp.add_blockref("B1", (10, 20))
    first.add_attrib("TAG1", "value one", (10, 20))
    msp.add_blockref("B1", (30, 40), dxfattribs={"xscale": 2, "yscale": 2, "zscale": 2,
                                                  "rotation": 90})
    msp.add_lwpolyline([(0, 0, 0.1, 0.2, 0), (10, 0, 0, 0, 0.5), (10, 10, 0, 0, 0)],
                       format="xyseb")
    msp.add_polyline2d([(0, 0), (1, 1), (2, 0)])
    msp.add_polyline3d([(0, 0, 0), (1, 1, 1), (2, 0, 3)], close=True)
    msp.add_spline(SPLINE_POINTS, degree=3)
    planar = msp.add_open_spline(SPLINE_POINTS, degree=2)
    planar.dxf.flags = 8
    msp.add_rational_spline(SPLINE_POINTS, [1, 2, 2, 1], degree=3)
    doc.saveas(path)


if __name__ == "__main__":
    main(sys.argv[1])
