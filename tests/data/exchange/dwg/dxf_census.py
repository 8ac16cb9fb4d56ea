"""Prints what ezdxf reads from a DXF file, for the tests that compare the DXF loader with it.

One line a fact, fields separated by tabs:
  space<TAB>model|paper<TAB>DXF type<TAB>count   entities of model space and of the active
                                                  paper space, by type
  layer<TAB>name                                  every LAYER table record
Texts are UTF-8, their \\U+XXXX escapes decoded. ezdxf adds the layer "Defpoints" to a file
that lacks it; it is listed only when the file holds it.
"""
import collections
import re
import sys

import ezdxf


def decoded(text):
    return re.sub(r"\\U\+([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), text)


def main(path):
    doc = ezdxf.readfile(path)
    out = sys.stdout
    for label, space in (("model", doc.modelspace()), ("paper", doc.layouts.active_layout())):
        counts = collections.Counter(entity.dxftype() for entity in space)
        for name, count in sorted(counts.items()):
            out.write(f"space\t{label}\t{name}\t{count}\n")
    with open(path, "rb") as f:
        has_defpoints = re.search(rb"\n *2\r?\nDefpoints\r?\n", f.read()) is not None
    for layer in doc.layers:
        name = layer.dxf.name
        if name != "Defpoints" or has_defpoints:
            out.write(f"layer\t{decoded(name)}\n")


if __name__ == "__main__":
    main(sys.argv[1])
