#!/usr/bin/python3
"""An independent reader of symbol libraries for the tests: walks the index and every entry with
struct alone and writes one line per occupied slot into the report file; with a third argument
"pitches" each slot's line ends with the dash pitches of its lines and arcs. Exits with status 1
and the reason on stderr when the layout is broken."""

import struct
import sys

INDEX = 1600
HEAD = 2919
LENGTHS = {0: 44, 1: 44, 2: 68, 3: 66}
# Where the pitch double of a line and of an arc lies in its record.
PITCH_AT = {1: 36, 2: 60}
PITCHES = len(sys.argv) > 3 and sys.argv[3] == "pitches"


def fail(reason):
    sys.stderr.write(reason + "\n")
    sys.exit(1)


def date(field):
    if len(field) != 20 or field[17] != 0 or any(field[18:]):
        fail("date field %r" % field)
    return field[:17].decode("ascii")


def records(body):
    counts = {"boundary": 0, "line": 0, "arc": 0, "text": 0, "auxiliary": 0}
    pitches = []
    at = 0
    while at < len(body):
        (word,) = struct.unpack_from("<H", body, at)
        kind = (word >> 2) & 3
        pen = (word >> 6) & 7
        length = LENGTHS[kind]
        if at + length > len(body):
            fail("record cut off at %d" % at)
        if kind == 0 and pen == 0:
            if word != 2 << 9 or any(body[at + 2 : at + length]):
                fail("boundary record %d" % at)
            counts["boundary"] += 1
        else:
            counts[["auxiliary", "line", "arc", "text"][kind]] += 1
        if kind in PITCH_AT and pen != 0:
            pitches.append("%.6f" % struct.unpack_from("<d", body, at + PITCH_AT[kind])[0])
        if kind == 3:
            (count,) = struct.unpack_from("<I", body, at + 62)
            string = body[at + length : at + length + count]
            if count < 1 or len(string) != count or string[-1] != 0:
                fail("text string at %d" % at)
            length += count
        at += length
    text = " ".join("%s=%d" % item for item in sorted(counts.items()))
    if PITCHES:
        text += " pitches=" + ",".join(pitches)
    return text


def main():
    data = open(sys.argv[1], "rb").read()
    if len(data) < INDEX:
        fail("short index")
    slots = [struct.unpack_from("<II", data, 8 * i) for i in range(200)]
    end = INDEX
    lines = []
    for number, (offset, length) in enumerate(slots):
        if offset == 0:
            if length != 0:
                fail("empty slot %d with a length" % number)
            continue
        if offset < INDEX or length < HEAD or offset + length > len(data):
            fail("slot %d outside the file" % number)
        end = max(end, offset + length)
        entry = data[offset : offset + length]
        name = entry[:13]
        if name[12] != 0 or b"\0" in name[:12]:
            fail("name of slot %d" % number)
        created = date(entry[2213:2233])
        updated = date(entry[2233:2253])
        unit_code, = struct.unpack_from("<H", entry, 2253 + 644)
        lines.append(
            'slot %d offset %d length %d name "%s" unit %d created=%d updated=%d %s'
            % (number, offset, length, name[:12].decode("cp932"), unit_code, len(created),
               len(updated), records(entry[HEAD:]))
        )
    if end != len(data):
        fail("bytes behind the last entry")
    lines.insert(0, "size %d" % len(data))
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


main()
