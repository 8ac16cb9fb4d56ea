#!/usr/bin/python3
"""Writes the bulge arcs of the far-from-origin polyline test, as ezdxf's bulge helper computes
them, one segment a line:

    x1 y1 x2 y2 bulge cx cy r

Survey drawings lie a long way from the origin; the segments sit around 1e3, 1e5, 1e6 and 1e7.
Run with the system interpreter, which has python3-ezdxf; by default into this script's folder:
    /usr/bin/python3 make_dxf_far_bulges.py [FOLDER]
"""

import pathlib
import sys

from ezdxf.math import bulge_to_arc

OFFSETS = [(1e3, 2e3), (1e5, -3e5), (123456.789, 4567890.123), (-7654321.5, 9876543.25)]
# Chords and bulges: a quarter and a half circle, a shallow arc, a clockwise arc, a nearly full one.
SEGMENTS = [
    ((0, 0), (10, 0), 0.41421356237309503),
    ((0, 0), (0, 20), 1.0),
    ((3.5, -1.25), (250.75, 40.125), 0.05),
    ((-12.5, 7.25), (4.75, -9.5), -0.7),
    ((1.0, 1.0), (1.5, 1.2), 12.0),
]


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parent
    lines = []
    for ox, oy in OFFSETS:
        for (sx, sy), (ex, ey), bulge in SEGMENTS:
            start = (ox + sx, oy + sy)
            end = (ox + ex, oy + ey)
            centre, _, _, radius = bulge_to_arc(start, end, bulge)
            values = [*start, *end, bulge, centre.x, centre.y, radius]
            lines.append(" ".join(repr(float(v)) for v in values))
    (folder / "dxf_far_bulges.expected").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
