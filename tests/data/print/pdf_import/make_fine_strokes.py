#!/usr/bin/python3
"""Writes fine_strokes.pdf: one A3 page of 120,000 fine strokes, as printers of circuit boards
write them: copper areas filled by hatching, each hatch line a stroke of its own ("x y m x y l S"),
rows of pads between them, in a Flate-compressed content stream. The content is some megabytes;
the file a few hundred kilobytes.

Usage: make_fine_strokes.py OUTPUT_FILE
"""

import sys

from pdf_objects import flate_stream, pdf

STROKES = 120000
HATCH_PITCH = 0.25  # points between hatch lines
AREA_STROKES = 400  # hatch lines of one copper area


def content():
    lines = [b"0.1 w 1 J 0 0 0 RG"]
    count = 0
    area = 0
    while count < STROKES:
        # Areas in a 10 x 30 grid, each 100 points wide; their heights differ a little.
        left = 40 + (area % 10) * 110
        bottom = 40 + (area // 10 % 30) * 25
        top = bottom + 18 + (area * 7 % 5)
        for i in range(min(AREA_STROKES, STROKES - count)):
            x = left + i * HATCH_PITCH
            lines.append(b"%.2f %.2f m %.2f %.2f l S" % (x, bottom, x, top))
            count += 1
        area += 1
    return b"\n".join(lines) + b"\n"


def main():
    data = pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1191 842] /Contents 4 0 R >>",
        flate_stream(content()),
    ])
    with open(sys.argv[1], "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()
