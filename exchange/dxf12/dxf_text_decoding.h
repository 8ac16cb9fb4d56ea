#pragma once
// The texts of DXF entities turned into the drawing's Shift-JIS text.

#include <string>
#include <string_view>

namespace exchange {

// A TEXT, ATTRIB or ATTDEF value: the exchange conversion from DXF text, except that a numbered
// code ("%%" and a decimal number) always gives the full-width form of its number. keepSingleByte
// ([SaveOption] "Dxfsave8") keeps single-byte characters; otherwise they are widened.
std::string DecodeDxfText(std::string_view text, bool keepSingleByte);

} // namespace exchange
