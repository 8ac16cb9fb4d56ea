#pragma once
// Key presses a test queues for the code that polls the keyboard during a long search.

#include <cstdint>
#include <deque>
#include <optional>

#include "engine/input/view_input.h"

namespace test_support {

class QueuedKeys : public input::KeyPoll {
public:
    std::optional<uint16_t> TakeKeyPress() override {
        if (keys.empty()) {
            return std::nullopt;
        }
        const uint16_t key = keys.front();
        keys.pop_front();
        return key;
    }
    void Sleep(int milliseconds) override { slept += milliseconds; }

    std::deque<uint16_t> keys;
    int slept = 0;
};

} // namespace test_support
