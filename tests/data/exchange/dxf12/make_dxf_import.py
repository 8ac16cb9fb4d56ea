#!/usr/bin/python3
"""Writes the DXF files of the DXF R12 import tests, made with ezdxf with known values:

    dxf_import_r12.dxf    DXF R12: line types, layers, styles, lines, arcs, circles (two of
                          them in a mirrored plane), a point, a solid, a trace, texts with their
                          justifications, an attribute definition, an insert with an attribute
                          and a polyline
    dxf_import_r2000.dxf  DXF R2000: ellipses, a construction line and a ray, which R12 lacks

Run with the system interpreter, which has python3-ezdxf; the folder to write into may be given
(the live test writes into a fresh one), by default this script's folder:
    /usr/bin/python3 make_dxf_import.py [FOLDER]
"""

import math
import pathlib
import sys

import ezdxf
from ezdxf.enums import TextEntityAlignment

MIRRORED = {"extrusion": (0, 0, -1)}


def add_line_types(doc):
    doc.linetypes.add("DASHED", pattern=[10.0, 5.0, -5.0])
    doc.linetypes.add("DOTTED", pattern=[10.0, 0.5, -9.5])
    doc.linetypes.add("LONGDASH", pattern=[10.0, 8.0, -2.0])
    doc.linetypes.add("CENTER", pattern=[20.0, 18.0, -0.5, 1.0, -0.5])
    doc.linetypes.add("PHANTOM", pattern=[20.0, 18.0, -0.25, 0.5, -0.25, 0.5, -0.5])


def add_layers_and_styles(doc):
    doc.layers.add("OUTLINE", color=3, linetype="DASHED")
    doc.layers.add("HOLES", color=5, linetype="CENTER")
    doc.layers.add("NOTES", color=1)
    doc.layers.add("DOTS", color=14, linetype="DOTTED")
    doc.layers.add("CHAIN", color=2, linetype="PHANTOM")
    doc.styles.add("NARROW", font="txt").dxf.width = 0.8
    doc.styles.add("VERT", font="txt").dxf.flags = 4


def add_geometry(msp):
    msp.add_line((0, 0), (100, 50), dxfattribs={"layer": "OUTLINE"})
    msp.add_line((10, 10), (20, 10), dxfattribs={"color": 99})
    msp.add_line((1, 1), (2, 3), dxfattribs={"color": 5, "linetype": "LONGDASH"})
    msp.add_line((0, 0), (0, 9), dxfattribs={"layer": "DOTS"})
    msp.add_circle((50, 50), radius=20, dxfattribs={"layer": "HOLES"})
    msp.add_arc((120, 40), radius=15, start_angle=350, end_angle=10,
                dxfattribs={"layer": "CHAIN"})
    msp.add_arc((30, 40), radius=10, start_angle=0, end_angle=90, dxfattribs=MIRRORED)
    msp.add_circle((5, 5), radius=2, dxfattribs=MIRRORED)
    msp.add_point((7.25, -3.5))
    msp.add_solid([(0, 0), (10, 0), (0, 10), (10, 10)])
    msp.add_trace([(0, 0), (4, 0), (0, 0)])


def add_texts(msp):
    msp.add_text("Hi", dxfattribs={"layer": "NOTES", "height": 3.5,
                                   "style": "NARROW"}).set_placement((200, 100))
    msp.add_text("AB", dxfattribs={"height": 2}).set_placement(
        (50, 60), align=TextEntityAlignment.MIDDLE_CENTER)
    msp.add_text("C", dxfattribs={"height": 2, "rotation": 90}).set_placement(
        (80, 30), align=TextEntityAlignment.RIGHT)
    msp.add_text("M", dxfattribs={"height": 4}).set_placement(
        (10, 10), align=TextEntityAlignment.MIDDLE)
    msp.add_text("V", dxfattribs={"height": 5, "style": "VERT"}).set_placement((100, 100))
    msp.add_text("%%c10", dxfattribs={"height": 2}).set_placement((0, 20))
    msp.add_text("寸法", dxfattribs={"height": 2}).set_placement((0, 30))
    msp.add_text("R", dxfattribs={"height": 2, **MIRRORED}).set_placement((20, 30))
    msp.add_attdef("TAG1", (5, 6), dxfattribs={"height": 2.5})


def add_passed_over(doc, msp):
    block = doc.blocks.new("MARK")
    block.add_line((-3, 0), (3, 0))
    block.add_attdef("TAG1", (0, 0), dxfattribs={"height": 2.5})
    insert = msp.add_blockref("MARK", (300, 200))
    insert.add_attrib("TAG1", "VAL", (300, 200), dxfattribs={"height": 2})
    msp.add_polyline2d([(0, 0), (10, 5), (20, 0)])


def write_r12(path):
    doc = ezdxf.new("R12")
    doc.encoding = "cp932"
    add_line_types(doc)
    add_layers_and_styles(doc)
    msp = doc.modelspace()
    add_geometry(msp)
    add_texts(msp)
    add_passed_over(doc, msp)
    doc.saveas(path)


def write_r2000(path):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_ellipse((10, 20), major_axis=(30, 0), ratio=0.5)
    msp.add_ellipse((0, 0), major_axis=(0, 10), ratio=0.4,
                    start_param=1.5 * math.pi, end_param=0.5 * math.pi)
    msp.add_ellipse((5, 5), major_axis=(10, 0), ratio=0.5, start_param=0,
                    end_param=0.5 * math.pi, dxfattribs=MIRRORED)
    msp.add_xline((0, 0), (0, 1))
    msp.add_ray((10, 10), (-1, 0))
    msp.add_line((1, 2), (3, 4))
    doc.saveas(path)


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parent
    write_r12(folder / "dxf_import_r12.dxf")
    write_r2000(folder / "dxf_import_r2000.dxf")


if __name__ == "__main__":
    main()
