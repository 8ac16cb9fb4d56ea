#pragma once
// The target-element selection modes 1 to 8 (buttons 11002 to 11009) that commands offer: the
// mask holds bit i for mode i + 1; mode 8 (groups) is never offered.

#include <bit>
#include <cstdint>

namespace input {

inline constexpr int OfferableSelectionModes = 7;

// The mode in use once a command offered the modes of the mask: kept while it is offered, else the
// first one offered. With nothing offered, or with no mode yet (0), it stays as it is; the routing
// and the mode buttons both follow this, so the mode pressed is the mode the command works in.
constexpr int SelectionModeAfterOffer(uint16_t mask, int mode) {
    mask &= (1u << OfferableSelectionModes) - 1;
    if (mask == 0 || mode < 1 || mode > OfferableSelectionModes + 1) {
        return mode;
    }
    const bool offered = mode <= OfferableSelectionModes && (mask >> (mode - 1) & 1) != 0;
    return offered ? mode : std::countr_zero(mask) + 1;
}

} // namespace input
