#!/usr/bin/python3
"""Writes pdf_simple_encoding_tables.cpp: the base encodings of PDF simple fonts (WinAnsiEncoding,
MacRomanEncoding and StandardEncoding, as the PDF reference lists them) as the Unicode character
of each code, and the glyph names of the Adobe Glyph List for New Fonts with their characters,
for the /Differences of a font's encoding. Codes without a character are 0.

WinAnsiEncoding is Windows code page 1252, MacRomanEncoding the Mac OS Roman code page (both from
Python's codecs); StandardEncoding and the glyph list come from fontTools (python3-fonttools).

Usage: pdf_simple_encodings.py > pdf_simple_encoding_tables.cpp
"""

from fontTools import agl
from fontTools.encodings.StandardEncoding import StandardEncoding


def code_page(name):
    table = []
    for code in range(256):
        try:
            character = bytes([code]).decode(name)
        except UnicodeDecodeError:
            character = ""
        table.append(ord(character) if code >= 0x20 and len(character) == 1 else 0)
    return table


def standard():
    table = []
    for code, glyph in enumerate(StandardEncoding):
        table.append(agl.AGL2UV.get(glyph, 0) if code >= 0x20 and glyph != ".notdef" else 0)
    return table


def rows(table):
    lines = []
    for start in range(0, 256, 8):
        lines.append("    " + ", ".join("0x%04X" % value for value in table[start:start + 8]) + ",")
    return "\n".join(lines)


def main():
    names = sorted((name, code) for name, code in agl.AGL2UV.items() if code <= 0xFFFF)
    print("// Written by pdf_simple_encodings.py beside this file; do not edit.")
    print()
    print('#include "print/pdf_simple_encodings.h"')
    print()
    print("namespace print {")
    print()
    for variable, table in (("WinAnsiCharacters", code_page("cp1252")),
                            ("MacRomanCharacters", code_page("mac_roman")),
                            ("StandardCharacters", standard())):
        print("const std::array<uint16_t, 256> %s = {" % variable)
        print(rows(table))
        print("};")
        print()
    print("const std::array<GlyphNameCharacter, %d> GlyphNameCharacters = {{" % len(names))
    for name, code in names:
        print('    {"%s", 0x%04X},' % (name, code))
    print("}};")
    print()
    print("} // namespace print")


main()
