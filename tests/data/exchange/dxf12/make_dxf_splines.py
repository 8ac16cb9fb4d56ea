#!/usr/bin/python3
"""Writes the spline file of the DXF R12 import tests with ezdxf, and the curves ezdxf itself
computes for its splines:

    dxf_splines_r2000.dxf  DXF R2000: a cubic B-spline by control points, a rational quadratic one
                           with weights and a clamped cubic with an inner double knot
    dxf_splines.expected   per spline a line "spline N" and N points "x y" of ezdxf's own dense
                           approximation of the curve

Run with the system interpreter, which has python3-ezdxf; by default into this script's folder:
    /usr/bin/python3 make_dxf_splines.py [FOLDER]
"""

import pathlib
import sys

import ezdxf

SAMPLES = 1000


def add_splines(msp):
    msp.add_open_spline([(0, 0), (10, 20), (30, -10), (50, 15), (70, 0)], degree=3)
    msp.add_rational_spline(
        [(100, 0), (100, 40), (140, 40), (160, 0)], [1, 2, 0.5, 1], degree=2
    )
    spline = msp.add_spline()
    spline.dxf.degree = 3
    spline.control_points = [(200, 0), (210, 30), (230, 30), (240, 0), (260, -20), (280, 10)]
    spline.knots = [0, 0, 0, 0, 1, 1, 2, 2, 2, 2]


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parent
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    add_splines(msp)
    doc.saveas(folder / "dxf_splines_r2000.dxf")
    lines = []
    for spline in msp.query("SPLINE"):
        points = list(spline.construction_tool().approximate(SAMPLES))
        lines.append(f"spline {len(points)}")
        lines.extend(f"{p.x:.9f} {p.y:.9f}" for p in points)
    (folder / "dxf_splines.expected").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
