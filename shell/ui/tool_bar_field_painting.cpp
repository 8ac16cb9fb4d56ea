/*
 * Measures, lays out and paints the two-line read-out fields of the tool bars. The same text
 * builders serve measuring and painting, so a field is sized for the strings it will show. The
 * item's stored width and height then drive the geometry, from which the switch boxes are placed.
 * Measuring, geometry and painting must be given the same font, or labels and boxes drift apart.
 */
#include "shell/ui/tool_bar_field_painting.h"

#include <QFontMetrics>
#include <algorithm>

#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"
#include "engine/display/screen_line.h"
#include "platform/ui/painter_device.h"

namespace shell {
namespace {

const QColor FrameDark(127, 127, 127);
const QColor FrameLight(200, 200, 200);
const QColor SwitchOn(0, 0, 150);
const QColor SwitchOffGrey(192, 192, 192);
constexpr int Inset = 2;
// Comes to 180 pixels, the room beside the label for the rows of switch boxes.
constexpr int LayerFieldExtra = 20 * 8 + 20;
// Dash masks of the line types 0 to 7, a bit a pixel.
constexpr uint16_t LineTypeMasks[] = {0xFFFF, 0x1F1F, 0x33FF, 0x333F,
                                      0x1111, 0x3F3F, 0x6FFF, 0x6DFF};

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

QColor SystemColour(int system) {
    if (system == RelativeSystem) {
        return Qt::red;
    }
    return system == BasePointSystem ? QColor(0, 0, 255) : QColor(Qt::black);
}

QString PenLine(const BarFieldState& s) {
    return QStringLiteral(" %1 %2 ").arg(Utf8(PenLabel)).arg(s.pen);
}
QString LineTypeLine(const BarFieldState& s) {
    // The pitch takes at least three places with one decimal, so 1.5 fills them exactly and 0.25
    // is shown rounded.
    return QStringLiteral(" %1 %2 %3 %4 ")
        .arg(Utf8(LineTypeLabel))
        .arg(s.lineType)
        .arg(Utf8(PitchLabel))
        .arg(s.pitch, 3, 'f', 1);
}
QString ScaleLine(const BarFieldState& s) {
    return QStringLiteral(" %1 %2").arg(Utf8(ScaleLabel)).arg(s.zoomScale, 4, 'f', 1);
}
QString SystemText(const BarFieldState& s) {
    return QStringLiteral(" %1 ").arg(Utf8(CoordinateSystemName(s.coordinateSystem)));
}
QString StepLine(const BarFieldState& s) {
    // The step is padded to eight places with three decimals and the unit follows without a gap:
    // 1.5 in mm reads "   1.500mm".
    return QStringLiteral(" %1 %2%3 ")
        .arg(Utf8(StepLabel))
        .arg(s.step, 8, 'f', 3)
        .arg(QString::fromStdString(s.unitName));
}
QString CoordinateLine(const char* axis, double value) {
    // Twelve places with three decimals: 12.5 becomes six blanks and "12.500". A longer number is
    // not cut but widens the line.
    return QStringLiteral(" %1 %2 ").arg(QLatin1String(axis)).arg(value, 12, 'f', 3);
}

// One label's width stands for both lines of a field, so the boxes of the upper and lower line
// start at the same x. Fields not named here have no label column and get 0.
int LabelWidth(const ToolBarItem& item, const QFontMetrics& metrics) {
    switch (item.kind) {
    case PenFieldItem:
        return metrics.horizontalAdvance(QStringLiteral(" %1 ").arg(Utf8(LineTypeLabel)));
    case ScaleFieldItem:
        return metrics.horizontalAdvance(QStringLiteral(" %1 ").arg(Utf8(ScaleLabel)));
    case LayerFieldItem:
        return metrics.horizontalAdvance(QStringLiteral(" %1 ").arg(Utf8(BackLayerLabel)));
    case EditLayerFieldItem:
        return metrics.horizontalAdvance(QStringLiteral(" %1 ").arg(Utf8(WriteLayerLabel)));
    default:
        return 0;
    }
}

// Dark above and left, light below and right makes the field look sunken. The light lines come
// second and so own the two corners they share with the dark ones.
void DrawFieldFrame(QPainter& painter, const QRect& r) {
    painter.setPen(FrameDark);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(FrameLight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

void DrawSwitchBox(QPainter& painter, const QRect& box, bool pressed, const QString& text) {
    painter.fillRect(box, pressed ? SwitchOn : SwitchOffGrey);
    painter.setPen(pressed ? QColor(Qt::black) : FrameDark);
    // A one-pixel outline from drawRect falls one pixel beyond the rectangle at the right and
    // bottom, so the rectangle is shrunk to keep the border inside the box.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setPen(pressed ? Qt::white : Qt::black);
    painter.drawText(box, Qt::AlignCenter, text);
}

void DrawText(QPainter& painter, const QRect& r, const QString& text, const QColor& colour) {
    painter.setPen(colour);
    painter.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, text);
}

} // namespace

void DrawPenSample(QPainter& painter, const QRect& box, int pen, int lineType) {
    painter.fillRect(box, platform::ToQColor(display::ScreenColor(0)));
    painter.setPen(Qt::white);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    // The line goes through the display layer as the drawing's own lines do, so the sample
    // shows the pen's colour, solid lines through the pen and dashes pixel by pixel.
    platform::PainterDevice device(
        painter, {box.left(), box.top(), box.left() + box.width(), box.top() + box.height()});
    // The exchanged pen number is used both as the line's colour and as its width, so the two stay
    // in step.
    const int colour = display::SwapPens1And4(pen);
    const int y = box.center().y();
    display::ScreenLine line;
    line.x0 = static_cast<int16_t>(box.left() + 1);
    line.y0 = static_cast<int16_t>(y);
    line.x1 = static_cast<int16_t>(box.left() + box.width() - 1);
    line.y1 = line.y0;
    line.color = static_cast<int16_t>(colour);
    line.width = static_cast<int16_t>(colour);
    // The unsigned remainder keeps the index inside the table for any value: line type 9 takes
    // entry 1, and -1 takes entry 7.
    line.dash = LineTypeMasks[static_cast<unsigned>(lineType) % 8];
    display::DisplayLayer& layer = display::Layer();
    // The layer is shared with other drawing, and the device here lives only until this function
    // returns. The previous device must be put back, or the layer would keep a pointer to a
    // destroyed object.
    platform::DrawDevice* const previous = layer.currentDrawDC;
    layer.currentDrawDC = &device;
    display::DrawRopLine(line);
    layer.currentDrawDC = previous;
}

// The height is two text lines and the width has the inset on both sides: text 100 wide in a font
// 16 high gives 104 by 32.
BarPoint MeasureField(const ToolBarItem& item, const QFont& font, const BarFieldState& state) {
    const QFontMetrics metrics(font);
    int width = 0;
    switch (item.kind) {
    case CoordinateFieldItem:
        // The widest value the field shows whole: its twelve places all digits or sign, never
        // the narrower blanks that pad a short value.
        width = metrics.horizontalAdvance(CoordinateLine("X", -8888888.888));
        break;
    case PenFieldItem:
        // Only the second line is measured; the pen sample on the first line takes whatever width
        // its text leaves.
        width = metrics.horizontalAdvance(LineTypeLine(state));
        break;
    case ScaleFieldItem: {
        // Room for the usual unit names, so that opening a drawing does not cut the step.
        BarFieldState widest = state;
        widest.unitName = "inch";
        // Scale and coordinate system share the first line, so their widths are taken together,
        // while the step has the second line to itself.
        width = std::max({metrics.horizontalAdvance(ScaleLine(state) + SystemText(state)),
                          metrics.horizontalAdvance(StepLine(state)),
                          metrics.horizontalAdvance(StepLine(widest))});
        break;
    }
    default:
        width = metrics.horizontalAdvance(Utf8(MainLayerLabel)) + LayerFieldExtra;
        break;
    }
    return {width + 2 * Inset, 2 * metrics.height()};
}

// The width and height are copied from the item, so it must have been measured before. With a
// digit 7 pixels wide, a layer field's box is 4 * 8 = 32 wide and an edit layer field's box is 7.
FieldGeometry FieldGeometryOf(const ToolBarItem& item, const QFont& font) {
    const QFontMetrics metrics(font);
    FieldGeometry geometry;
    geometry.width = item.width;
    geometry.height = item.height;
    geometry.labelWidth = Inset + LabelWidth(item, metrics);
    const int cell = metrics.horizontalAdvance(QLatin1Char('0'));
    geometry.boxWidth = item.kind == LayerFieldItem ? 4 * (cell + 1) : cell;
    geometry.boxGap = 1;
    return geometry;
}

void DrawFieldItem(QPainter& painter, const ToolBarItem& item, QPoint at, const QFont& font,
                   const BarFieldState& s) {
    const QRect r(at, QSize(item.width, item.height));
    painter.setFont(font);
    painter.fillRect(r, item.kind == LayerFieldItem || item.kind == EditLayerFieldItem
                            ? SwitchOffGrey
                            : QColor(Qt::white));
    // An odd height leaves its last pixel row outside both lines.
    const int half = r.height() / 2;
    const QRect line1(r.left() + Inset, r.top(), r.width() - 2 * Inset, half);
    const QRect line2 = line1.translated(0, half);
    const FieldGeometry geometry = FieldGeometryOf(item, font);
    // Boxes follow the label column at a pitch of width plus gap: with boxes 7 wide and a gap of
    // 1, box 3 starts 24 pixels after the label. One pixel is left free above and below, so the
    // two rows do not touch.
    auto box = [&](const QRect& line, int index) {
        return QRect(r.left() + geometry.labelWidth + index * (geometry.boxWidth + geometry.boxGap),
                     line.top() + 1, geometry.boxWidth, line.height() - 2);
    };
    const QFontMetrics metrics(font);
    switch (item.kind) {
    case CoordinateFieldItem: {
        const QColor colour = SystemColour(s.coordinateSystem);
        DrawText(painter, line1, CoordinateLine("X", s.x), colour);
        DrawText(painter, line2, CoordinateLine("Y", s.y), colour);
        break;
    }
    case PenFieldItem: {
        const QString first = PenLine(s);
        DrawText(painter, line1, first, Qt::black);
        DrawText(painter, line2, LineTypeLine(s), Qt::black);
        // The sample starts where the pen text ends, so it shifts and shrinks when the pen number
        // gains a digit.
        const int left = line1.left() + metrics.horizontalAdvance(first);
        DrawPenSample(painter, QRect(left, line1.top() + 2, line1.right() - left, half - 4), s.pen,
                      s.lineType);
        break;
    }
    case ScaleFieldItem: {
        const QString first = ScaleLine(s);
        DrawText(painter, line1, first, Qt::black);
        // The system name is drawn apart from the scale because it has a colour of its own; it
        // begins at the measured end of the scale text.
        DrawText(painter, line1.adjusted(metrics.horizontalAdvance(first), 0, 0, 0), SystemText(s),
                 SystemColour(s.coordinateSystem));
        DrawText(painter, line2, StepLine(s), Qt::black);
        break;
    }
    case LayerFieldItem:
        DrawText(painter, line1, QStringLiteral(" %1").arg(Utf8(MainLayerLabel)), Qt::black);
        DrawText(painter, line2, QStringLiteral(" %1").arg(Utf8(BackLayerLabel)), Qt::black);
        // Entry 0 belongs to the upper line and entry 1 to the lower. Bit 2 lights the show box
        // and bit 1 the edit box, so a value of 3 in entry 1 lights both lower boxes.
        DrawSwitchBox(painter, box(line1, 0), (s.layerFlags[0] & 2) != 0, Utf8(ShowSwitchLabel));
        DrawSwitchBox(painter, box(line2, 0), (s.layerFlags[1] & 2) != 0, Utf8(ShowSwitchLabel));
        DrawSwitchBox(painter, box(line2, 1), (s.layerFlags[1] & 1) != 0, Utf8(EditSwitchLabel));
        break;
    case EditLayerFieldItem:
        DrawText(painter, line1, QStringLiteral(" %1").arg(Utf8(EditLayerLabel)), Qt::black);
        DrawText(painter, line2, QStringLiteral(" %1").arg(Utf8(WriteLayerLabel)), Qt::black);
        for (int i = 0; i < EditLayerBoxCount; ++i) {
            // Box 0 reads 1, and box 9 reads 0 because (9 + 1) % 10 is 0. In the upper row several
            // boxes can be lit, one for each layer with its edit bit; in the lower row at most
            // one, the write layer.
            const QString label = QString::number((i + 1) % 10);
            DrawSwitchBox(painter, box(line1, i), (s.layerFlags[i] & 1) != 0, label);
            DrawSwitchBox(painter, box(line2, i), s.writeLayer == i, label);
        }
        break;
    default:
        break;
    }
    // Drawn last, so that the background fill and the texts cannot cover the frame.
    DrawFieldFrame(painter, r);
}

} // namespace shell
