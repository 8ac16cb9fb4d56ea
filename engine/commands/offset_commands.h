#pragma once
// Parallel copies of one line or arc at a fixed interval: the copies lie at 1, 2, ... count times
// the interval from the element, on the side the user confirms or on both sides. Lines move
// sideways, arcs grow (outer side) or shrink (inner side) about their centre.

#include <array>
#include <cstdint>

#include "engine/model/element_list.h"
#include "engine/model/element_record.h"

namespace display {
class ObjectSnapHost;
}

namespace input {
struct CommandFrame;
}

namespace commands {

inline constexpr int OffsetCommandId = 5521;
inline constexpr int OffsetGroupText = 5520;
inline constexpr int OffsetIntervalLabel = 22110;
inline constexpr int OffsetCountLabel = 22149;
// Counts above this show the values dialog again: each copy is an element of the drawing.
inline constexpr double MaxOffsetCount = 10000;

// The interval and the count a routine asks for; they pre-fill its dialog and keep the last
// values confirmed for the program run.
struct OffsetValues {
    double interval = 0;
    double count = 1;
};
OffsetValues& SingleElementOffsetValues();

// The copy of a line moved by the distance to its left (or right) side, or of an arc whose radii
// grow (outer) or shrink (inner) by it. An inner copy's radii do not go below 0.
model::ElementRecord OffsetCandidate(const model::ElementRecord& record, double distance,
                                     bool leftOrOuter);
// An arc whose smaller radius is 0 or less cannot be drawn.
bool IsImpossibleArc(const model::ElementRecord& record);

// The values dialog over a routine's values, with the element highlighted, until the values are
// usable (an interval and a count above 0, the count at most MaxOffsetCount); 0 or 2 (both
// sides) when confirmed, another value when cancelled. The values are kept only when confirmed.
int AskOffsetValues(input::CommandFrame& frame, int32_t element, OffsetValues& kept);

// The two first copies the user chooses between; forced names the only one that can be chosen
// (both records are then that one), -1 when either can.
struct OffsetCandidates {
    std::array<model::ElementRecord, 2> records;
    int forced = -1;
};
// Shows the candidates one at a time ("次候補" toggles) until the user takes one: its index, or
// -1 when cancelled. The candidates are appended for the time of the question and left deleted.
int ChooseOffsetSide(input::CommandFrame& frame, model::ElementList& list,
                     const OffsetCandidates& candidates);

struct OffsetCommandContext {
    input::CommandFrame& frame;
    display::ObjectSnapHost& snap; // element picking
};

// The routine of the single-element selection mode; the new step. The copies are made under the
// wait cursor.
int OffsetSingleElementCommand(const OffsetCommandContext& context);

} // namespace commands
