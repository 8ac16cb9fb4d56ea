#!/usr/bin/python3
"""Writes, for the R12 polyline file of the DXF R12 import tests, where ezdxf finds its vertices:

    dxf_polyline_vertices.expected   one line "point x y" per VERTEX, in file order, of the
                                     POLYLINEs in dxf_polylines_r12.dxf (made by
                                     make_dxf_polylines.py), whose vertices all carry flags

Run with the system interpreter, which has python3-ezdxf; by default in this script's folder:
    /usr/bin/python3 make_dxf_polyline_vertices.py [FOLDER]
"""

import pathlib
import sys

import ezdxf


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parent
    doc = ezdxf.readfile(folder / "dxf_polylines_r12.dxf")
    lines = []
    for polyline in doc.modelspace().query("POLYLINE"):
        for vertex in polyline.vertices:
            assert vertex.dxf.hasattr("flags")
            location = vertex.dxf.location
            lines.append(f"point {location.x:.9f} {location.y:.9f}")
    (folder / "dxf_polyline_vertices.expected").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
