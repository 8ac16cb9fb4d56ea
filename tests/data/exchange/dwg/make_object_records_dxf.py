"""Writes the R2000 DXF fixture of the whole-file DXF writer test.

Usage: python3 make_object_records_dxf.py OUTPUT.dxf

Extended records with items of every code range (in the root dictionary and in a line's
extension dictionary), a group of two lines, a draw order of model space, a leader, a tolerance
frame, a closed multiline, and two paper-space layouts with a viewport each, one of them with a
frozen layer.
"""
import sys

import ezdxf


def add_records(doc, msp):
    doc.layers.add("walls")
    line_a = msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "walls"})
    line_b = msp.add_line((10, 0), (10, 10), dxfattribs={"layer": "walls"})
    root = doc.rootdict
    named = doc.objects.add_dictionary(owner=root.dxf.handle)
    root["CORVEX_DATA"] = named
    record = doc.objects.add_xrecord(owner=named.dxf.handle)
    named["SETTINGS"] = record
    record.reset([(1, "first line"), (10, (1.0, 2.0, 3.0)), (40, 1.5), (70, -3), (90, 65536),
                  (290, 1), (280, 200), (310, b"\x0a\xff"), (330, line_a.dxf.handle),
                  (300, "second")])
    extension = line_b.new_extension_dict()
    extension.add_xrecord("POINTS").reset([(11, (4.0, 5.0, 0.0)), (12, (7.0, 8.0, 9.0))])
    group = doc.groups.new("PAIR", description="two walls")
    group.extend([line_a, line_b])
    msp.set_redraw_order({line_a.dxf.handle: "FF", line_b.dxf.handle: "FE"})


def add_annotations(doc, msp):
    msp.add_leader([(0, 20), (10, 30), (20, 30)], dimstyle="Standard")
    msp.new_entity("TOLERANCE", dxfattribs={"dimstyle": "Standard", "insert": (30, 30),
                                            "content": "{\\Fgdt;j}%%v0.1^JA"})
    msp.add_mline([(0, 40), (20, 40), (20, 50), (0, 50)], close=True)


def add_layouts(doc):
    doc.layers.add("hidden here")
    for name, centre in (("Sheet A", (100, 80)), ("Sheet B", (150, 90))):
        layout = doc.layouts.new(name)
        viewport = layout.add_viewport(center=centre, size=(120, 90), view_center_point=(5, 5),
                                       view_height=40)
        if name == "Sheet B":
            viewport.frozen_layers = ["hidden here"]


def main(path):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    add_records(doc, msp)
    add_annotations(doc, msp)
    add_layouts(doc)
    doc.saveas(path)


if __name__ == "__main__":
    main(sys.argv[1])
