#!/usr/bin/env python3
"""Writes the drawing-file fixtures from the file layout alone, without the program's code.

empty_drawing.vkt    a drawing without elements (the state the writer tests build, see
                     EmptyDrawingState in drawing_file_test.cpp); the update date is not compared
line_record.bin      the records the writer makes of single elements (SingleRecords in the test)
arc_record.bin
text_record.bin
bitmap_record.bin
sample_drawing.vkt   a drawing of every record type, a step marker, a record of an unknown type
                     and machining values off the main layer, at scale 1:2 on A4
sample_drawing.dump  what `drawing_probe dump sample_drawing.vkt` prints for it
bitmap_drawing.vkt   a drawing of one red bitmap, 160 x 120 mm at 1:1 on A4 lying, for the print
                     tests that look for its pixels on the page

Run from this folder: /usr/bin/python3 make_drawing_files.py
"""
import math
import struct

INF = math.inf


def text(value, size):
    data = value.encode("cp932") if isinstance(value, str) else value
    assert len(data) < size
    return data + b"\0" * (size - len(data))


def bits(layers):
    out = bytearray(16)
    for layer in layers:
        out[layer // 8] |= 1 << (layer % 8)
    return bytes(out)


def header(faces, pen_mask, editable, shown, paper, width, height, scale, old_scale):
    out = text("R_N_T.QFX", 80)
    for slot in range(12):
        out += text(faces.get(slot + 1, ""), 32)
    out += text("未記入", 84)
    out += struct.pack("<H", pen_mask)
    out += bits(editable) + bits(shown)
    out += text("mm", 10)
    out += struct.pack("<dddH", 1.0, width, height, paper)
    out += struct.pack("<dd", *scale)
    out += text("ZUMV2", 6)
    out += struct.pack("<HHH", 0, paper, 1)
    out += struct.pack("<dd", *old_scale)
    assert len(out) == 662
    return out


PICK_REQUEST = struct.pack("<HBBBBHII", 1, 1, 0, 0, 0, 1, 0, 0)


def attributes(line_type, pen, layer):
    return struct.pack("<HBBBBHii", 1, 0, line_type, pen, 0, layer, 0, 0)


def head(type_, line_type, pen, layer, order, sequence):
    return struct.pack("<HBBBBHii", 0, type_, line_type, pen, 0, layer, order, sequence)


def line(type_, line_type, pen, layer, order, sequence, ends, pitch, depth, cut, plunge):
    out = head(type_, line_type, pen, layer, order, sequence) + struct.pack("<h", 0)
    out += struct.pack("<7d", *ends, pitch, 0.0, depth) + struct.pack("<ii", cut, plunge)
    assert len(out) == 82
    return out


def arc(line_type, pen, layer, order, sequence, shape, pitch, depth, cut, plunge):
    out = head(2, line_type, pen, layer, order, sequence) + struct.pack("<h", 0)
    out += struct.pack("<9d", *shape, pitch, 0.0) + struct.pack("<H", 0)
    out += struct.pack("<d", depth) + struct.pack("<ii", cut, plunge)
    assert len(out) == 108
    return out


def text_record(pen, layer, place, font, string):
    data = string.encode("cp932") + b"\0"
    out = head(3, 0, pen, layer, -1, 0) + struct.pack("<h", 0)
    out += struct.pack("<7d", *place) + struct.pack("<HI", font, len(data))
    assert len(out) == 80
    return out + data


def bitmap(pen, layer, corners, blob):
    out = head(10, 0, pen, layer, -1, 0) + struct.pack("<h", 0)
    out += struct.pack("<4d", *corners) + struct.pack("<I", len(blob)) + b"\0\0"
    assert len(out) == 56
    return out + blob


def marker(kind):
    return line(0, 0, 0, kind, -1, 0, (0.0, 0.0, 0.0, 0.0), 0.0, 0.0, 0, 0)


def drawing(preview, dates, head_block, current, names, integers, reals, records):
    out = preview
    out += text(dates[0], 20) + text(dates[1], 20)
    out += head_block + PICK_REQUEST + current
    out += b"".join(text(name, 80) for name in names)
    out += struct.pack("<100i", *integers) + struct.pack("<100d", *reals)
    assert len(out) == 22174
    return out + b"".join(records)


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


# The empty drawing of the writer tests.
all_layers = range(128)
empty = drawing(
    bytes((i * 7) & 0xFF for i in range(10000)),
    ("01/02/2003 04:05:06", "12/31/2004 23:59:58"),
    header({}, 0x0004, [n for n in all_layers if n not in (1, 5)],
           [n for n in all_layers if n != 5], 4, 420.0, 297.0, (1.0, 1.0), (1.0, 1.0)),
    attributes(3, 5, 9),
    ["加工"] + ["Layer %d" % n for n in range(1, 128)],
    [i * 3 - 7 for i in range(100)],
    [i * 0.25 for i in range(100)],
    [])
write("empty_drawing.vkt", empty)

# Single records of the writer tests.
write("line_record.bin",
      line(1, 1, 2, 0, 3, 2, (10.5, -20.25, 30.0, 40.0), 3.0, -1.5, 12, 6))
write("arc_record.bin",
      arc(0, 1, 0, 4, 3, (5.0, 6.0, 8.0, 4.0, 30.0, -90.0, 15.0), 0.0, -2.0, 20, 8))
write("text_record.bin",
      text_record(3, 4, (10.0, 20.0, 4.0, 5.0, 0.5, 45.0, 10.0), 0, "AB\u3042"))
write("bitmap_record.bin", bitmap(12, 6, (1.0, 2.0, 3.0, 4.0), bytes(range(10))))

# The sample drawing of the reader and probe tests.
names = ["%d" % (n + 1) for n in range(128)]
names[0] = "加工"
names[3] = "寸法"
blob = bytes((i * 3) & 0xFF for i in range(40))
unknown = head(5, 0, 1, 0, -1, 0) + struct.pack("<I", 12) + bytes(range(12))
sample_records = [
    line(1, 0, 1, 0, 0, 1, (0.0, 0.0, 100.0, 0.0), 0.0, -1.5, 10, 5),
    arc(0, 2, 0, 1, 2, (100.0, 50.0, 50.0, 50.0, 270.0, 180.0, 0.0), 0.0, -2.5, 12, 4),
    marker(2),
    line(1, 1, 5, 3, -1, 0, (0.0, 100.0, 50.0, 150.0), 3.0, -2.0, 7, 3),
    unknown,
    text_record(3, 3, (10.0, 200.0, 5.0, 5.0, 0.5, 0.0, 0.0), 0x11, "寸法 A-1"),
    text_record(1, 2, (10.0, 180.0, 3.0, 3.0, 0.0, 90.0, 15.0), 0, 'say "hi" \\ end'),
    bitmap(1, 5, (200.0, 10.0, 260.0, 50.0), blob),
    line(0, 0, 13, 2, -1, 0, (5.0, 5.0, 5.0, 5.0), 0.0, INF, 0, 0),
    arc(2, 1, 6, -1, 0, (300.0, 200.0, 40.0, 20.0, 0.0, 360.0, 30.0), 15.0, -1.0, 9, 9),
]
integers = [0, 10, 5, 30000] + [0] * 96
reals = [2.0, 3.0, 4.0, 10.0, 1.0] + [0.0] * 95
sample = drawing(
    bytes(10000),
    ("03/04/2005 06:07:08", "03/04/2005 09:10:11"),
    header({1: "ＭＳ ゴシック"}, 0x0008, [n for n in all_layers if n != 7],
           [n for n in all_layers if n not in (1, 7)], 5, 297.0, 210.0, (1.0, 2.0), (1.0, 2.0)),
    attributes(0, 1, 0),
    names, integers, reals, sample_records)
write("sample_drawing.vkt", sample)


def red_dib(width, height):
    """A bottom-up 24-bit device-independent bitmap of pure red."""
    row = b"\0\0\xff" * width
    row += b"\0" * (-len(row) % 4)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(row) * height, 0, 0, 0, 0)
    return info + row * height


