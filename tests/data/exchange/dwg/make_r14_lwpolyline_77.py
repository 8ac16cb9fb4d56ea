"""Makes r14_lwpolyline_77.dwg: an R14 DWG whose LWPOLYLINE records carry the fixed type number
77, as some writers give R13 and R14 files, instead of the number of the file's LWPOLYLINE class.

Usage:
  python3 make_r14_lwpolyline_77.py dxf OUT.dxf
      writes, with ezdxf, an R2000 DXF of three LWPOLYLINEs: a closed rectangle, one with bulges
      (0.5 and -1) and one with start and end widths;
  python3 make_r14_lwpolyline_77.py patch IN.dwg OUT.dwg
      copies IN.dwg (an R14 file) and rewrites the type of every record of class 503 (the
      LWPOLYLINE class of our writer's class section) to 77.

The fixture is the R14 whole-database copy (CDwgDatabase::LoadDxf, then SaveDwg with version 1)
of the DXF of the first step, patched by the second.

The type code of 503 takes 18 bits (the pair 00 and a raw short), that of 77 takes 10 (the pair
01 and a raw byte): the rest of the record moves 8 bits forward, the record's size in bits (the
RL after the own handle, the extended data and the preview bit) drops by 8, and one zero byte
at the end keeps the record's length, so that the object map stays as it is. The record's CRC is
computed again.
"""
import struct
import sys

import ezdxf

CLASS_LWPOLYLINE = 503
FIXED_LWPOLYLINE = 77
OBJECT_MAP_SECTION = 2


def write_dxf(path):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (10, 0), (10, 5), (0, 5)], close=True)
    msp.add_lwpolyline([(20, 0, 0, 0, 0.5), (30, 0, 0, 0, 0), (30, 10, 0, 0, -1)],
                       format="xyseb")
    msp.add_lwpolyline([(40, 0, 1, 2), (50, 0, 2, 1), (60, 5, 0, 0)], format="xyse")
    doc.saveas(path)


def crc16(data, seed=0xC0C1):
    crc = seed
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


class Bits:
    """Reads the most significant bit of each byte first."""

    def __init__(self, bits):
        self.bits = bits
        self.at = 0

    def take(self, count):
        value = int(self.bits[self.at:self.at + count], 2)
        self.at += count
        return value

    def raw(self, count):
        return bytes(self.take(8) for _ in range(count))

    def bit_short(self):
        code = self.take(2)
        if code == 0:
            return struct.unpack("<h", self.raw(2))[0]
        if code == 1:
            return self.take(8)
        return 0 if code == 2 else 256

    def handle(self):
        self.take(4)
        self.raw(self.take(4))


def modular_char(data, at):
    value, shift = 0, 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if not byte & 0x80:
            break
    if byte & 0x40:
        value = -(value & ~(0x40 << (shift - 7)))
    return value, at


def modular_char_unsigned(data, at):
    value, shift = 0, 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if not byte & 0x80:
            return value, at


def object_offsets(data):
    count = struct.unpack_from("<I", data, 0x15)[0]
    for k in range(count):
        number, address, _ = struct.unpack_from("<BII", data, 0x19 + 9 * k)
        if number == OBJECT_MAP_SECTION:
            at = address
            break
    offsets, offset = [], 0
    while True:
        size = struct.unpack_from(">H", data, at)[0]
        if size == 2:
            return offsets
        end = at + size
        at += 2
        while at < end:
            _, at = modular_char_unsigned(data, at)
            delta, at = modular_char(data, at)
            offset += delta
            offsets.append(offset)
        at = end + 2


def patch_record(data, offset):
    """The record at offset with type 77, or None for a record of another type."""
    size, start = 0, offset
    for shift in (0, 15):
        word = struct.unpack_from("<H", data, start)[0]
        start += 2
        size |= (word & 0x7FFF) << shift
        if not word & 0x8000:
            break
    body = data[start:start + size]
    assert crc16(data[offset:start + size]) == struct.unpack_from("<H", data, start + size)[0]
    bits = Bits("".join(f"{b:08b}" for b in body))
    if bits.bit_short() != CLASS_LWPOLYLINE:
        return None
    type_end = bits.at
    bits.handle()
    extended = bits.bit_short()
    while extended:
        bits.handle()
        bits.raw(extended)
        extended = bits.bit_short()
    if bits.take(1):
        bits.raw(struct.unpack("<I", bits.raw(4))[0])
    size_at = bits.at
    bit_size = struct.unpack("<I", bits.raw(4))[0]
    new_size = "".join(f"{b:08b}" for b in struct.pack("<I", bit_size - 8))
    rest = (f"01{FIXED_LWPOLYLINE:08b}" + bits.bits[type_end:size_at] + new_size +
            bits.bits[size_at + 32:])
    rest += "0" * (size * 8 - len(rest))
    new_body = bytes(int(rest[k:k + 8], 2) for k in range(0, len(rest), 8))
    head = data[offset:start]
    return offset, head + new_body + struct.pack("<H", crc16(head + new_body))


def patch(source, target):
    data = bytearray(open(source, "rb").read())
    assert data[:6] == b"AC1014", "an R14 file is needed"
    patched = 0
    for offset in object_offsets(data):
        record = patch_record(data, offset)
        if record is not None:
            at, bytes_ = record
            data[at:at + len(bytes_)] = bytes_
            patched += 1
    assert patched > 0, "no LWPOLYLINE of class 503"
    open(target, "wb").write(data)
    print(f"{patched} records patched")


if __name__ == "__main__":
    if sys.argv[1] == "dxf":
        write_dxf(sys.argv[2])
    else:
        patch(sys.argv[2], sys.argv[3])
