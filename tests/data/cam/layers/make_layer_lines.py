#!/usr/bin/python3
"""Writes one-line DXF R2000 drawings with ezdxf, each on a 200 x 150 sheet ($EXTMIN, $EXTMAX):
a 100 mm line from (20, 30) to (120, 30) on layer 0 in colour 1 (colour_1.dxf), in colour 7
(colour_7.dxf), by layer (bylayer.dxf), and in colour 1 on a layer named CUT (named_layer.dxf).
ezdxf marks the extents empty when it saves, so the sheet's corners are written into the saved
header afterwards.

Usage: /usr/bin/python3 make_layer_lines.py  (in this folder)
"""

import ezdxf

DRAWINGS = {
    "colour_1.dxf": ("0", 1),
    "colour_7.dxf": ("0", 7),
    "bylayer.dxf": ("0", 256),
    "named_layer.dxf": ("CUT", 1),
}

for name, (layer, colour) in DRAWINGS.items():
    document = ezdxf.new("R2000")
    if layer != "0":
        document.layers.add(layer, color=colour)
    document.modelspace().add_line((20, 30), (120, 30), dxfattribs={"layer": layer, "color": colour})
    document.saveas(name)
    with open(name, encoding="cp1252") as saved:
        lines = saved.read().split("\n")
    for variable, corner in (("$EXTMIN", ("0.0", "0.0")), ("$EXTMAX", ("200.0", "150.0"))):
        at = lines.index(variable)
        lines[at + 2] = corner[0]
        lines[at + 4] = corner[1]
        lines[at + 6] = "0.0"
    with open(name, "w", encoding="cp1252", newline="") as saved:
        saved.write("\n".join(lines))
