#!/usr/bin/env python3
"""Writes the golden 662-byte drawing headers of the drawing-state tests.

new_drawing_header.bin: the header of a new drawing (an A3 sheet in millimetres at 1:1).
work_table_header.bin:  the header reset for a drawing started from the work table.

Run from this folder: /usr/bin/python3 make_drawing_headers.py
"""
import struct


def text(value, size):
    data = value.encode("cp932")
    assert len(data) < size
    return data + b"\0" * (size - len(data))


def header(model_name):
    out = b""
    out += text("R_N_T.QFX", 80)          # stroke font file
    out += b"\0" * (12 * 32)              # twelve free font slots
    out += text(model_name, 84)           # work-table model name
    out += struct.pack("<H", 0)           # hidden-pen mask
    out += b"\0" * 16                     # editable bits of the layers
    out += b"\0" * 16                     # shown bits of the layers
    out += text("mm", 10)                 # unit name
    out += struct.pack("<ddd", 1.0, 420.0, 297.0)  # unit value, paper width and height
    out += struct.pack("<H", 4)           # paper type A3
    out += struct.pack("<dd", 1.0, 1.0)   # scale denominator and numerator
    out += text("ZUMV2", 6)               # format tag
    out += struct.pack("<HHH", 0, 4, 1)   # reserved word, old paper type, unit code
    out += struct.pack("<dd", 1.0, 1.0)   # old scale denominator and numerator
    assert len(out) == 662
    return out


with open("new_drawing_header.bin", "wb") as f:
    f.write(header(""))
with open("work_table_header.bin", "wb") as f:
    f.write(header("未記入"))
