#!/usr/bin/env python3
"""Writes the golden NC programs of the NC export tests (nc_export_test.cpp builds the same
drawings). The lines of straight moves and circular arcs are written out by hand from the export's
rules; the chords of the ellipse are computed here, apart from the program's own code: points on
the rotated ellipse every acos((r - 0.04) / r) degrees (at most 30), r the mean radius, each chord
a rapid move to its start (the start is never the whole number written last) and a cut to its end.
Numbers are the millimetres times 1000, rounded with halves away from zero, "-0" written as "0".

Run from this folder: python3 make_golden_files.py"""

import math

PROGRAMS = {
    # The first line of the drawing: a rapid move to its start, a cut to its end.
    "first_line": ["G00X10000Y20000", "G01X30000Y20000"],
    # A line that starts where the last one ended needs no rapid move.
    "joining_lines": ["G00X10000Y20000", "G01X30000Y20000", "G01X30000Y40000"],
    # 10.0004 mm is not the 10000 that was written: a rapid move, to the same whole numbers.
    "rounded_start": ["G00X0Y0", "G01X10000Y0", "G00X10000Y0", "G01X20000Y0"],
    # -0.4 is written as 0, halves round away from zero.
    "rounding": ["G00X0Y63", "G01X-63Y1063"],
    # A full circle: to its start, then one arc back to it.
    "full_circle": ["G00X5000Y0", "G01X5000Y0", "G17G03X5000Y0I-5000J0"],
    # A 60-degree arc across 0 degrees; an arc of 0.00001 degrees as a cut; three quarters
    # clockwise; three quarters counter-clockwise.
    "arcs": [
        "G00X8660Y-5000", "G01X8660Y-5000", "G17G03X8660Y5000I-8660J5000",
        "G00X0Y10000", "G01X0Y10000", "G01X0Y10000",
        "G00X25000Y0", "G01X25000Y0", "G17G02X20000Y5000I-5000J0",
        "G00X40000Y5000", "G01X40000Y5000", "G17G03X45000Y0I0J-5000",
    ],
    "empty": [],
    # TrueType text, auxiliary elements and deleted lines are not exported.
    "skipped_elements": [],
}


def whole(value):
    rounded = math.floor(abs(value) + 0.5)
    rounded = -rounded if value < 0 else rounded
    return str(int(rounded))


def ellipse_chords(cx, cy, ra, rb, start, sweep, rotation):
    radians = math.pi / 180.0
    r = max((ra + rb) / 2, 0.1)
    step = min(math.acos((r - 0.04) / r) / radians, 30.0)

    def point(t):
        rot = rotation * radians
        ax = ra * math.cos(t * radians)
        by = rb * math.sin(t * radians)
        return (cx + math.cos(rot) * ax - math.sin(rot) * by,
                cy + math.sin(rot) * ax + math.cos(rot) * by)

    angles = [start]
    k = 1
    while k * step < abs(sweep):
        angles.append(start + k * math.copysign(step, sweep))
        k += 1
    angles.append(start + sweep)
    lines = []
    for a, b in zip(angles, angles[1:]):
        (x0, y0), (x1, y1) = point(a), point(b)
        lines.append(f"G00X{whole(x0 * 1000)}Y{whole(y0 * 1000)}")
        lines.append(f"G01X{whole(x1 * 1000)}Y{whole(y1 * 1000)}")
    return lines


PROGRAMS["ellipse"] = ellipse_chords(50, 30, 20, 10, 0, 90, 30)

for name, lines in PROGRAMS.items():
    with open(f"{name}.nc", "wb") as out:
        out.write("".join(line + "\r\n" for line in ["%", "G90", *lines, "%"]).encode())
