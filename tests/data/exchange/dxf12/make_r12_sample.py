#!/usr/bin/python3
"""Writes r12_sample.dxf, a small DXF R12 drawing in code page 932 made with ezdxf, and
r12_sample_groups.txt, the groups of that file as ezdxf's own tag loader reads them
(one group a line: code, a tab, the value in UTF-8).

Run with the system interpreter, which has python3-ezdxf:
    /usr/bin/python3 make_r12_sample.py
"""

import io
import pathlib

import ezdxf
from ezdxf.lldxf.tagger import ascii_tags_loader

HERE = pathlib.Path(__file__).resolve().parent
DXF_PATH = HERE / "r12_sample.dxf"
GROUPS_PATH = HERE / "r12_sample_groups.txt"


def build_document():
    doc = ezdxf.new("R12")
    doc.encoding = "cp932"
    doc.header["$EXTMIN"] = (-10.0, -5.0, 0.0)
    doc.header["$EXTMAX"] = (430.0, 317.0, 0.0)
    doc.header["$LTSCALE"] = 2.0

    doc.layers.add("外形", color=3, linetype="DASHED")
    doc.layers.add("TEXT", color=1)
    doc.styles.add("MINCHO", font="txt.shx").dxf.width = 0.8

    block = doc.blocks.new("MARK")
    block.add_circle((0, 0), radius=2.5)
    block.add_line((-3, 0), (3, 0))
    block.add_line((0, -3), (0, 3))

    msp = doc.modelspace()
    msp.add_line((0, 0), (100, 50), dxfattribs={"layer": "外形"})
    msp.add_circle((50, 50), radius=20, dxfattribs={"color": 5})
    msp.add_arc((120, 40), radius=15, start_angle=30, end_angle=210)
    msp.add_point((7.25, -3.5))
    msp.add_solid([(0, 0), (10, 0), (0, 10), (10, 10)])
    msp.add_polyline2d([(0, 0), (10, 5), (20, 0), (30, 5)], close=True)
    msp.add_text(
        "寸法 %%c10 %%d 半角ｶﾅ",
        dxfattribs={"layer": "TEXT", "style": "MINCHO", "height": 3.5, "rotation": 90},
    ).set_placement((200, 100))
    msp.add_text("plain ASCII ^ and 100%%%").set_placement((200, 80))
    msp.add_blockref("MARK", (300, 200), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 45})
    return doc


def main():
    doc = build_document()
    doc.saveas(DXF_PATH)
    text = DXF_PATH.read_bytes().decode("cp932")
    with GROUPS_PATH.open("w", encoding="utf-8", newline="\n") as out:
        for tag in ascii_tags_loader(io.StringIO(text, newline=None), skip_comments=False):
            out.write(f"{tag.code}\t{tag.value}\n")


if __name__ == "__main__":
    main()
