#pragma once
// The offset command over a connected chain of lines and arcs: the chain is picked end to start,
// and each copy of it is offset as one path whose elements meet at their intersections. The
// command's routine is chosen by the target-element selection mode at every call: the single
// element, or the chain picked automatically or confirmed element by element.

#include <cstdint>
#include <functional>

#include "engine/commands/offset_commands.h"
#include "engine/model/element_list.h"
#include "engine/model/element_record.h"

namespace input {
class CommandTables;
}

namespace cam {

class CToolPathSet;

// Offset values of the chain routine, kept for the program run.
commands::OffsetValues& ChainOffsetValues();

// Adds one element to the set's work chain under the tag: an elliptic arc as the lines between
// the points of its chord segments (nothing when segmenting gives fewer than two points),
// anything else with its first direction slot cleared.
void AddToOffsetSet(CToolPathSet& set, const model::ElementRecord& record, int16_t bothSlots,
                    int32_t tag);

// Sides of OffsetChainCopy.
inline constexpr int OffsetLeftSide = 1;
inline constexpr int OffsetRightSide = 2;

// One offset copy of the live chain copies first..last of the list at the distance, side 1 to
// the left of the direction of travel, anything else to the right. Elements off the machining
// layer are appended as they are; the machining ones continue the cut order, trailing connecting
// elements dropped and cutting elements appended with connecting lines between them.
void OffsetChainCopy(model::ElementList& list, int32_t first, int32_t last, double distance,
                     int side);

// The chain routine: confirm 1 asks for every further chain element, other values take them
// automatically. The copies are made under the wait cursor.
int OffsetSelectionCommand(const commands::OffsetCommandContext& context, int16_t confirm);

// Command 5521 by the selection mode in force: 4 the single element, 5 the chain picked
// automatically, 6 the chain confirmed element by element.
int OffsetCommand(const commands::OffsetCommandContext& context, int16_t selectionMode);

void BindOffsetCommand(input::CommandTables& tables, const commands::OffsetCommandContext& context,
                       std::function<int16_t()> selectionMode);

} // namespace cam
