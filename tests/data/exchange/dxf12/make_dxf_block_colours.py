#!/usr/bin/python3
"""Writes the block-colour file of the DXF R12 import tests with ezdxf:

    dxf_block_colours_r2000.dxf   DXF R2000: a block holding a LINE and a closed LWPOLYLINE of
                                  colour 0 (by block) and a LINE of colour 4, inserted once with
                                  colour 2 at (10, 10)

Run with the system interpreter, which has python3-ezdxf; by default into this script's folder:
    /usr/bin/python3 make_dxf_block_colours.py [FOLDER]
"""

import pathlib
import sys

import ezdxf


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parent
    doc = ezdxf.new("R2000")
    block = doc.blocks.new("COLOURS", base_point=(0, 0))
    block.add_line((0, 0), (4, 0), dxfattribs={"color": 0})
    block.add_lwpolyline([(0, 1), (4, 1), (4, 3)], close=True, dxfattribs={"color": 0})
    block.add_line((0, 5), (4, 5), dxfattribs={"color": 4})
    doc.modelspace().add_blockref("COLOURS", (10, 10), dxfattribs={"color": 2})
    doc.saveas(folder / "dxf_block_colours_r2000.dxf")


if __name__ == "__main__":
    main()
