#!/usr/bin/python3
"""Writes the pages whose fonts lean on large ToUnicode maps, as typesetters that subset one font
many times write them, each map and content stream Flate-compressed:

  shared_map.pdf       800 font names over one ToUnicode map of 4,000 entries (bfchar entries,
                       ranges and ranges given as arrays, some overlapping): 700 names name one
                       font object, 100 font objects of their own that share the map and one
                       descendant font. Each name shows one line.
  four_byte_codes.pdf  16,000 short strings in four-byte codes, through a font whose embedded
                       encoding reads four bytes a code and whose ToUnicode map holds 4,000
                       entries of four-byte codes.
  outside_characters.pdf  16,000 short strings of one-byte codes through a simple font whose
                       ToUnicode map gives accented Latin letters that code page 932 lacks,
                       each of which becomes a full-width question mark.

Every code of the first two maps to a letter, a digit, a hiragana or a katakana, so each line is
one word that code page 932 holds.

Usage: make_shared_map_pages.py OUTPUT_FOLDER
"""


import random

from pdf_objects import cmap, flate_stream, pdf, stream, write_pages

# The characters the maps give: no blank, all in code page 932.
ALPHABET = ([chr(c) for c in range(ord("A"), ord("Z") + 1)] +
            [chr(c) for c in range(ord("0"), ord("9") + 1)] +
            [chr(c) for c in range(0x3041, 0x3094)] + [chr(c) for c in range(0x30A1, 0x30F7)])

SHARED_NAMES = 700
OWN_FONTS = 100
STRINGS = 16000
ROWS = 1300  # lines of a column of the four-byte page
LINE_PITCH = 10


def utf16(character):
    return b"<%04X>" % ord(character)


def code(value, width):
    return b"<%0*X>" % (2 * width, value)


def sections(keyword, entries):
    """Entries in sections of at most 100, as the format asks."""
    out = b""
    for at in range(0, len(entries), 100):
        part = entries[at:at + 100]
        out += b"%d begin%s\n" % (len(part), keyword) + b"\n".join(part) + b"\nend%s\n" % keyword
    return out


class CodeMap:
    """A map of 4,000 entries over codes of the given width from base: 2,400 bfchar entries, then
    1,400 ranges of four codes (the last 200 covering codes that bfchar entries give too, which
    they override) and 200 ranges given as arrays of three destinations."""

    def __init__(self, base, width):
        self.width = width
        chars = []
        for k in range(2400):
            chars.append(code(base + k, width) + b" " + utf16(ALPHABET[k * 7 % len(ALPHABET)]))
        mapped = set(range(base, base + 2400))
        ranges = []
        for j in range(1400):
            # Ranges of four consecutive hiragana or katakana, from a first one that leaves room.
            first = base + 0x1000 + 4 * j if j < 1200 else base + 4 * (j - 1200)
            start = 0x3041 + j * 3 % 80 if j % 2 == 0 else 0x30A1 + j * 5 % 80
            mapped.update(range(first, first + 4))
            ranges.append(code(first, width) + b" " + code(first + 3, width) + b" " +
                          utf16(chr(start)))
        for j in range(200):
            first = base + 0x3000 + 3 * j
            letters = [ALPHABET[(j + i * 11) % len(ALPHABET)] for i in range(3)]
            mapped.update(range(first, first + 3))
            ranges.append(code(first, width) + b" " + code(first + 2, width) + b" [" +
                          b" ".join(utf16(letter) for letter in letters) + b"]")
        space = code(0, width) + b" " + code(256 ** width - 1, width)
        self.text = cmap(b"Adobe-Identity-UCS", b"UCS", 2, space,
                         sections(b"bfchar", chars) + sections(b"bfrange", ranges))
        self.codes = sorted(mapped)

    def word(self, index, length):
        """A hexadecimal string of length mapped codes chosen by index."""
        chosen = [self.codes[(index * 37 + i * 1009) % len(self.codes)] for i in range(length)]
        return b"<" + b"".join(b"%0*X" % (2 * self.width, c) for c in chosen) + b">"


def page(width, height, fonts):
    return (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Contents 4 0 R"
            b" /Resources << /Font << %s >> >> >>" % (width, height, fonts))


def descendant(number):
    return (b"<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Subset"
            b" /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
            b" /FontDescriptor %d 0 R /DW 1000 >>" % number)


