#pragma once
// The pick of a connected chain: from one picked line or circular arc, the lines and arcs whose
// ends meet end to start are followed in the direction of travel. The drawing has no polyline
// element, so the chain exists only as elements whose ends meet within a tolerance. The result
// is written into the element list in the open editing step: every element taken is deleted in
// the step and an oriented copy of it appended, so the copies form the chain in order.

#include <cstdint>
#include <functional>

#include "engine/model/element_list.h"
#include "engine/model/element_record.h"

namespace input {
class CommandDialogs;
struct CommandFrame;
} // namespace input

namespace commands {

// Results of ChainPick.
enum ChainPickResult : int {
    ChainDirectionCancelled = -3, // nothing changed
    ChainEndedByUser = -2,        // the end-of-input button of the element question
    ChainCancelled = 0,           // cancelled while confirming: the step's changes are reverted
    ChainComplete = 1,            // no further element connects, or the last one was passed
};

struct ChainPickRequest {
    int32_t picked = 0;
    // The largest coordinate difference at which two ends count as connected ("FindErrorArea").
    double tolerance = 0.001;
    // Ask for every further element instead of taking them automatically.
    bool confirm = false;
};

// Prompts while a question is open and while the chain is followed.
inline constexpr int ChooseActionPrompt = 22046;
inline constexpr int ProcessingPrompt = 22038;

// The ends of a line or arc in its direction of travel.
struct ElementEnds {
    double xs = 0;
    double ys = 0;
    double xe = 0;
    double ye = 0;
};
ElementEnds EndsOf(const model::ElementRecord& record);
// A line with its ends swapped; an arc run the other way round.
model::ElementRecord Reversed(const model::ElementRecord& record);

// What the pick asks and shows: the direction and element questions, and the prompt panes.
struct ChainPickWindows {
    input::CommandDialogs& dialogs;
    std::function<void(int promptId)> showPrompt;
};

// Asks for the starting direction, then follows the chain from its free end through the
// elements of editable layers drawn with shown pens that the current view's world window finds
// around the free end. Elliptic arcs are never taken as further elements. The chain is followed
// under the wait cursor, lifted while the element question waits for the user.
int ChainPick(const ChainPickWindows& windows, model::ElementList& list,
              const ChainPickRequest& request);
// The same with the questions and prompts of a command's frame.
int ChainPick(input::CommandFrame& frame, model::ElementList& list,
              const ChainPickRequest& request);

} // namespace commands
