#!/usr/bin/python3
"""Writes fine_strokes.pdf: one A3 page of 120,000 fine strokes, as printers of circuit boards
write them: copper areas filled by hatching, each hatch line a stroke of its own ("x y m x y l S"),
rows of pads between them, in a Flate-compressed content stream. The content is some megabytes;
the file a few hundred kilobytes.

Usage: make_fine_strokes.py OUTPUT_FILE
"""

import sys
import zlib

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


def pdf(objects):
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, xref)
    return bytes(out)


def main():
    stream = zlib.compress(content(), 9)
    data = pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1191 842] /Contents 4 0 R >>",
        b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(stream) + stream +
        b"\nendstream",
    ])
    with open(sys.argv[1], "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()
