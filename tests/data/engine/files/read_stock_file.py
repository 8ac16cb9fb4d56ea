#!/usr/bin/python3
"""Reads a stock file on its own, with struct only, and reports its header and records.

usage: read_stock_file.py STOCK REPORT

Report lines: "header tag=1 unit=<k>" (or "header tag=0" for a bare record file), then one line
per record: "line|aux layer= pen= x1= y1= x2= y2= pitch= depth= cut= plunge=",
"arc layer= pen= cx= cy= a= b= start= sweep= rot= pitch= depth= cut= plunge=",
"text layer= pen= x= y= w= h= sp= dir= font= text=<hex>". Exits 1 on any damage."""

import struct
import sys

TAG = b"STOCK V1"
HEADER_BYTES = 662
UNIT_VALUE_OFFSET = 592


def number(value):
    return "inf" if value == float("inf") else "%.6f" % value


def head(data, at):
    state, kind, line_type, pen, _, layer = struct.unpack_from("<HBBBBH", data, at)
    return kind, pen, layer


def main():
    data = open(sys.argv[1], "rb").read()
    lines = []
    at = 0
    if data[:8] == TAG:
        if len(data) < HEADER_BYTES or data[8] != 0:
            sys.exit(1)
        (unit,) = struct.unpack_from("<d", data, UNIT_VALUE_OFFSET)
        lines.append("header tag=1 unit=%s" % number(unit))
        at = HEADER_BYTES
    else:
        lines.append("header tag=0")
    while at < len(data):
        if len(data) - at < 16:
            sys.exit(1)
        kind, pen, layer = head(data, at)
        prefix = "layer=%d pen=%d" % (layer, pen)
        if kind in (0, 1):
            if len(data) - at < 82:
                sys.exit(1)
            x1, y1, x2, y2, pitch, _, depth = struct.unpack_from("<7d", data, at + 18)
            cut, plunge = struct.unpack_from("<ii", data, at + 74)
            values = (x1, y1, x2, y2, pitch, depth)
            lines.append("%s %s x1=%s y1=%s x2=%s y2=%s pitch=%s depth=%s cut=%d plunge=%d" % (
                "line" if kind == 1 else "aux", prefix, *map(number, values), cut, plunge))
            at += 82
        elif kind == 2:
            if len(data) - at < 108:
                sys.exit(1)
            cx, cy, a, b, start, sweep, rot, pitch, _ = struct.unpack_from("<9d", data, at + 18)
            (depth,) = struct.unpack_from("<d", data, at + 92)
            cut, plunge = struct.unpack_from("<ii", data, at + 100)
            values = (cx, cy, a, b, start, sweep, rot, pitch, depth)
            lines.append("arc %s cx=%s cy=%s a=%s b=%s start=%s sweep=%s rot=%s pitch=%s "
                         "depth=%s cut=%d plunge=%d" % (prefix, *map(number, values), cut, plunge))
            at += 108
        elif kind == 3:
            if len(data) - at < 80:
                sys.exit(1)
            x, y, w, h, sp, direction, _ = struct.unpack_from("<7d", data, at + 18)
            font, length = struct.unpack_from("<HI", data, at + 74)
            at += 80
            if length == 0 or len(data) - at < length or data[at + length - 1] != 0:
                sys.exit(1)
            text = data[at:at + length - 1]
            at += length
            values = (x, y, w, h, sp, direction)
            lines.append("text %s x=%s y=%s w=%s h=%s sp=%s dir=%s font=%d text=%s" % (
                prefix, *map(number, values), font, text.hex()))
        else:
            sys.exit(1)
    with open(sys.argv[2], "w") as report:
        report.write("\n".join(lines) + "\n")


main()
