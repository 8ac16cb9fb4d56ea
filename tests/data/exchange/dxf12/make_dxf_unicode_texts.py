#!/usr/bin/python3
"""Writes the DXF fixtures of the viewer's text decoders with ezdxf: a release 2007 file, whose
texts ezdxf writes in UTF-8, and a release 2000 file, whose characters outside its code page
ezdxf writes as Unicode escapes."""
import sys

import ezdxf

TEXT = "あい漢字①"


def write(version, name):
    doc = ezdxf.new(version)
    doc.modelspace().add_text(TEXT, dxfattribs={"height": 2.5, "insert": (10, 20)})
    doc.saveas(name)


folder = sys.argv[1] if len(sys.argv) > 1 else "."
write("R2007", f"{folder}/dxf_text_r2007.dxf")
write("R2000", f"{folder}/dxf_text_r2000.dxf")
