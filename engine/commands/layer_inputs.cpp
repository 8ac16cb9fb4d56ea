/*
 * Asks for a one-based layer number and stores it zero-based, and maps two closing keys to button
 * commands.
 */
#include "engine/commands/layer_inputs.h"

#include <cmath>

#include "engine/model/drawing_state.h"

namespace commands {

void AskWriteLayer(const LayerNumberQuestion& ask) {
    model::CurrentAttributes& current = model::GlobalDrawingState().currentAttributes;
    double value = current.layer + 1;
    do {
        if (!ask(value)) {
            return;
        }
        // A value that is no number is out of range as well.
    } while (!(value >= FirstWriteLayer && value <= LastWriteLayer));
    // Truncation drops fractions: an answer of 3.7 stores 2, which is layer number 3. The range
    // check keeps the result within 0 to 127.
    current.layer = static_cast<uint16_t>(std::trunc(value - 1));
}

int KeyToDialogCommand(const std::function<void(int commandId)>& sendCommand, int key) {
    if (key == EnterKey) {
        sendCommand(OkButtonCommand);
        return 0;
    }
    if (key == EscapeKey) {
        sendCommand(CancelButtonCommand);
        return 0;
    }
    return 1;
}

} // namespace commands
