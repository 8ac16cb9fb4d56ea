"""Writes the R2000 DXF fixture of the hatch, image, layout and viewport readers.

Usage: python3 make_paper_space_dxf.py OUTPUT.dxf

A hatch with a polyline path (one bulge) and an edge path (a line, an arc, an elliptic arc and a
spline), a pattern of two lines and a seed point; an IMAGE with its IMAGEDEF and a clip polygon;
two paper-space layouts, "Sheet A" and "Sheet B", each with one viewport. The reader test
compares what it reads with the values below.
"""
import sys

import ezdxf
from ezdxf.math import Vec3


def add_hatch(msp):
    hatch = msp.add_hatch(color=1, dxfattribs={"elevation": Vec3(0, 0, 1.5)})
    hatch.set_pattern_fill("ANSI31", scale=2.0, angle=30.0)
    hatch.paths.add_polyline_path([(0, 0, 0), (10, 0, 0.5), (10, 10, 0), (0, 10, 0)],
                                  is_closed=True, flags=1)
    edges = hatch.paths.add_edge_path(flags=16)
    edges.add_line((20, 0), (30, 0))
    edges.add_arc((30, 5), radius=5, start_angle=270, end_angle=90, ccw=True)
    edges.add_ellipse((25, 10), major_axis=(5, 0), ratio=0.5, start_angle=0, end_angle=180,
                      ccw=True)
    edges.add_spline(control_points=[(20, 10), (18, 5), (20, 0)], knot_values=[0, 0, 0, 1, 1, 1],
                     degree=2)
    hatch.set_seed_points([(5, 5)])
    hatch.set_pattern_definition([[45, (0, 0), (-1, 1), []], [0, (0.5, 0), (0, 2), [1.5, -0.5]]])


def add_image(doc, msp):
    definition = doc.add_image_def(filename="photo.png", size_in_pixel=(640, 480))
    image = msp.add_image(definition, insert=(100, 50), size_in_units=(64, 48), rotation=0)
    image.set_boundary_path([(0, 0), (640, 0), (320, 480)])
    image.dxf.brightness = 60


def add_layouts(doc):
    for name, centre in (("Sheet A", (100, 80)), ("Sheet B", (150, 90))):
        layout = doc.layouts.new(name)
        layout.add_viewport(center=centre, size=(120, 90), view_center_point=(5, 5),
                            view_height=40)


def main(path):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    add_hatch(msp)
    add_image(doc, msp)
    add_layouts(doc)
    doc.saveas(path)


if __name__ == "__main__":
    main(sys.argv[1])
