#!/usr/bin/python3
"""Writes the block file of the DXF R12 import tests with ezdxf, and the geometry ezdxf itself
computes for its inserts:

    dxf_blocks_r12.dxf    DXF R12: three levels of nested blocks with base points, inserted
                          scaled, turned and mirrored, and a multiple insert (MINSERT array)
    dxf_blocks.expected   one line per element, in file order, from ezdxf's virtual entities
                          taken apart level by level: "line x1 y1 x2 y2" or "curve cx cy a b" for circles
                          and ellipses, with the longer radius a and the shorter b

Run with the system interpreter, which has python3-ezdxf; by default into this script's folder:
    /usr/bin/python3 make_dxf_blocks.py [FOLDER]
"""

import pathlib
import sys

import ezdxf


def define_blocks(doc):
    leaf = doc.blocks.new("LEAF", base_point=(1, 1))
    leaf.add_line((1, 1), (4, 1))
    leaf.add_line((4, 1), (4, 3))
    leaf.add_circle((2, 2), 0.5)
    middle = doc.blocks.new("MIDDLE", base_point=(0, 0))
    middle.add_blockref("LEAF", (10, 0), dxfattribs={"rotation": 30, "xscale": 2, "yscale": 2})
    middle.add_line((0, 0), (0, 5))
    top = doc.blocks.new("TOP", base_point=(-5, 0))
    top.add_blockref("MIDDLE", (0, 0), dxfattribs={"rotation": 90})
    top.add_blockref("LEAF", (0, 20), dxfattribs={"xscale": -1})


def add_inserts(msp):
    msp.add_blockref("TOP", (100, 100), dxfattribs={"rotation": 45, "xscale": 1.5, "yscale": 1.5})
    msp.add_blockref("LEAF", (0, 0), dxfattribs={"xscale": 3, "yscale": 1})
    array = msp.add_blockref("LEAF", (200, 0), dxfattribs={"rotation": 10})
    array.dxf.column_count = 3
    array.dxf.row_count = 2
    array.dxf.column_spacing = 12
    array.dxf.row_spacing = 7


def flatten(entity):
    if entity.dxftype() == "INSERT":
        for copy in entity.multi_insert() if entity.mcount > 1 else [entity]:
            for part in copy.virtual_entities():
                yield from flatten(part)
    else:
        yield entity


def describe(entity):
    if entity.dxftype() == "LINE":
        s, e = entity.dxf.start, entity.dxf.end
        return f"line {s.x:.9f} {s.y:.9f} {e.x:.9f} {e.y:.9f}"
    c = entity.dxf.center
    if entity.dxftype() == "CIRCLE":
        # A mirrored copy of a circle lies in a plane seen from below; its centre is in that plane.
        c = entity.ocs().to_wcs(c)
        a = b = entity.dxf.radius
    else:
        a = entity.dxf.major_axis.magnitude
        b = a * entity.dxf.ratio
    return f"curve {c.x:.9f} {c.y:.9f} {a:.9f} {b:.9f}"


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parent
    doc = ezdxf.new("R12")
    define_blocks(doc)
    msp = doc.modelspace()
    add_inserts(msp)
    doc.saveas(folder / "dxf_blocks_r12.dxf")
    lines = [describe(part) for entity in msp for part in flatten(entity)]
    (folder / "dxf_blocks.expected").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
