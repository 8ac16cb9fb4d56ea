"""Writes, with ezdxf, modeler_r2000.dxf: a release 2000 drawing whose model space holds a LINE
and the modeler entities REGION, 3DSOLID and BODY (their geometry an ACIS text the library never
reads), whose paper space holds one more REGION, and whose block SOLIDS, inserted nowhere,
holds a third.

Usage: /usr/bin/python3 make_modeler_dxf.py FOLDER
"""
import os
import sys

import ezdxf

SAT = ["400 0 1 0", "16 ACIS 7.0 NT 24 Wed Jan 01 00:00:00 2025", "1 9.9999999999999995e-07 1e-10"]


def main(folder):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_line((0, 0), (100, 0))
    for add in (msp.add_region, msp.add_3dsolid, msp.add_body):
        add().sat = SAT
    doc.layout("Layout1").add_region().sat = SAT
    doc.blocks.new("SOLIDS").add_region().sat = SAT
    doc.saveas(os.path.join(folder, "modeler_r2000.dxf"))


if __name__ == "__main__":
    main(sys.argv[1])
