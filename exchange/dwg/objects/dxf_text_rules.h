#pragma once
// The text rules of the DXF writers: how a TEXT value, an MTEXT's contents and an attribute's
// text are converted for the file by the export's text options, the default big font that a
// widened text gives its style, and the text-style name of group 7.

#include "exchange/dwg/convert/text_layout.h"
#include "exchange/dwg/database/dwg_object.h"

#include <string>
#include <string_view>

namespace dwg {

// The width factor of the width-compensation option: the target fonts' glyphs are this much
// narrower than the drawing's.
constexpr double CompensatedWidth = 0.82;

// A TEXT value or MTEXT contents by the first rule that applies: the folding conversion, the
// ASCII conversion, the plain conversion with the keep-text option, else widened to full width
// (the style then gets the default big font). Capped widening stops near 255 bytes, as a TEXT
// value must; an MTEXT is written in pieces and takes its text whole.
std::string ConvertDxfText(const CDwgObject& object, std::string_view text,
                           const CDwgHandle& styleRef, bool capped);

// A drawing text as MTEXT contents: the characters MTEXT reads as codes are written as
// themselves ("\\" for a backslash, "\{" and "\}" for braces); the "\U+" and "\M+" escapes of
// the conversion stay codes, and double-byte characters are never looked into.
std::string EscapeMTextCodeCharacters(std::string_view text);

// A face name for an MTEXT font code: the characters that would end the code or the group
// become "_".
std::string MTextFaceName(std::string_view faceName);

// An ATTRIB value or ATTDEF tag: as held with the keep-text option, else widened as above.
std::string ConvertAttributeText(const CDwgObject& object, std::string_view text,
                                 const CDwgHandle& styleRef);

// Group 7 of a text: the style's name by the table-name rule; empty (the group left out) for
// the style STANDARD and for a style that is not found.
std::string TextStyleGroupName(const CDwgObject& object, const CDwgHandle& styleRef,
                               const CDxfStream& stream);

// Whether a text holds a double-byte character.
bool HasDoubleByte(std::string_view text);

} // namespace dwg
