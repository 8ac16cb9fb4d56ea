#pragma once
// Measuring and painting the read-out fields of the tool bars, and the places of their parts
// that clicks are told apart by.

#include <QFont>
#include <QPainter>

#include "shell/tool_bar_fields.h"

namespace shell {

// The size the field needs with the font and the values.
BarPoint MeasureField(const ToolBarItem& item, const QFont& font, const BarFieldState& state);
FieldGeometry FieldGeometryOf(const ToolBarItem& item, const QFont& font);
// The sample of the pen field: the box in the background colour with a white border, and
// across it a line in the colour of the pen (pens 1 and 4 exchanged, as their colours are),
// dashed by the line type 0 to 7: the first pixel right of the box's left edge takes bit 0 of
// the type's dash mask.
void DrawPenSample(QPainter& painter, const QRect& box, int pen, int lineType);
void DrawFieldItem(QPainter& painter, const ToolBarItem& item, QPoint at, const QFont& font,
                   const BarFieldState& state);

} // namespace shell
