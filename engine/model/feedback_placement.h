#pragma once
// What a running command hands the rubber band for its previews of elements: the placement list
// of element indices (pairs of a source and its working copy for moving, rotating and fitting;
// single elements with an end selector each for stretching), the list of text pairs that are
// fitted into a rectangle, the base point, the last rotation angle and the extents of the
// records being placed. The command fills them; the rubber band only reads them (and writes the
// rotation angle).

#include <cstdint>
#include <vector>

#include "engine/model/window_clip.h"

namespace model {

struct FeedbackPlacement {
    uint16_t count = 0;                 // entry count; only entries that exist are read
    std::vector<int32_t> entries;       // element indices
    std::vector<uint16_t> endSelectors; // one per entry, for stretching
    uint16_t textCount = 0;
    std::vector<int32_t> textEntries; // pairs (source text, working copy)
    double baseX = 0;
    double baseY = 0;
    double rotationAngle = 0; // degrees, written by the rotation preview
    WindowRect extents;       // minimum and maximum corners of the placed records
};

} // namespace model
