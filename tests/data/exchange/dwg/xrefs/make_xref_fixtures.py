"""Writes, with ezdxf, the R2000 DXF files of the external reference tests.

Usage: /usr/bin/python3 make_xref_fixtures.py FOLDER

host.dxf: one line of its own and four external references, each placed once:
PART by the relative name part.dxf at (100, 0), PARTWIN by the Windows path
C:\\Drawings\\PART.DXF (found beside host.dxf whatever the case) at (0, 100) turned by 90
degrees, GONE naming gone.dxf, which does not exist, and LOOP naming loop.dxf, which references
host.dxf back, and WIRE naming wire.DWG at (1000, 0), a DWG drawing the tests put beside it.
part.dxf: the lines (0, 0)-(10, 0) and (0, 0)-(0, 5).
loop.dxf: the line (0, 0)-(1, 1) and a reference back to host.dxf.
chain01.dxf to chain17.dxf: each the line (0, 0)-(1, 0) and a reference to the next at (1, 0).
"""
import os
import sys

import ezdxf


def part(folder):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 0))
    msp.add_line((0, 0), (0, 5))
    doc.saveas(os.path.join(folder, "part.dxf"))


def loop(folder):
    doc = ezdxf.new("R2000")
    doc.add_xref_def("host.dxf", "BACK")
    msp = doc.modelspace()
    msp.add_line((0, 0), (1, 1))
    msp.add_blockref("BACK", (0, 0))
    doc.saveas(os.path.join(folder, "loop.dxf"))


def chain(folder):
    for n in range(1, 18):
        doc = ezdxf.new("R2000")
        msp = doc.modelspace()
        msp.add_line((0, 0), (1, 0))
        if n < 17:
            doc.add_xref_def(f"chain{n + 1:02d}.dxf", "NEXT")
            msp.add_blockref("NEXT", (1, 0))
        doc.saveas(os.path.join(folder, f"chain{n:02d}.dxf"))


def host(folder):
    doc = ezdxf.new("R2000")
    doc.add_xref_def("part.dxf", "PART")
    doc.add_xref_def("C:\\Drawings\\PART.DXF", "PARTWIN")
    doc.add_xref_def("gone.dxf", "GONE")
    doc.add_xref_def("loop.dxf", "LOOP")
    doc.add_xref_def("wire.DWG", "WIRE")
    msp = doc.modelspace()
    msp.add_line((-5, -5), (-1, -1))
    msp.add_blockref("PART", (100, 0))
    msp.add_blockref("PARTWIN", (0, 100), dxfattribs={"rotation": 90})
    msp.add_blockref("GONE", (0, 0))
    msp.add_blockref("LOOP", (500, 0))
    msp.add_blockref("WIRE", (1000, 0))
    doc.saveas(os.path.join(folder, "host.dxf"))


if __name__ == "__main__":
    part(sys.argv[1])
    loop(sys.argv[1])
    host(sys.argv[1])
    chain(sys.argv[1])
