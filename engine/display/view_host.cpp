/*
 * Passes the beep on to the host and supplies a handler that does nothing.
 */
#include "engine/display/view_host.h"

namespace display {

void CommandBeep(ViewHost& host) {
    host.MessageBeep();
}

void NoOperation() {}

} // namespace display
