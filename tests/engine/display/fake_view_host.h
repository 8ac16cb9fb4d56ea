#pragma once
// A view host that writes down what the display asked of the windows.

#include <string>
#include <vector>

#include "engine/display/view_host.h"

namespace test_support {

class FakeViewHost : public display::ViewHost {
public:
    void MessageBeep() override { calls.push_back("beep"); }
    void InvalidateActiveView(bool eraseBackground) override {
        calls.push_back(eraseBackground ? "invalidate erase" : "invalidate");
    }
    void HideCursorMarkInAllViews() override { calls.push_back("hide marks"); }
    void ShowCursorMarkInAllViews() override { calls.push_back("show marks"); }
    void EraseCursorMarkInOtherViews() override { calls.push_back("erase other marks"); }

    std::vector<std::string> calls;
};

} // namespace test_support
