"""Writes, with ezdxf, the R2000 DXF twin of a corpus drawing's simple entities.

Usage: python3 make_twin_dxf.py PEER.json OUTPUT.dxf

PEER.json is what tests/tools/dwg_peer.mjs prints for the DWG file; every LINE, ARC, CIRCLE,
POINT, ELLIPSE, RAY and XLINE of its "objects" is written with the same values, in the same
order, into the model space of a new drawing. The conversion test reads both forms and expects
the same elements.
"""
import json
import sys

import ezdxf


def add(msp, entity):
    v = [float(x) for x in entity["values"].split()]
    kind = entity["type"]
    if kind == 19:
        msp.add_line(v[0:3], v[3:6], dxfattribs={"extrusion": v[7:10]})
    elif kind == 17:
        msp.add_arc(v[0:3], v[3], v[8] * 57.29577951308232, v[9] * 57.29577951308232,
                    dxfattribs={"extrusion": v[5:8]})
    elif kind == 18:
        msp.add_circle(v[0:3], v[3], dxfattribs={"extrusion": v[5:8]})
    elif kind == 27:
        msp.add_point(v[0:3], dxfattribs={"extrusion": v[4:7]})
    elif kind == 35:
        msp.add_ellipse(v[0:3], v[3:6], v[9], v[10], v[11], dxfattribs={"extrusion": v[6:9]})
    elif kind == 40:
        msp.add_ray(v[0:3], v[3:6])
    elif kind == 41:
        msp.add_xline(v[0:3], v[3:6])


def main(peer, path):
    with open(peer, encoding="utf-8") as f:
        objects = json.load(f)["objects"]
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for entity in objects:
        add(msp, entity)
    doc.saveas(path)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
