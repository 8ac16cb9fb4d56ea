#pragma once
// A dimension text may end in a stacked pair of small values, a fraction or a tolerance: the S
// code starts the upper value and a caret the lower one ("10\S+0.1^-0.2;"). The drawing has no
// stacked text, so the pair becomes two more text elements at 0.6 of the size, after the main
// part, the upper one raised by 0.6 character heights.

#include <string>
#include <string_view>

#include "engine/model/element_record.h"

namespace exchange {

class DxfEntityState;

// The three parts of a dimension text, still in DXF text form.
struct DxfStackedText {
    std::string main;
    std::string upper;
    std::string lower;
    bool stacked = false; // the S code was seen
};

// Splits a text at its stacking codes. Formatting characters (semicolons, braces, the
// backslashes of escaped characters) are dropped; the diameter sign's Unicode escape goes into the
// main part as its character, every other character escape stays in its part to be decoded.
DxfStackedText SplitStackedText(std::string_view text);

// Emits the text of the template (position, character width and height, spacing, direction)
// as its main part and, when stacked, its upper and lower parts. alignment 1 to 9 says which
// point of the whole run the template's position is (1 top left ... 9 bottom right, as MTEXT
// attachment points); 0 and other values put the main part's insertion point there. Blank parts
// add nothing. False when the drawing takes no more elements.
bool AddStackedTextElements(DxfEntityState& state, const model::ElementRecord& textTemplate,
                            int alignment);

} // namespace exchange
