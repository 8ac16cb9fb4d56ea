#!/usr/bin/python3
"""Writes pages whose font's ToUnicode map gives every code a destination as long as a token may
be (249 UTF-16 units), shown in strings as long as a token may be (997 codes), each map and
content stream Flate-compressed. Each page asks for a few hundred million characters from a
few kilobytes; a text keeps 256 bytes of them.

  long_destinations_tj.pdf          12,000 strings shown one by one (Tj), the destinations of
                                    hiragana that code page 932 holds;
  long_destinations_tj_outside.pdf  the same with letters code page 932 lacks (e acute, a macron),
                                    each of which becomes a full-width question mark;
  long_destinations_tj_array.pdf    twelve text arrays (TJ) of 1,000 such strings each, with word
                                    gaps between them, of hiragana;
  long_destinations_tj_array_outside.pdf  the same of letters code page 932 lacks.

Usage: make_long_destination_pages.py OUTPUT_FOLDER
"""


from pdf_objects import cmap, flate_stream, pdf, write_pages

DESTINATION_UNITS = 249  # a token of 1,000 bytes holds "<", 996 digits and ">"
STRING_CODES = 997  # a literal string token holds "(", 997 bytes and ")"
CODES = 16
SHOWN = 12000
ARRAYS = 12
ARRAY_STRINGS = 1000

INSIDE = [0x3042 + 2 * i for i in range(40)]  # hiragana
OUTSIDE = [0x00E9, 0x0101, 0x0113, 0x012B]  # e acute, a, e and i macron


def destination(characters, code):
    units = [characters[(code + i) % len(characters)] for i in range(DESTINATION_UNITS)]
    return b"<" + b"".join(b"%04X" % unit for unit in units) + b">"


def code_map(characters):
    entries = b"\n".join(b"<%02X> %s" % (code, destination(characters, code))
                         for code in range(1, CODES + 1))
    return cmap(b"Long-UCS", b"UCS", 2, b"<00> <FF>",
                b"%d beginbfchar\n%s\nendbfchar\n" % (CODES, entries))


def shown_string(index):
    return b"(" + bytes(1 + (index + i) % CODES for i in range(STRING_CODES)) + b")"


def shown_one_by_one():
    lines = [b"BT /F1 9 Tf 12 TL 1 0 0 1 20 800 Tm"]
    for i in range(SHOWN):
        lines.append(b"T* %s Tj" % shown_string(i % 4))
    lines.append(b"ET")
    return b"\n".join(lines) + b"\n"


def shown_in_arrays():
    lines = [b"BT /F1 9 Tf 12 TL 1 0 0 1 20 800 Tm"]
    for i in range(ARRAYS):
        strings = b" -250 ".join(shown_string(j % 4) for j in range(ARRAY_STRINGS))
        lines.append(b"T* [%s] TJ" % strings)
    lines.append(b"ET")
    return b"\n".join(lines) + b"\n"


def page(characters, content):
    return pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R"
        b" /Resources << /Font << /F1 5 0 R >> >> >>",
        flate_stream(content),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 6 0 R >>",
        flate_stream(code_map(characters)),
    ])


PAGES = {
    "long_destinations_tj.pdf": lambda: page(INSIDE, shown_one_by_one()),
    "long_destinations_tj_outside.pdf": lambda: page(OUTSIDE, shown_one_by_one()),
    "long_destinations_tj_array.pdf": lambda: page(INSIDE, shown_in_arrays()),
    "long_destinations_tj_array_outside.pdf": lambda: page(OUTSIDE, shown_in_arrays()),
}


if __name__ == "__main__":
    write_pages(PAGES)
