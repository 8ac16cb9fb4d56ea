#!/usr/bin/python3
"""Writes the dense pages that real plotters of circuit boards make, each a page of its own in a
Flate-compressed content stream:

  dense_strokes.pdf  an A3 page of 120,000 fine strokes: 300 copper areas hatched alike, each
                     placed by its own matrix and each stroke moving the next on by its own,
                     so the content of some megabytes compresses to about ten kilobytes;
  round_pads.pdf     an A4 page of 1,000 round pads in a grid, each a filled circle of four
                     Bezier curves at its own coordinates, as a board's pads are written;
  wide_hatch.pdf     a roll of 1,191 by 2,600 points of 400,000 strokes hatched as
                     dense_strokes.pdf's, more than the pages a drawing keeps at hand hold, in
                     a file that also holds a picture of 192 kilobytes (which the page does not
                     show), as files of such pages are as large as their density asks.

Usage: make_dense_pages.py OUTPUT_FOLDER
"""

import os
import random
import sys

from pdf_objects import flate_stream, pdf, stream

AREAS = 300
AREA_STROKES = 400
HATCH_PITCH = 0.25  # points between hatch lines
PADS_ACROSS = 25
PADS_DOWN = 40
PAD_RADIUS = 6.0
# The distance of a circle's Bezier control points from its quadrant points, per radius.
KAPPA = 0.5523


def dense_strokes(areas_count=AREAS):
    # Each stroke moves the next one on by the hatch pitch, as plotters write a hatch.
    hatch = b"0 0 m 0 18 l S 1 0 0 1 %.2f 0 cm\n" % HATCH_PITCH * AREA_STROKES
    areas = []
    for area in range(areas_count):
        left = 40 + (area % 10) * 110
        bottom = 40 + (area // 10) * 25
        areas.append(b"q 1 0 0 1 %d %d cm\n" % (left, bottom) + hatch + b"Q\n")
    return b"0.1 w 1 J 0 0 0 RG\n" + b"".join(areas)


def circle(x, y, r):
    k = r * KAPPA
    return (b"%.2f %.2f m\n" % (x + r, y) +
            b"%.2f %.2f %.2f %.2f %.2f %.2f c\n" % (x + r, y + k, x + k, y + r, x, y + r) +
            b"%.2f %.2f %.2f %.2f %.2f %.2f c\n" % (x - k, y + r, x - r, y + k, x - r, y) +
            b"%.2f %.2f %.2f %.2f %.2f %.2f c\n" % (x - r, y - k, x - k, y - r, x, y - r) +
            b"%.2f %.2f %.2f %.2f %.2f %.2f c\n" % (x + k, y - r, x + r, y - k, x + r, y) +
            b"h f\n")


def round_pads():
    pads = []
    for row in range(PADS_DOWN):
        for column in range(PADS_ACROSS):
            # Pads sit on a board's grid of a few hundredths of an inch, not on whole points.
            x = 30.17 + column * 21.61 + (row % 3) * 0.37
            y = 25.43 + row * 20.07 + (column % 4) * 0.29
            pads.append(circle(x, y, PAD_RADIUS + (row * column % 5) * 0.13))
    return b"0 0 0 rg\n" + b"".join(pads)


def page(content, width, height, extra_objects=()):
    return pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Contents 4 0 R >>" % (width,
                                                                                   height),
        flate_stream(content),
    ] + list(extra_objects))


def picture():
    pixels = random.Random(1).randbytes(256 * 256 * 3)
    return stream(pixels, b" /Type /XObject /Subtype /Image /Width 256 /Height 256"
                          b" /ColorSpace /DeviceRGB /BitsPerComponent 8")


def main():
    folder = sys.argv[1]
    pages = {
        "dense_strokes.pdf": page(dense_strokes(), 1191, 842),
        "round_pads.pdf": page(round_pads(), 595, 842),
        "wide_hatch.pdf": page(dense_strokes(1000), 1191, 2600, [picture()]),
    }
    for name, data in pages.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
