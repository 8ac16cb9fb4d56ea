"""An independent reader of the program's memory image: prints its count, its paper and every
record as key=value tokens in the probe's dump notation. Exits 1 when the image does not parse."""
import struct
import sys

HEAD = 4 + 662
PAPER = struct.Struct("<dd")  # paper width and height at header offset 600
PAPER_AT = 4 + 600
RECORD_HEAD = struct.Struct("<HBBBBHiih")  # 18 bytes


def number(value):
    text = ("%.6f" % value).rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def head_tokens(state, kind, line_type, pen, layer):
    return ["state=%d" % state, "type=%d" % kind, "lt=%d" % line_type, "pen=%d" % pen,
            "layer=%d" % layer]


def read_record(data, at):
    state, kind, line_type, pen, _, layer, _, _, _ = RECORD_HEAD.unpack_from(data, at)
    tokens = head_tokens(state, kind, line_type, pen, layer)
    body = at + RECORD_HEAD.size
    if kind == 1:
        x1, y1, x2, y2 = struct.unpack_from("<4d", data, body)
        tokens += ["x1=" + number(x1), "y1=" + number(y1), "x2=" + number(x2), "y2=" + number(y2)]
        return tokens, at + 82
    if kind == 2:
        cx, cy, a, b, start, sweep, rot = struct.unpack_from("<7d", data, body)
        tokens += ["cx=" + number(cx), "cy=" + number(cy), "a=" + number(a), "b=" + number(b),
                   "start=" + number(start), "sweep=" + number(sweep), "rot=" + number(rot)]
        return tokens, at + 108
    if kind == 3:
        x, y, w, h = struct.unpack_from("<4d", data, body)
        end = data.index(b"\0", at + 76)
        if end - (at + 76) > 300:
            raise ValueError("text too long")
        tokens += ["x=" + number(x), "y=" + number(y), "w=" + number(w), "h=" + number(h)]
        return tokens, end + 1
    if kind == 10:
        (size,) = struct.unpack_from("<I", data, at + 50)
        if at + 54 + size > len(data):
            raise ValueError("bitmap beyond the image")
        return tokens + ["bytes=%d" % size], at + 54 + size
    raise ValueError("unknown type %d" % kind)


def main(path):
    with open(path, "rb") as file:
        data = file.read()
    if len(data) < HEAD:
        raise ValueError("no header")
    (count,) = struct.unpack_from("<I", data, 0)
    width, height = PAPER.unpack_from(data, PAPER_AT)
    print("image count=%d width=%s height=%s" % (count, number(width), number(height)))
    at = HEAD
    records = 0
    while at < len(data):
        tokens, at = read_record(data, at)
        print("e " + " ".join(tokens))
        records += 1
    if records != count or at != len(data):
        raise ValueError("count %d, records %d" % (count, records))


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except (ValueError, struct.error) as error:
        print("error: %s" % error, file=sys.stderr)
        sys.exit(1)
