#pragma once
// The text information window ("文字"): eight read-only values of a text element beside their
// labels, with the one button "了解". The element information command fills it; the window shows
// it as it stands.

#include <array>
#include <string>
#include <string_view>

namespace display {

struct TextInfoDialogModel {
    static constexpr int ValueCount = 8;
    static constexpr std::string_view Title = "文字";
    static constexpr std::array<std::string_view, ValueCount> Labels = {
        "文字高",   "文字幅",   "文字間隔",        "斜体角度",
        "方向角度", "ペン番号", "レイヤ番号 : 名", "フォント名"};
    static constexpr std::string_view OkText = "了解";

    // Height, width, spacing, slant, direction, pen, layer and font name; empty until filled.
    std::array<std::string, ValueCount> values{};

    bool operator==(const TextInfoDialogModel&) const = default;
};

} // namespace display
