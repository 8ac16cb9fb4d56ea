#include "engine/commands/display_colors.h"

#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"
#include "platform/profile.h"
#include "platform/text_to_number.h"

namespace commands {
namespace {

using platform::Rgb;

constexpr int WhiteBackgroundChoice = 2;
constexpr size_t ChoiceTextBytes = 256;
static_assert(ScreenColorSlotCount == display::ColorIndexCount);

// clang-format off
constexpr DisplayColors WhiteBackgroundSet = {
    Rgb(255, 255, 255), Rgb(0, 0, 255), Rgb(255, 0, 0),
    Rgb(0, 255, 0), Rgb(0, 0, 0), Rgb(255, 128, 0),
    Rgb(255, 128, 0), Rgb(0, 0, 255), Rgb(160, 160, 160),
    Rgb(255, 0, 255), Rgb(0, 255, 0), Rgb(0, 255, 255),
    Rgb(255, 0, 255), Rgb(0, 0, 0), Rgb(0, 0, 0),
    Rgb(0, 0, 255), Rgb(255, 0, 255), Rgb(0, 0, 255),
};

constexpr DisplayColors BlackBackgroundSet = {
    Rgb(0, 0, 0), Rgb(0, 0, 255), Rgb(255, 0, 0),
    Rgb(255, 0, 255), Rgb(0, 255, 0), Rgb(0, 255, 255),
    Rgb(255, 0, 255), Rgb(0, 255, 255), Rgb(128, 128, 128),
    Rgb(255, 0, 255), Rgb(0, 255, 0), Rgb(0, 255, 255),
    Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(0, 0, 255),
    Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(0, 0, 255),
};
// clang-format on

} // namespace

DisplayColorTable& GlobalDisplayColorTable() {
    static DisplayColorTable table{BlackBackgroundSet};
    return table;
}

int PenColorSlot(int pen) {
    return display::SwapPens1And4(pen);
}

const DisplayColors& BuiltInColorSet(bool whiteBackground) {
    return whiteBackground ? WhiteBackgroundSet : BlackBackgroundSet;
}

void LoadColorSettings() {
    std::string choice =
        platform::ProfileGetText(ColorSection, SelectColorKey, "", ChoiceTextBytes);
    bool white = !choice.empty() && platform::TextToInt(choice) == WhiteBackgroundChoice;
    GlobalDisplayColorTable().colors = BuiltInColorSet(white);
}

void SetDisplayColors(const DisplayColorTable& table) {
    display::DisplayLayer& layer = display::Layer();
    for (int slot = 0; slot < ScreenColorSlotCount; ++slot) {
        layer.screenColors[slot] = table.colors[slot];
    }
    for (int slot = CursorSlot; slot < DisplayColorCount; ++slot) {
        layer.feedbackColors[slot - CursorSlot] = table.colors[slot];
    }
}

void PublishDisplayColors(const DisplayColorTable& table) {
    SetDisplayColors(table);
    display::DeleteDisplayPens();
    display::CreateDisplayPens();
}

void ApplyColorSettings(ScreenColorSink& screen) {
    LoadColorSettings();
    const DisplayColorTable& table = GlobalDisplayColorTable();
    PublishDisplayColors(table);
    screen.ColorsChanged(table.colors[BackgroundSlot]);
}

} // namespace commands
