#pragma once
// Extend and shorten (4209): the user collects cutting elements of the machining path with one
// range window and chooses in dialog 859 which end changes and by how much; every run of
// consecutive collected cutting elements in cut order is then lengthened or shortened as one
// piece, the path's gaps are closed again and the change is written back as one editing step.

#include <cstdint>
#include <functional>

#include "cam/extend_shorten_dialog.h"

namespace display {
class ObjectSnapHost;
}

namespace input {
class CommandHost;
class CommandTables;
} // namespace input

namespace cam {

class CToolPath;

inline constexpr int ExtendShortenCommandId = 4209;

struct ExtendShortenContext {
    input::CommandHost& routing;   // prompt bar, selection modes, redraw
    display::ObjectSnapHost& snap; // the marked points
    // Runs dialog 859 modally over the model; true on OK.
    std::function<bool(CExtendShortenDialog&)> runDialog;
};

// Changes the run path[first..last] once: nothing unless both ends are unmarked. A positive
// amount lengthens the run at its start, its end or both (half each); a negative one shortens it
// there, deleting (state 3) the elements it uses up and shortening the next one (state 1). When
// the whole run goes and connecting elements stand on both sides, the one before is stretched
// onto the start of the one after.
void ExtendShortenChain(CToolPath& path, int first, int last, RunEnd end, double amount);

// One call of the command with the running command's step and input event; remembered holds the
// dialog's values between uses. The new step. From the collection of a window to the redraw
// after it the wait cursor is up, lifted while the dialog waits for the user.
int ExtendShortenCommand(const ExtendShortenContext& context, int16_t searchMode,
                         ExtendShortenInput& remembered);

// Binds 4209 with its own remembered values; the context's windows must outlive the tables' use.
void BindExtendShortenCommand(input::CommandTables& tables, const ExtendShortenContext& context);

} // namespace cam
