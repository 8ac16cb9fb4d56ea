#pragma once
// The screen colours: the 18-slot DisplayColorTable (the background of drawing windows, the
// twelve pen colours, the standard colour of auxiliary lines and four colours of display aids)
// and the two built-in colour sets that the setting "SelectColor" of section "Color" chooses at
// start-up. Icons, previews and the display read the table; the display layer keeps its own copy
// of slots 0 to 13, from which it makes its pens.
//
// Slots: 0 background, 1 pen 4, 2 and 3 pens 2 and 3, 4 pen 1, 5 to 12 pens 5 to 12 (pens 1 and
// 4 use each other's slot), 13 auxiliary lines, 14 cursor, 15 rubber band, 16 temporary display
// lines, 17 grid lines.

#include <array>
#include <string_view>

#include "platform/draw_device.h"

namespace commands {

// The settings section of the display colours and their schemes, and its key of the colours in
// use.
inline constexpr std::string_view ColorSection = "Color";
inline constexpr std::string_view SelectColorKey = "SelectColor";

constexpr int DisplayColorCount = 18;
constexpr int BackgroundSlot = 0;
constexpr int AuxiliaryLineSlot = 13;
constexpr int CursorSlot = 14;
constexpr int RubberBandSlot = 15;
constexpr int TemporaryLineSlot = 16;
constexpr int GridLineSlot = 17;
// The slots the display makes its pens from: 0 to 13.
constexpr int ScreenColorSlotCount = 14;

using DisplayColors = std::array<platform::Color, DisplayColorCount>;

struct DisplayColorTable {
    DisplayColors colors{};
};

DisplayColorTable& GlobalDisplayColorTable();

// The slot of a pen's colour: pens 1 and 4 exchange theirs.
int PenColorSlot(int pen);

// "SelectColor" 2: the white-background set; any other value: the black-background set.
const DisplayColors& BuiltInColorSet(bool whiteBackground);

// What the screen does when the colours change: the drawing windows take a background brush of
// the new background colour and repaint. The main window implements it.
class ScreenColorSink {
public:
    virtual ~ScreenColorSink() = default;
    virtual void ColorsChanged(platform::Color background) = 0;
};

// Fills the table with the built-in set that "SelectColor" chooses (empty, missing or not 2: the
// black-background set).
void LoadColorSettings();

// Hands slots 0 to 13 to the display as its screen colours and slots 14 to 17 as its first four
// feedback colours (cursor, rubber band, temporary lines, grid), without making pens.
void SetDisplayColors(const DisplayColorTable& table);
// SetDisplayColors, then makes the display's pens again.
void PublishDisplayColors(const DisplayColorTable& table);

// At start-up and after the general settings changed "SelectColor": loads the set, hands it to
// the display and tells the screen.
void ApplyColorSettings(ScreenColorSink& screen);

} // namespace commands
