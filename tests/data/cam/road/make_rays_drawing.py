#!/usr/bin/python3
"""Writes rays.dxf with ezdxf: a DXF R2000 drawing on a 200 x 150 sheet ($EXTMIN, $EXTMAX) holding
a line, a ray and a construction line, all of colour 1. ezdxf marks the extents empty when it
saves, so the sheet's corners are written into the saved header afterwards.

Usage: /usr/bin/python3 make_rays_drawing.py  (in this folder)
"""

import ezdxf

document = ezdxf.new("R2000")
space = document.modelspace()
space.add_line((10, 10), (60, 10), dxfattribs={"color": 1})
space.add_ray((20, 20), (1, 1), dxfattribs={"color": 1})
space.add_xline((50, 100), (-2, 0), dxfattribs={"color": 1})
document.saveas("rays.dxf")
with open("rays.dxf", encoding="cp1252") as saved:
    lines = saved.read().split("\n")
for name, corner in (("$EXTMIN", ("0.0", "0.0")), ("$EXTMAX", ("200.0", "150.0"))):
    at = lines.index(name)
    lines[at + 2] = corner[0]
    lines[at + 4] = corner[1]
    lines[at + 6] = "0.0"
with open("rays.dxf", "w", encoding="cp1252", newline="") as saved:
    saved.write("\n".join(lines))

