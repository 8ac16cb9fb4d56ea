/*
 * Finds where Shift-JIS text can be cut to a byte limit, stepping over whole characters from the
 * start.
 */
#include "engine/model/fixed_text.h"

#include "engine/model/shift_jis_text.h"

namespace model {

size_t ShiftJisCutLength(std::string_view text, size_t maxBytes) {
    size_t length = 0;
    while (length < text.size()) {
        bool doubleByte = IsShiftJisLeadByte(static_cast<unsigned char>(text[length]));
        size_t next = length + (doubleByte ? 2 : 1);
        // A lead byte without its second byte is left out too, so the cut never ends in half a
        // character.
        if (next > maxBytes || next > text.size()) {
            break;
        }
        length = next;
    }
    return length;
}

} // namespace model
