#pragma once
// Moves of single copies for the dialog tests of this floor, which cannot reach the tool-path
// chain: a plain shift, an offset that moves a line up (right of a line running to -x) and grows
// or shrinks an arc's radii by the distance, and a reversal. The chain's own geometry is tested
// with the commands that hand it to the dialog.

#include <utility>

#include "engine/commands/element_param_dialog.h"

namespace commands::testing {

inline void ShiftCopy(model::ElementRecord& r, double dx, double dy) {
    if (r.type == model::ElementType::Arc) {
        r.arc.cx += dx;
        r.arc.cy += dy;
        return;
    }
    r.line.x1 += dx;
    r.line.y1 += dy;
    r.line.x2 += dx;
    r.line.y2 += dy;
}

inline void OffsetCopy(model::ElementRecord& r, double distance, int16_t) {
    if (r.type == model::ElementType::Arc) {
        r.arc.ra += distance;
        r.arc.rb += distance;
        return;
    }
    r.line.y1 += distance;
    r.line.y2 += distance;
}

inline void ReverseCopy(model::ElementRecord& r) {
    if (r.type == model::ElementType::Arc) {
        r.arc.start += r.arc.sweep;
        r.arc.sweep = -r.arc.sweep;
        return;
    }
    std::swap(r.line.x1, r.line.x2);
    std::swap(r.line.y1, r.line.y2);
}

inline constexpr ElementMoves StandInMoves{&ShiftCopy, &OffsetCopy, &ReverseCopy};

} // namespace commands::testing
