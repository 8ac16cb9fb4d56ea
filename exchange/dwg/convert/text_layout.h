#pragma once
// Measures and look-ups that the conversions of TEXT, ATTRIB, ATTDEF, MTEXT and TOLERANCE share:
// the width a text takes in the drawing, the cut of a text to what an element holds, the turn of
// a point about a centre and the STYLE record a text names.

#include "engine/model/element_record.h"

#include <string>
#include <string_view>

namespace dwg {

class CDwgHandle;
class CDwgObject;
class CDwgTextStyleTableRecord;

// The most bytes a converted text keeps: what a drawing text holds.
constexpr int ConvertedTextBytes = static_cast<int>(model::MaxTextBytes);
// The font-word bit that marks a face of the database's font list.
constexpr int ListedFontBit = 0x40;

struct TextCharCounts {
    int singleByte = 0;
    int doubleByte = 0;
};

// Single- and double-byte characters of a code page 932 text; a lead byte at the end counts as
// a single-byte character.
TextCharCounts CountSingleAndDoubleChars(std::string_view text);
// (S + 2 D) c / 2 + (N - 1) s for S single- and D double-byte characters (N = S + D) drawn with
// the double-byte character width c and the spacing s; -s for an empty text.
double TextWidthOfBuffer(std::string_view text, double width, double spacing);
// Turns (x, y) by angle degrees about (cx, cy); a point closer than 1e-7 to the centre stays.
void RotatePointAbout(double cx, double cy, double angle, double& x, double& y);
// The text cut to ConvertedTextBytes without splitting a double-byte character.
std::string CutConvertedText(std::string_view text);
// The STYLE record of that handle in the object's database, or null.
CDwgTextStyleTableRecord* FindTextStyle(const CDwgObject& object, const CDwgHandle& handle);

} // namespace dwg
