"""Writes, with ezdxf, the R2000 DXF files of the block conversion tests.

Usage: python3 make_block_fixtures.py FOLDER

blocks.dxf: nested blocks placed by a turned, scaled INSERT, a mirrored INSERT and a 3 x 2
MINSERT; blocks.txt the line ends ezdxf's own explosion gives for each reference, in world
coordinates, one line "LINE handle x1 y1 x2 y2" per line.
self_insert.dxf: a block that inserts itself and a two-block cycle, each placed once.
"""
import math
import os
import sys

import ezdxf


def fmt(*values):
    return " ".join(repr(float(v)) for v in values)


def lines_of(entity, out, handle):
    for virtual in entity.virtual_entities():
        if virtual.dxftype() == "LINE":
            s, e = virtual.dxf.start, virtual.dxf.end
            out.append(f"LINE {handle} {fmt(s.x, s.y, e.x, e.y)}")
        elif virtual.dxftype() == "INSERT":
            lines_of(virtual, out, handle)


def blocks(folder):
    doc = ezdxf.new("R2000")
    inner = doc.blocks.new("INNER", base_point=(1, 0))
    inner.add_line((1, 0), (4, 0))
    inner.add_line((1, 0), (1, 2))
    outer = doc.blocks.new("OUTER", base_point=(0, 0))
    outer.add_line((0, 0), (0, 5))
    outer.add_blockref("INNER", (10, 0), dxfattribs={"rotation": 30, "xscale": 2, "yscale": 0.5})
    msp = doc.modelspace()
    refs = [
        msp.add_blockref("OUTER", (100, 50), dxfattribs={"rotation": 90, "xscale": 1.5,
                                                         "yscale": 1.5}),
        msp.add_blockref("OUTER", (-20, 10), dxfattribs={"xscale": -1}),
        msp.add_blockref("INNER", (0, -40), dxfattribs={"rotation": 45, "extrusion": (0, 0, -1)}),
    ]
    array = msp.add_blockref("INNER", (200, 0), dxfattribs={"rotation": 10})
    array.dxf.column_count = 3
    array.dxf.row_count = 2
    array.dxf.column_spacing = 10
    array.dxf.row_spacing = 7
    refs.append(array)
    doc.saveas(os.path.join(folder, "blocks.dxf"))
    doc = ezdxf.readfile(os.path.join(folder, "blocks.dxf"))
    out = []
    for entity in doc.modelspace():
        if entity.dxftype() == "INSERT":
            if entity.mcount > 1:
                for virtual in entity.multi_insert():
                    lines_of(virtual, out, entity.dxf.handle)
            else:
                lines_of(entity, out, entity.dxf.handle)
    with open(os.path.join(folder, "blocks.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


def self_insert(folder):
    doc = ezdxf.new("R2000")
    a = doc.blocks.new("SELF")
    a.add_line((0, 0), (1, 0))
    a.add_blockref("SELF", (5, 0))
    b = doc.blocks.new("B")
    c = doc.blocks.new("C")
    b.add_line((0, 0), (2, 0))
    b.add_blockref("C", (0, 5))
    c.add_line((0, 0), (3, 0))
    c.add_blockref("B", (0, 5))
    msp = doc.modelspace()
    msp.add_blockref("SELF", (0, 0))
    msp.add_blockref("B", (0, 20))
    msp.add_line((0, -5), (10, -5))
    doc.saveas(os.path.join(folder, "self_insert.dxf"))


if __name__ == "__main__":
    blocks(sys.argv[1])
    self_insert(sys.argv[1])
