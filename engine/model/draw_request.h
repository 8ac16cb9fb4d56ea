#pragma once
// The request record of the element walk: what a walk over a range of elements does (draw or
// search), how it draws, and which layers it handles. The drawing state holds the two requests
// that most callers pass; one of them is stored after the header in drawing files, so the record
// keeps its 16-byte layout.

#include <cstddef>
#include <cstdint>
#include <span>

namespace model {

constexpr size_t DrawRequestBytes = 16;

// Flag bits.
constexpr uint8_t DrawRequestSmallTextAsBox = 1;
constexpr uint8_t DrawRequestBackwards = 2;

// Pen modes.
constexpr uint8_t PenModeNormal = 0;
constexpr uint8_t PenModeHighlight = 1;
constexpr uint8_t PenModeErase = 2;
// Every element in its own colour, as bitmaps keep theirs.
constexpr uint8_t PenModeOwnColours = 4;

// The line-type byte of an auxiliary element hidden by the auxiliary display toggle.
constexpr uint8_t HiddenAuxiliary = 1;

struct DrawRequest {
    uint16_t state = 0; // carried, not read by the walks
    uint8_t flags = 0;
    uint8_t searchMode = 0; // 0 draw; 1, 2, 3 the searches
    uint8_t penMode = PenModeNormal;
    uint8_t spare = 0;
    uint16_t layerMask = 0; // ANDed with a layer's display flags
    uint32_t spare2 = 0;
    uint32_t spare3 = 0;

    bool operator==(const DrawRequest&) const = default;
};

// The requests as a new drawing or a new sheet sets them.
DrawRequest StartDefaultDrawRequest();
DrawRequest StartPickDrawRequest();

bool EncodeDrawRequest(const DrawRequest& request, std::span<uint8_t> out);
bool DecodeDrawRequest(std::span<const uint8_t> in, DrawRequest& request);

} // namespace model
