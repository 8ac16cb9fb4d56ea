#pragma once
// A stand-in for the message boxes of the user interface that records what it was asked to show.

#include <vector>

#include "engine/input/dialog_messages.h"

namespace input::testing {

class RecordingBoxes : public MessageBoxes {
public:
    int Show(const MessageBoxRequest& request) override {
        m_shown.push_back(request);
        return m_result;
    }

    std::vector<MessageBoxRequest> m_shown;
    int m_result = 1;
};

} // namespace input::testing
