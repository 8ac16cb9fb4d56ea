/*
 * Holds the logic behind pen and line type controls: which combo item to show, the item texts, and
 * the pixel runs of sample lines. PenComboState keeps the chosen item, the item count and the
 * enabled flag; its methods return the item to show, or nullopt when the selection needs no
 * change. List items carry their number as text, which is parsed back and range-checked before
 * use.
 */
#include "print/pen_controls.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>

#include "engine/commands/display_colors.h"

namespace print {

namespace {

constexpr std::string_view PenText = "ペン";

// Indexed by line type number from 0, so the order must not change. Types 1 and 4 share the Dot
// style.
constexpr std::array<LineTypeSample, LineTypeCount> LineTypeSamples = {{
    {"実線", SampleStyle::Solid},
    {"破線", SampleStyle::Dot},
    {"１点鎖線", SampleStyle::DashDot},
    {"２点鎖線", SampleStyle::DashDotDot},
    {"点線", SampleStyle::Dot},
    {"長破線", SampleStyle::Dash},
    {"１点鎖線A", SampleStyle::DashDot},
    {"２点鎖線A", SampleStyle::DashDotDot},
}};

// The on and off lengths of the device's one-pixel dashed pens, in pixels, starting with on.
std::span<const int> DashLengths(SampleStyle style) {
    // Static, because the returned span only points at them. Each has an even count of lengths, so
    // that on and off still alternate when SampleLineRuns wraps round.
    static constexpr int Dot[] = {3, 3};
    static constexpr int Dash[] = {18, 6};
    static constexpr int DashDot[] = {9, 6, 3, 6};
    static constexpr int DashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
    case SampleStyle::Dot:
        return Dot;
    case SampleStyle::Dash:
        return Dash;
    case SampleStyle::DashDot:
        return DashDot;
    case SampleStyle::DashDotDot:
        return DashDotDot;
    case SampleStyle::Solid:
        break;
    }
    return {};
}

// The whole text as a number within first to last.
std::optional<int> ItemNumber(std::string_view text, int first, int last) {
    int number = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        number < first || number > last) {
        return std::nullopt;
    }
    return number;
}

} // namespace

std::optional<int> PenComboState::SelectPen(int pen) {
    // Pens count from 1 and items from 0. A pen out of range keeps the earlier choice, and a valid
    // one is stored even when nullopt is returned, for Filled or Enabled to show later.
    if (pen >= 1 && pen <= PenItemCountWithNone) {
        m_selected = pen - 1;
    }
    if (!HoldsNoneItem() || !m_enabled || m_selected < 0) {
        return std::nullopt;
    }
    return m_selected;
}

std::optional<int> PenComboState::Filled(int itemCount) {
    m_itemCount = itemCount;
    return Shown();
}

std::optional<int> PenComboState::Enabled(bool enabled) {
    m_enabled = enabled;
    if (!HoldsNoneItem()) {
        return std::nullopt;
    }
    return Shown();
}

// An item beyond the last leaves the box without a selection.
std::optional<int> PenComboState::Shown() const {
    // m_selected is left alone here, so enabling the box again brings the chosen pen back.
    if (HoldsNoneItem() && !m_enabled) {
        return NonePenItem;
    }
    return m_selected < m_itemCount ? m_selected : -1;
}

platform::Color PenControlColor(int pen) {
    return commands::GlobalDisplayColorTable()
        .colors[static_cast<size_t>(commands::PenColorSlot(pen))];
}

std::string PenComboItemText(int item, bool withNone) {
    return withNone ? std::string() : std::string(PenText) + std::to_string(item + 1);
}

std::string ListItemText(int number) {
    return std::to_string(number);
}

std::string PenListLabel(std::string_view itemText) {
    return std::string(PenText) + std::string(itemText);
}

std::optional<int> PenOfItemText(std::string_view itemText) {
    return ItemNumber(itemText, 1, PenItemCount);
}

std::optional<LineTypeSample> LineTypeOfItemText(std::string_view itemText) {
    const std::optional<int> type = ItemNumber(itemText, 0, LineTypeCount - 1);
    if (!type) {
        return std::nullopt;
    }
    return LineTypeSamples[static_cast<size_t>(*type)];
}

std::vector<PixelRun> SampleLineRuns(SampleStyle style, int length) {
    const std::span<const int> dashes = DashLengths(style);
    if (dashes.empty()) {
        return length > 0 ? std::vector<PixelRun>{{0, length}} : std::vector<PixelRun>{};
    }
    std::vector<PixelRun> runs;
    size_t dash = 0;
    // x must advance by the current length before dash moves on. Dash over 50 pixels gives runs at
    // 0 and 24 of 18 pixels, and one at 48 cut to 2.
    for (int x = 0; x < length; x += dashes[dash], dash = (dash + 1) % dashes.size()) {
        if (dash % 2 == 0) {
            runs.push_back({x, std::min(dashes[dash], length - x)});
        }
    }
    return runs;
}

int PenListSampleWidth(int itemWidth) {
    return itemWidth / 2;
}

int LineTypeListSampleWidth(int itemWidth) {
    // Multiplying first loses less to rounding: 104 gives 41, while dividing first would give 40.
    return itemWidth * 2 / 5;
}

} // namespace print
