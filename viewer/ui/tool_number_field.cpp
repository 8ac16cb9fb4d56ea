/*
 * Lets a tool bar show and operate the tool-number field. The sizes are taken from the font once,
 * at construction, and then serve measuring, painting and hit testing alike, so clicks land on
 * what was drawn. The tool state is not kept here: painting and clicking fetch it through the
 * actions, and a click hands a changed copy back. Shapes are painted into a temporary raster
 * image, while the texts are collected and drawn over it with Qt.
 */
#include "viewer/ui/tool_number_field.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <string_view>
#include <vector>

#include "platform/raster_device.h"
#include "viewer/viewer_commands.h"
#include "viewer/viewer_draw_state.h"

namespace viewer {

namespace {

constexpr std::string_view LabelText = "ﾂｰﾙ No.";
constexpr std::string_view BlankText = "　";

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The texts are kept while the model paints and drawn over its picture afterwards: none of them
// lies under a later shape.
class DeferredTexts : public ToolFieldTexts {
public:
    struct Text {
        QString text;
        QRect rect;
        bool pressed = false;
    };

    void DrawLabel(int textId, int left, int top, int right, int bottom) override {
        // A QRect built from two points includes its lower right corner, while right and bottom
        // lie just outside the area. Left 0 and right 10 therefore become the columns 0 to 9, a
        // width of 10.
        m_texts.push_back({Utf8(textId == ToolFieldLabelText ? LabelText : BlankText),
                           QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))});
    }
    void DrawCell(std::string_view text, bool pressed, int left, int top, int right,
                  int bottom) override {
        m_texts.push_back(
            {Utf8(text), QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), pressed});
    }
    void DrawBoxText(std::string_view text, int left, int top, int right, int bottom) override {
        m_texts.push_back({Utf8(text), QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))});
    }

    void Draw(QPainter& painter, QPoint origin) const {
        // The texts were stored relative to the field's corner, so they are shifted to where the
        // bar places the field.
        for (const Text& text : m_texts) {
            const QRect rect = text.rect.translated(origin);
            if (text.pressed) {
                // The fill is one pixel smaller on each side, so the outermost pixels of the cell
                // keep what the model painted there.
                painter.fillRect(rect.adjusted(1, 1, -1, -1), QColor(160, 160, 160));
            }
            painter.setPen(Qt::black);
            painter.drawText(rect, Qt::AlignCenter, text.text);
        }
    }

private:
    std::vector<Text> m_texts;
};

ToolFieldMetrics MetricsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    ToolFieldMetrics field;
    field.cellWidth = std::max(8, metrics.averageCharWidth());
    // Two rows within the height a bar gives its fields.
    field.cellHeight = (shell::ToolBarCellHeight - 8) / 2;
    // The boxes "on" and "off" reach x 47: the label column is never narrower.
    field.labelWidth = std::max(OffBoxRight + 4, metrics.horizontalAdvance(Utf8(LabelText)) + 4);
    return field;
}

} // namespace

ToolNumberField::ToolNumberField(Actions actions, const QFont& font)
    : m_actions(std::move(actions)), m_font(font), m_metrics(MetricsOf(font)) {}

bool ToolNumberField::OwnsField(const shell::ToolBarItem& item) const {
    return item.kind == ToolNumberFieldKind;
}

shell::BarPoint ToolNumberField::MeasureField(const shell::ToolBarItem&) const {
    return {m_metrics.Width(), m_metrics.Height()};
}

void ToolNumberField::PaintField(QPainter& painter, const shell::ToolBarItem&, const QRect& rect) {
    // The image has the field's measured size and its own origin at 0, 0; only the final drawing
    // moves it to the bar's rectangle.
    platform::RasterDevice device(m_metrics.Width(), m_metrics.Height());
    DeferredTexts texts;
    PaintToolNumberField(device, 0, 0, m_metrics, m_actions.state(), ViewerPenColor, texts);
    const auto pixels = device.Pixels();
    const QImage image(reinterpret_cast<const uchar*>(pixels.data()), device.Width(),
                       device.Height(), device.Width() * 4, QImage::Format_RGB32);
    // The painter comes from the caller, so the clip, font and pen changed here are undone at the
    // end.
    painter.save();
    painter.setClipRect(rect);
    painter.drawImage(rect.topLeft(), image);
    painter.setFont(m_font);
    texts.Draw(painter, rect.topLeft());
    painter.restore();
}

bool ToolNumberField::ClickField(const shell::ToolBarItem&, QPoint at) {
    // The point has to be relative to the field's corner, since the hit test gets the metrics but
    // no position.
    const ToolFieldTarget target = HitToolNumberField(m_metrics, at.x(), at.y());
    if (target.hit == ToolFieldHit::None) {
        return false;
    }
    if (target.hit == ToolFieldHit::Label) {
        m_actions.send(ReadPanelCommandId);
        return true;
    }
    ToolDisplayState state = m_actions.state();
    // The click works on a copy, which is applied only when the model reports true. The press
    // counts as taken either way.
    if (ApplyToolFieldClick(target, state)) {
        m_actions.apply(state);
    }
    return true;
}

} // namespace viewer
