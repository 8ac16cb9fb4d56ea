#pragma once
// The fonts of the texts on PDF pages. Each distinct font a text character uses is registered
// once and, after the last page, written as font objects without an embedded font program: a
// simple TrueType font with WinAnsi encoding for a Western face, a Type0 font over a CIDFontType2
// of the Adobe-Japan1 collection with the 90ms-RKSJ-H CMap for a Japanese face, so that the
// characters' Shift-JIS bytes are shown as they stand. Metrics come from the font engine.
// Also each character's text object on the page.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/font_engine.h"
#include "print/page_render_state.h"

namespace print {

class CPdfDocument;
struct PdfFontRecord;

// Every byte as two lowercase hexadecimal digits, each preceded by "#" with withHash.
std::string HexEncodeText(std::string_view text, bool withHash);

// The object number of the font's record, registering it on first use; -1 when the font gives no
// outline metrics.
int32_t RegisterPdfFont(CPdfDocument& pdf, const platform::TrueTypeFont& font,
                        const platform::FontEngine& engine);
// The record whose font object has the number; null when there is none.
const PdfFontRecord* FindFontRecord(const CPdfDocument& pdf, int32_t number);
// The first TrueType family of the engine with the face name; false when none is installed.
bool FindFontFace(const platform::FontEngine& engine, std::string_view faceName,
                  platform::InstalledFamily& found);

// The advance of the character in the font made from the page font without escapement and at
// its natural width; 0 when it has none.
int MeasureCharUpright(const platform::TrueTypeFont& pageFont, uint16_t code);
// The advance of the character and the ascent of the font made from the page font without its
// "@", cellHeight high and half of emHeight wide, unturned: the measures of a character of a
// vertical face turned into its column. Both 0 when no font can be made.
void MeasureCharScaled(const platform::FontEngine& engine, const platform::LogFont& pageFont,
                       uint16_t code, double emHeight, int cellHeight, int& advance, int& ascent);

// Writes the font objects of every record, in registration order. 0 or -1.
int16_t WritePdfFonts(CPdfDocument& pdf, const platform::FontEngine& engine);

// One character (one or two Shift-JIS bytes) of a TrueType text as a text object of the page
// content: the character cell's top left at the device pixel (x, y), y upward, in the page font
// (whose escapement carries the text angle) and the fill colour of the pen. A font without
// outline metrics leaves the character out. 0 or -1.
int16_t DrawTrueTypeChar(PageRenderState& state, const platform::LogFont& pageFont,
                         double angleDegrees, double x, double y, std::string_view character);

} // namespace print
