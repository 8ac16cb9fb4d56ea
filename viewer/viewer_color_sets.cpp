/*
 * Holds the built-in colour sets and the list of colours the dialog can edit, and moves a chosen
 * set into the pen colour table. At start-up the selected number leads to a stored text, which is
 * parsed with built-in set 1 as its fallback. The result goes through ViewerApplyColorSet, so
 * loading and applying share one path that writes ViewerState().colors and then has the pens
 * remade.
 */
#include "viewer/viewer_color_sets.h"

#include <cstdio>
#include <string>

#include "platform/profile.h"
#include "platform/text_to_number.h"
#include "viewer/viewer_draw_state.h"

namespace viewer {

namespace {

using platform::Rgb;

constexpr int DefaultSetCount = 3;
constexpr size_t SetTextBytes = 512;
constexpr int ToolCount = 12;

// ViewerApplyColorSet assigns one colour array to the other, so the build must stop here when the
// two counts differ.
static_assert(ViewerColorCount == commands::DisplayColorCount);

// clang-format off
const commands::ColorScheme BuiltInSets[] = {
    // 1 "標準の配色" (string 20142)
    {"\x95W\x8f\x80\x82\xcc\x94z\x90\x46",
     {{
         Rgb(0, 0, 0), Rgb(0, 0, 255), Rgb(255, 0, 0),
         Rgb(255, 0, 255), Rgb(0, 255, 0), Rgb(0, 255, 255),
         Rgb(255, 255, 0), Rgb(255, 255, 255), Rgb(255, 0, 0),
         Rgb(255, 0, 255), Rgb(0, 0, 255), Rgb(0, 255, 255),
         Rgb(255, 255, 0), Rgb(255, 255, 255), Rgb(0, 0, 255),
         Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(128, 128, 128),
     }}},
    // 2 "背景白の配色" (string 20143)
    {"\x94w\x8ci\x94\x92\x82\xcc\x94z\x90\x46",
     {{
         Rgb(255, 255, 255), Rgb(0, 0, 255), Rgb(255, 0, 0),
         Rgb(0, 255, 0), Rgb(0, 0, 0), Rgb(255, 128, 0),
         Rgb(128, 0, 0), Rgb(0, 0, 0), Rgb(255, 0, 0),
         Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(255, 128, 0),
         Rgb(128, 0, 0), Rgb(0, 0, 0), Rgb(0, 0, 0),
         Rgb(255, 255, 0), Rgb(255, 255, 0), Rgb(128, 128, 128),
     }}},
};
// clang-format on

// "背景", "%s%2d%s" of 20140 "ツール", the tool and 1711 "切削移動", 20144 and 20148.
std::vector<commands::ColorPart> ViewerParts() {
    // The number of each part is its index in the set. Indices 15 to 17 get no part and so cannot
    // be edited.
    std::vector<commands::ColorPart> parts{{"背景", 0}};
    for (int tool = 1; tool <= ToolCount; ++tool) {
        char number[12];
        // The number is padded to two characters: tool 3 gives "ツール 3切削移動", tool 12 "ツール12切削移動".
        std::snprintf(number, sizeof number, "%2d", tool);
        parts.push_back({std::string("ツール") + number + "切削移動", tool});
    }
    parts.push_back({"早送り移動", RapidMoveColor});
    parts.push_back({"ＸＹＺ軸", AxisColor});
    return parts;
}

} // namespace

const commands::ColorSchemeFamily& ViewerColorSets() {
    static const commands::ColorSchemeFamily family{
        BuiltInSets, DefaultSetCount, static_cast<int>(std::size(BuiltInSets)), ViewerParts(), {}};
    return family;
}

void ViewerApplySelectedColorSet() {
    const std::string selected =
        platform::ProfileGetText(commands::ColorSection, "SelectCustom", "", SetTextBytes);
    const int number = selected.empty() ? 1 : platform::TextToInt(selected);
    const std::string text = platform::ProfileGetText(
        commands::ColorSection, "Custom" + std::to_string(number), "", SetTextBytes);
    // Set 1 is the fallback for every number without a stored text, even for 2.
    const commands::DisplayColors& standard = BuiltInSets[0].colors;
    ViewerApplyColorSet(text.empty() ? standard : commands::ParseSchemeText(text, standard).colors);
}

void ViewerApplyColorSet(const commands::DisplayColors& colors) {
    // The table must be filled first, because ApplyViewerColors reads it.
    ViewerState().colors = colors;
    ApplyViewerColors();
}

} // namespace viewer
