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
void DrawFieldItem(QPainter& painter, const ToolBarItem& item, QPoint at, const QFont& font,
                   const BarFieldState& state);

} // namespace shell
