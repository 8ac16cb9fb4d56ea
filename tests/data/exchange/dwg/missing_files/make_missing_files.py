"""Writes, with ezdxf, the DXF files of the tests of pictures and referenced drawings that are
missing: each drawing names files that do not exist, so that the open names them.

Usage: /usr/bin/python3 make_missing_files.py FOLDER

missing_r2000.dxf  release 2000, code page ANSI_932: Japanese names in Shift-JIS bytes ("ソ" ends
                   in a backslash byte), the characters code page 932 lacks as the \\U+ escapes
                   CAD programs write (ezdxf would write "\\xe9" for "é")
missing_r2007.dxf  release 2007, UTF-8

Each holds a line, an IMAGE of 16 x 8 pixels for each picture of PICTURES and an INSERT of an
external reference for each drawing of REFERENCES, in that order.
"""
import os
import sys

import ezdxf

PICTURES = [".\\図面ソ1.bmp", "café4.jpg", "한글2.png", "C:\\scans\\gone.bmp"]
REFERENCES = [".\\設計図.dxf", "café.dxf", "한글.dwg", "C:\\Drawings\\gone.dxf"]
FILES = [("missing_r2000.dxf", "R2000", "cp932"), ("missing_r2007.dxf", "R2007", "utf8")]


def escaped(name):
    """The name with every character code page 932 lacks as its \\U+ escape."""
    def escape(c):
        try:
            c.encode("cp932")
            return c
        except UnicodeEncodeError:
            return "\\U+%04X" % ord(c)
    return "".join(escape(c) for c in name)


def drawing(version, encoding):
    named = escaped if encoding == "cp932" else str
    doc = ezdxf.new(version)
    doc.encoding = encoding
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 0))
    for n, picture in enumerate(PICTURES):
        definition = doc.add_image_def(filename=named(picture), size_in_pixel=(16, 8))
        msp.add_image(definition, insert=(20 * n, 10), size_in_units=(8, 4))
    for n, reference in enumerate(REFERENCES):
        doc.add_xref_def(named(reference), f"REF{n}")
        msp.add_blockref(f"REF{n}", (20 * n, 30))
    return doc


def main(folder):
    for name, version, encoding in FILES:
        drawing(version, encoding).saveas(os.path.join(folder, name))


if __name__ == "__main__":
    main(sys.argv[1])
