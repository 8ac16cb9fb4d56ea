"""Writes, with ezdxf, the R2000 DXF of the multileader conversion test.

Usage: python3 make_multileader_dxf.py FILE

FILE gets multileaders of MTEXT content: one or two leader lines of one or more vertices on
either side, left, centred and right aligned texts of one or two lines. The standard output
tells, per multileader, the line segments of ezdxf's own rendering of its leader lines and
doglegs ("LINE handle x1 y1 x2 y2"; the first segment of a line starts behind the arrowhead),
the insertion point, text height and attachment point of its MTEXT ("MTEXT handle x y height
attachment") and the plain lines of its text ("TEXT handle line").
"""
import sys

import ezdxf
from ezdxf.math import Vec2
from ezdxf.render import mleader

LEFT = mleader.ConnectionSide.left
RIGHT = mleader.ConnectionSide.right

CASES = [
    ("Line one\\PLine two", mleader.TextAlignment.left, (5, 2),
     [(LEFT, [(-20, -15), (-10, -10)])]),
    ("Centred", mleader.TextAlignment.center, (30, 40),
     [(LEFT, [(0, 20)]), (RIGHT, [(70, 10), (60, 30)])]),
    ("Right\\Paligned", mleader.TextAlignment.right, (-40, 10),
     [(RIGHT, [(-10, -30)])]),
]


def fmt(*values):
    return " ".join(repr(float(v)) for v in values)


def main(path):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    report = []
    for text, alignment, insert, lines in CASES:
        builder = msp.add_multileader_mtext("Standard")
        builder.set_content(text, char_height=2.5, alignment=alignment)
        for side, vertices in lines:
            builder.add_leader_line(side, [Vec2(v) for v in vertices])
        builder.build(insert=Vec2(insert))
        leader = builder.multileader
        handle = leader.dxf.handle
        for virtual in leader.virtual_entities():
            if virtual.dxftype() == "LINE":
                s, e = virtual.dxf.start, virtual.dxf.end
                report.append(f"LINE {handle} {fmt(s.x, s.y, e.x, e.y)}")
            elif virtual.dxftype() == "MTEXT":
                i = virtual.dxf.insert
                report.append(
                    f"MTEXT {handle} {fmt(i.x, i.y, virtual.dxf.char_height)} "
                    f"{virtual.dxf.attachment_point}")
                for line in virtual.plain_text().split("\n"):
                    report.append(f"TEXT {handle} {line}")
    doc.saveas(path)
    print("\n".join(report))


if __name__ == "__main__":
    main(sys.argv[1])
