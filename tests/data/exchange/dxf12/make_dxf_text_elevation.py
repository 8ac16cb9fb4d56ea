#!/usr/bin/python3
"""Writes the text-elevation file of the DXF R12 import tests with ezdxf:

    dxf_text_elevation_r12.dxf    DXF R12: one TEXT "w" of height 4 at (10, 20) with elevation
                                  z = 2.5, which other programs keep in the text's group 30

Run with the system interpreter, which has python3-ezdxf; by default into this script's folder:
    /usr/bin/python3 make_dxf_text_elevation.py [FOLDER]
"""

import pathlib
import sys

import ezdxf


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parent
    doc = ezdxf.new("R12")
    doc.modelspace().add_text("w", dxfattribs={"insert": (10, 20, 2.5), "height": 4})
    doc.saveas(folder / "dxf_text_elevation_r12.dxf")


if __name__ == "__main__":
    main()
