#!/usr/bin/python3
"""Writes the polyline files of the DXF R12 import tests with ezdxf, and the geometry ezdxf itself
computes for their segments:

    dxf_polylines_r12.dxf    DXF R12: 2-D polylines, open and closed, with bulges of both signs
    dxf_polylines_r2000.dxf  DXF R2000: light-weight polylines, open and closed (flags 1 and 129),
                             with bulges, the closing segment included
    dxf_polylines.expected   one line per segment, in file order:
                             "line x1 y1 x2 y2" or "arc cx cy r mx my", where (mx, my) is the
                             arc's middle point, from ezdxf's bulge_to_arc

Run with the system interpreter, which has python3-ezdxf; by default into this script's folder:
    /usr/bin/python3 make_dxf_polylines.py [FOLDER]
"""

import math
import pathlib
import sys

import ezdxf
from ezdxf.math import bulge_to_arc

# (points as (x, y, bulge), closed, lwpolyline flags)
R12_POLYLINES = [
    ([(0, 0, 0.5), (30, 0, 0), (30, 20, -1), (10, 25, 0)], False),
    ([(100, 100, 1), (120, 100, 0.25), (110, 130, -0.4)], True),
]
R2000_POLYLINES = [
    ([(0, 0, 0), (50, 10, 0.7), (80, -5, 0), (60, -40, -2.5)], 0),
    ([(200, 0, 1), (210, 0, 1)], 1),
    ([(300, 0, 0.3), (340, 20, 0), (320, 60, -0.8)], 129),
]


def segments(points, closed):
    pairs = list(zip(points, points[1:]))
    if closed:
        pairs.append((points[-1], points[0]))
    for (x1, y1, bulge), (x2, y2, _) in pairs:
        if bulge == 0:
            yield f"line {x1} {y1} {x2} {y2}"
            continue
        centre, start, end, radius = bulge_to_arc((x1, y1), (x2, y2), bulge)
        if end < start:
            end += 2 * math.pi
        middle = (start + end) / 2
        mx = centre.x + radius * math.cos(middle)
        my = centre.y + radius * math.sin(middle)
        yield f"arc {centre.x:.9f} {centre.y:.9f} {radius:.9f} {mx:.9f} {my:.9f}"


def write_r12(folder):
    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    for points, closed in R12_POLYLINES:
        polyline = msp.add_polyline2d([(x, y) for x, y, _ in points], close=closed)
        for vertex, (_, _, bulge) in zip(polyline.vertices, points):
            vertex.dxf.bulge = bulge
    doc.saveas(folder / "dxf_polylines_r12.dxf")


def write_r2000(folder):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for points, flags in R2000_POLYLINES:
        polyline = msp.add_lwpolyline(points, format="xyb")
        polyline.dxf.flags = flags
    doc.saveas(folder / "dxf_polylines_r2000.dxf")


def write_expected(folder):
    lines = []
    for points, closed in R12_POLYLINES:
        lines.extend(segments(points, closed))
    for points, flags in R2000_POLYLINES:
        lines.extend(segments(points, bool(flags & 1)))
    (folder / "dxf_polylines.expected").write_text("\n".join(lines) + "\n")


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parent
    write_r12(folder)
    write_r2000(folder)
    write_expected(folder)


if __name__ == "__main__":
    main()