write("bitmap_drawing.vkt", drawing(
    bytes(10000),
    ("03/04/2005 06:07:08", "03/04/2005 09:10:11"),
    header({}, 0, all_layers, all_layers, 5, 297.0, 210.0, (1.0, 1.0), (1.0, 1.0)),
    attributes(0, 1, 0),
    names, integers, reals, [bitmap(1, 0, (40.0, 40.0, 200.0, 160.0), red_dib(8, 6))]))


def real(value):
    if value == INF:
        return "none"
    s = "%.6f" % value
    s = s.rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def quoted(value):
    return '"' + value.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


def fnv(data):
    h = 0x811C9DC5
    for b in data:
        h = ((h ^ b) * 0x01000193) & 0xFFFFFFFF
    return "%08x" % h


def e(i, type_, lt, pen, layer, order, seq, fields):
    return "e i=%d state=1 type=%d lt=%d pen=%d layer=%d order=%d seq=%d %s" % (
        i, type_, lt, pen, layer, order, seq, fields)


def line_fields(x1, y1, x2, y2, pitch, depth, cut, plunge):
    return "x1=%s y1=%s x2=%s y2=%s pitch=%s depth=%s cut=%d plunge=%d" % (
        real(x1), real(y1), real(x2), real(y2), real(pitch), real(depth), cut, plunge)


