#pragma once
// The rules of the pen and line-type controls: the pen combo box of the print, preset and
// save-as-PDF dialogs (colour swatches of the twelve pens and a black "none" item), and the
// owner-drawn pen and line-type list boxes of the pen and line-type dialog. The widgets in
// print/ui draw what these rules say.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw_device.h"

namespace print {

inline constexpr int PenItemCount = 12;
// With the "none" item: the twelve pens and a black thirteenth item.
inline constexpr int PenItemCountWithNone = 13;
inline constexpr int NonePenItem = 12;
inline constexpr int LineTypeCount = 8;

// Which pen a pen combo box remembers and which of its items it shows. Each operation gives the
// item the box is to show afterwards (-1: none), or nothing when the shown item stays.
class PenComboState {
public:
    // The remembered pen: 1 to 13 (0 when the user left the box without a selection).
    int GetPen() const { return m_selected + 1; }

    // Remembers pens 1 to 13 (other values keep the pen before); shows it only while the box is
    // enabled and holds the thirteen items, so a pen chosen before the items exist or while the
    // box is disabled waits for them.
    std::optional<int> SelectPen(int pen);
    // The items were made anew: the remembered pen, or the black item while disabled.
    std::optional<int> Filled(int itemCount);
    // A box with the thirteen items shows the black item while disabled and the remembered pen
    // again when enabled.
    std::optional<int> Enabled(bool enabled);
    // The user chose an item.
    void Chosen(int item) { m_selected = item; }

private:
    bool HoldsNoneItem() const { return m_itemCount == PenItemCountWithNone; }
    std::optional<int> Shown() const;

    int m_selected = 0;
    int m_itemCount = 0;
    bool m_enabled = true;
};

// The colour the pen controls show for pen 1 to 12: the screen's pen colour, with pens 1 and 4
// showing each other's.
platform::Color PenControlColor(int pen);

// The text of pen combo item 0 to 12: empty with the "none" item, else "ペン1" to "ペン12".
std::string PenComboItemText(int item, bool withNone);

// The texts of the list box items: "1" to "12" for the pens, "0" to "7" for the line types.
std::string ListItemText(int number);

// The pen list's label of an item: "ペン" and the item's text.
std::string PenListLabel(std::string_view itemText);

// The pen an item text of the pen list stands for; nothing for a text that is not 1 to 12.
std::optional<int> PenOfItemText(std::string_view itemText);

// The device pen style of a line type's sample line.
enum class SampleStyle { Solid, Dot, Dash, DashDot, DashDotDot };

struct LineTypeSample {
    std::string_view name;
    SampleStyle style;
};

// The line type an item text of the line-type list stands for; nothing for a text that is not
// 0 to 7.
std::optional<LineTypeSample> LineTypeOfItemText(std::string_view itemText);

// A run of drawn pixels of a sample line, from its left end.
struct PixelRun {
    int start = 0;
    int length = 0;

    bool operator==(const PixelRun&) const = default;
};

// The drawn runs of a one-pixel line of the style over length pixels, with the device's dash
// lengths.
std::vector<PixelRun> SampleLineRuns(SampleStyle style, int length);

// The width of the sample part of an item, at its left; the text part takes the rest: half the
// item's width for the pen list, two fifths for the line-type list.
int PenListSampleWidth(int itemWidth);
int LineTypeListSampleWidth(int itemWidth);

} // namespace print
