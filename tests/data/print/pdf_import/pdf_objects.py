"""The frame the fixture scripts of this folder share: numbered objects in order, their
cross-reference table and a trailer whose root is object 1; streams and CMap programs; and the
writing of a script's pages into the folder its command line names."""

import os
import sys
import zlib


def stream(data, entries=b""):
    return b"<< /Length %d%s >>\nstream\n" % (len(data), entries) + data + b"\nendstream"


def flate_stream(content):
    return stream(zlib.compress(content, 9), b" /Filter /FlateDecode")


def cmap(name, ordering, kind, codespace, sections):
    """A CMap program named name, of the Adobe ordering (UCS for a ToUnicode map, Identity for
    an encoding) and CMap type kind, over one codespace range (its two codes), with its mapping
    sections."""
    return (b"/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
            b"/CIDSystemInfo << /Registry (Adobe) /Ordering (%s) /Supplement 0 >> def\n"
            b"/CMapName /%s def\n/CMapType %d def\n"
            b"1 begincodespacerange\n%s\nendcodespacerange\n" % (ordering, name, kind, codespace) +
            sections +
            b"endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n")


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


def write_pages(pages):
    """Writes each page, by its name, with the bytes its function makes, into the folder named
    by the first argument."""
    folder = sys.argv[1]
    for name, make in pages.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(make())
