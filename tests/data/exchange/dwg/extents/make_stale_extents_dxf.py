"""Writes, with ezdxf, an R2000 DXF whose header extents lie far from its entities, as a file
whose extents were never updated after its drawing moved has them.

Usage: /usr/bin/python3 make_stale_extents_dxf.py OUTPUT.dxf

The entities, a 100 x 50 rectangle of lines with its lower-left corner at (-300, -200) and a
circle of radius 10 at its centre, lie inside (-300, -200) to (-200, -150); the header says
(5000, 5000) to (6000, 6000).
"""
import io
import sys

import ezdxf

doc = ezdxf.new("R2000")
msp = doc.modelspace()
corners = [(-300, -200), (-200, -200), (-200, -150), (-300, -150)]
for start, end in zip(corners, corners[1:] + corners[:1]):
    msp.add_line(start, end)
msp.add_circle((-250, -175), 10)
# ezdxf marks the extents unset when it saves; the stale ones are written in their place.
text = io.StringIO()
doc.write(text)
stale = text.getvalue()
for name, value in (("$EXTMIN", "5000"), ("$EXTMAX", "6000")):
    unset = "%s\n 10\n%s\n 20\n%s\n" % (name, *("1e+20" if name == "$EXTMIN" else "-1e+20",) * 2)
    assert unset in stale, name
    stale = stale.replace(unset, "%s\n 10\n%s\n 20\n%s\n" % (name, value, value))
with open(sys.argv[1], "w", newline="\r\n") as out:
    out.write(stale)