DESCRIPTOR = (b"<< /Type /FontDescriptor /FontName /Subset /Flags 4 /FontBBox [0 -120 1000 880]"
              b" /ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 700 /StemV 80 >>")


def shared_map():
    """Objects 1 to 4 the frame, 5 the shared font, 6 the map, 7 the descendant, 8 its
    descriptor, 9 on the fonts of their own."""
    codes = CodeMap(0x0100, 2)
    font = (b"<< /Type /Font /Subtype /Type0 /BaseFont /Subset /Encoding /Identity-H"
            b" /DescendantFonts [7 0 R] /ToUnicode 6 0 R >>")
    names = []
    lines = []
    count = SHARED_NAMES + OWN_FONTS
    for i in range(count):
        number = 5 if i < SHARED_NAMES else 9 + i - SHARED_NAMES
        names.append(b"/F%d %d 0 R" % (i, number))
        shown = codes.word(i, 3 + i % 4)
        lines.append(b"BT /F%d 9 Tf 20 %d Td %s Tj ET" % (i, 20 + LINE_PITCH * (count - i),
                                                          shown))
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        page(300, 40 + LINE_PITCH * count, b" ".join(names)),
        flate_stream(b"\n".join(lines) + b"\n"),
        font,
        flate_stream(codes.text),
        descendant(8),
        DESCRIPTOR,
    ]
    objects += [font] * OWN_FONTS
    return pdf(objects)


def columns_of_strings(shown):
    """Objects 1 to 4 of a page of STRINGS strings shown one by one with font /F1, in columns of
    ROWS lines: the string of each (its index on the page, its row) as shown gives it."""
    lines = [b"BT /F1 8 Tf %d TL" % LINE_PITCH]
    columns = (STRINGS + ROWS - 1) // ROWS
    for column in range(columns):
        lines.append(b"1 0 0 1 %d %d Tm" % (20 + 70 * column, 20 + LINE_PITCH * ROWS))
        for row in range(min(ROWS, STRINGS - column * ROWS)):
            lines.append(b"T* %s Tj" % shown(column * ROWS + row, row))
    lines.append(b"ET")
    return [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        page(40 + 70 * columns, 40 + LINE_PITCH * (ROWS + 1), b"/F1 5 0 R"),
        flate_stream(b"\n".join(lines) + b"\n"),
    ]


def four_byte_codes():
    """Objects 1 to 4 the frame, 5 the font, 6 its map, 7 the descendant, 8 its descriptor,
    9 the encoding that reads four bytes a code."""
    codes = CodeMap(0x0100, 4)
    encoding = cmap(b"Wide-H", b"Identity", 1, b"<00000000> <FFFFFFFF>",
                    b"1 begincidrange\n<00000000> <0000FFFF> 0\nendcidrange\n")
    # A vocabulary of 250 words, so that the content compresses as real text does.
    return pdf(columns_of_strings(lambda index, row: codes.word(index % 250, 2 + row % 3)) + [
        b"<< /Type /Font /Subtype /Type0 /BaseFont /Subset /Encoding 9 0 R"
        b" /DescendantFonts [7 0 R] /ToUnicode 6 0 R >>",
        flate_stream(codes.text),
        descendant(8),
        DESCRIPTOR,
        stream(encoding, b" /Type /CMap /CMapName /Wide-H"
               b" /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"),
    ])


# Letters code page 932 lacks: e acute and grave, a, e, i, o and u macron, n tilde.
OUTSIDE = [0x00E9, 0x00E8, 0x0101, 0x0113, 0x012B, 0x014D, 0x016B, 0x00F1]


def outside_characters():
    """Objects 1 to 4 the frame, 5 the font, 6 its map of the capital letters' codes."""
    entries = b"\n".join(b"<%02X> <%04X>" % (0x41 + i, OUTSIDE[i % len(OUTSIDE)])
                         for i in range(26))
    codes = cmap(b"Outside-UCS", b"UCS", 2, b"<00> <FF>",
                 b"26 beginbfchar\n%s\nendbfchar\n" % entries)
    rnd = random.Random(1)

    def word(index, row):
        return b"(%s)" % bytes(0x41 + rnd.randrange(26) for _ in range(2 + row % 3))

    return pdf(columns_of_strings(word) + [
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 6 0 R >>",
        flate_stream(codes),
    ])


PAGES = {"shared_map.pdf": shared_map, "four_byte_codes.pdf": four_byte_codes,
         "outside_characters.pdf": outside_characters}


if __name__ == "__main__":
    write_pages(PAGES)
