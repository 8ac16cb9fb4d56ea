#pragma once
// The viewer's colour sets: eighteen colours each (0 the background, 1 to 12 the cutting moves
// of tools 1 to 12, 13 rapid moves, 14 the axes, 15 to 17 kept with the set), kept in section
// "Color" of the viewer's settings as the main program keeps its schemes, with two built-in sets
// and three sets in a fresh profile. The pen colour table (ViewerState().colors) holds built-in
// set 1 until the selected set is loaded at start-up, and the set the colour dialog applies.

#include "engine/commands/color_schemes.h"

namespace viewer {

// Set 1 "標準の配色" and set 2 "背景白の配色"; the colour dialog offers the background, the
// tools' cutting moves ("ツール k切削移動" editing colour k), rapid moves and the axes. Only sets
// from 3 on can be deleted.
const commands::ColorSchemeFamily& ViewerColorSets();

// Start-up: "SelectCustom" (empty: 1) names the set, whose "Custom%d" text fills the pen colour
// table; without that text the table holds built-in set 1. Missing colours of a short text come
// from set 1.
void ViewerApplySelectedColorSet();

// The colour dialog's OK: the set becomes the pen colour table and the display's pens.
void ViewerApplyColorSet(const commands::DisplayColors& colors);

} // namespace viewer
