#!/usr/bin/python3
"""Writes the DXF files of the import command's tests: a 200 x 100 drawing whose lower-left
corner lies at (1000, 500), on two layers, with its extents and a line-type scale of 2 in the
header."""
import ezdxf

def write(name):
    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    doc.layers.new("OUTLINE")
    doc.layers.new("HOLES")
    corners = [(1000, 500), (1200, 500), (1200, 600), (1000, 600)]
    for a, b in zip(corners, corners[1:] + corners[:1]):
        msp.add_line(a, b, dxfattribs={"layer": "OUTLINE"})
    msp.add_circle((1050, 550), 20, dxfattribs={"layer": "HOLES"})
    msp.add_circle((1150, 550), 20, dxfattribs={"layer": "HOLES"})
    doc.header["$EXTMIN"] = (1000, 500, 0)
    doc.header["$EXTMAX"] = (1200, 600, 0)
    doc.header["$LTSCALE"] = 2.0
    doc.saveas(name)

write("plate.dxf")
