#pragma once
// TrueType text: the characters are drawn one by one as filled glyph outlines of a font made
// from the drawing's face for the text's slot, turned by the text's direction, each placed at
// the top left of its cell. On screen a horizontal text with bit 6 of its font word set gets a
// font whose width is fitted to the text's nominal length.

#include "engine/model/element_record.h"

namespace display {

struct TextDrawContext;

// From the fast drawer's quarter-pixel metrics.
void DrawTrueTypeTextFast(TextDrawContext& context);

// From the text mapped into drawing-window units. Horizontal text of more than one character
// follows the placement mode with the measured ink of each character; in window search each
// character's stroke glyph is tested where the character would be drawn.
void DrawTrueTypeTextPrecise(TextDrawContext& context, const model::ElementRecord& mapped);

} // namespace display