def arc_fields(cx, cy, a, b, start, sweep, rot, pitch, depth, cut, plunge):
    return ("cx=%s cy=%s a=%s b=%s start=%s sweep=%s rot=%s pitch=%s depth=%s cut=%d "
            "plunge=%d") % (real(cx), real(cy), real(a), real(b), real(start), real(sweep),
                            real(rot), real(pitch), real(depth), cut, plunge)


def text_fields(x, y, w, h, sp, direction, slant, font, string):
    return "x=%s y=%s w=%s h=%s sp=%s dir=%s slant=%s font=%d text=%s" % (
        real(x), real(y), real(w), real(h), real(sp), real(direction), real(slant), font,
        quoted(string))


# Element numbers start at 1: the read ends the (empty) first step with a boundary first. The
# marker is number 3, the record of unknown type is skipped, the main-layer machining values of
# the layer-3 line and the layer-6 arc are dropped, and the bitmap takes pen 12.
dump = [
    "header unit=%s paper=5 width=297 height=210 scale=2 elements=8 author=%s" % (
        quoted("mm"), quoted("未記入")),
    "dates created=%s updated=%s" % (quoted("03/04/2005 06:07:08"),
                                     quoted("03/04/2005 09:10:11")),
    "face slot=1 name=%s" % quoted("ＭＳ ゴシック"),
    "layer n=0 name=%s flags=7" % quoted("加工"),
    "layer n=1 name=%s flags=5" % quoted("2"),
    "layer n=3 name=%s flags=7" % quoted("寸法"),
    "layer n=7 name=%s flags=4" % quoted("8"),
    "pens hidden=4",
    "cam int1=10 int2=5 int3=30000 real0=2 real1=3 real2=4 real3=10 real4=1",
    e(1, 1, 0, 1, 0, 0, 1, line_fields(0, 0, 100, 0, 0, -1.5, 10, 5)),
    e(2, 2, 0, 2, 0, 1, 2, arc_fields(100, 50, 50, 50, 270, 180, 0, 0, -2.5, 12, 4)),
    e(4, 1, 1, 5, 3, -1, 0, line_fields(0, 100, 50, 150, 3, INF, 0, 0)),
    e(5, 3, 0, 3, 3, -1, 0, text_fields(10, 200, 5, 5, 0.5, 0, 0, 0x11, "寸法 A-1")),
    e(6, 3, 0, 1, 2, -1, 0, text_fields(10, 180, 3, 3, 0, 90, 15, 0, 'say "hi" \\ end')),
    e(7, 10, 0, 12, 5, -1, 0, "x1=200 y1=10 x2=260 y2=50 bytes=40 hash=%s" % fnv(blob)),
    e(8, 0, 0, 13, 2, -1, 0, line_fields(5, 5, 5, 5, 0, INF, 0, 0)),
    e(9, 2, 2, 1, 6, -1, 0, arc_fields(300, 200, 40, 20, 0, 360, 30, 15, INF, 0, 0)),
]
with open("sample_drawing.dump", "w", encoding="utf-8", newline="\n") as f:
    f.write("\n".join(dump) + "\n")
