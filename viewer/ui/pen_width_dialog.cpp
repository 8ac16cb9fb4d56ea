/*
 * Edits a private copy of the display layer's twelve width factors and real-size switch.
 * RunPenWidthDialog loads the copy from the layer and hands it to the constructor, which turns it
 * into field texts. On OK, accept parses the texts back into the copy and the run function writes
 * it to the layer; on Cancel the layer is not touched. Rows are numbered from 1 while the arrays
 * start at 0, so row n uses index n - 1.
 */
#include "viewer/ui/pen_width_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "engine/display/display_layer.h"
#include "engine/input/dialog_messages.h"
#include "engine/input/dialog_placement.h"
#include "engine/input/ui/number_spin_field.h"
#include "platform/number_text.h"
#include "platform/ui/painter_device.h"
#include "shell/ui/dialog_support.h"
#include "viewer/viewer_draw_state.h"

namespace viewer {

namespace {

constexpr double MinimumWidth = 0.0;
constexpr double MaximumWidth = 1000.0;
constexpr double WidthStep = 0.1;
constexpr int WidthDecimals = 2;
constexpr int RowsPerColumn = 6;
constexpr int SwatchSize = 16;
constexpr std::string_view NotANumberText = "数値を入力してください。";

// The array index is the width slot, so reordering the rows would pair a width with another pen's
// colour. The first four rows show pens 4, 2, 3 and 1; from row 5 on the pen equals the row
// number.
const std::array<PenWidthRow, PenWidthRows> Rows = {{
    {221, 220, 1100, 4},
    {227, 240, 1101, 2},
    {228, 241, 1102, 3},
    {229, 242, 1103, 1},
    {265, 243, 1104, 5},
    {266, 244, 1105, 6},
    {222, 223, 1106, 7},
    {219, 245, 1107, 8},
    {1129, 246, 1108, 9},
    {232, 247, 1109, 10},
    {267, 248, 1110, 11},
    {268, 249, 1111, 12},
}};

} // namespace

const std::array<PenWidthRow, PenWidthRows>& PenWidthRowTable() {
    return Rows;
}

// A one-pixel outline reaches one pixel beyond the rectangle given to drawRect, so that rectangle
// is shrunk: a 16 by 16 swatch is passed as 15 by 15 and keeps its right and bottom border.
void PaintPenColorSwatch(QPainter& painter, const QRect& rect, platform::Color color) {
    painter.setBrush(platform::ToQColor(color));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

PenColorButton::PenColorButton(int pen, ColorOf colorOf, QWidget* parent)
    : QPushButton(parent), m_pen(pen), m_colorOf(std::move(colorOf)) {
    setFixedSize(SwatchSize, SwatchSize);
    setFocusPolicy(Qt::NoFocus);
}

void PenColorButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPenColorSwatch(painter, rect(), m_colorOf(m_pen));
}

PenWidthDialog::PenWidthDialog(const PenWidthValues& values, PenColorButton::ColorOf colorOf,
                               input::MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), m_values(values), m_boxes(boxes) {
    setWindowTitle(QString::fromUtf8("ペン線幅設定"));
    auto* group = new QGroupBox(QString::fromUtf8("ペンの線幅"), this);
    auto* grid = new QGridLayout(group);
    for (int row = 1; row <= PenWidthRows; ++row) {
        const PenWidthRow& table = Rows[row - 1];
        auto* label = new QLabel(QStringLiteral("No.%1").arg(row), group);
        auto* button = new PenColorButton(table.pen, colorOf, group);
        button->setObjectName(QStringLiteral("color%1").arg(table.colorButtonId));
        auto* field = new input::NumberSpinField(MinimumWidth, MaximumWidth, WidthStep, false,
                                                 &m_boxes, group);
        field->setObjectName(QStringLiteral("edit%1").arg(table.editId));
        field->SetText(QString::fromStdString(
            platform::FormatRealTrimmed(values.widths[row - 1], WidthDecimals)));
        m_buttons[row - 1] = button;
        m_fields[row - 1] = field;
        const int line = (row - 1) % RowsPerColumn;
        const int column = (row - 1) / RowsPerColumn * 3;
        grid->addWidget(label, line, column);
        grid->addWidget(button, line, column + 1);
        grid->addWidget(field, line, column + 2);
    }
    m_realSize = new QCheckBox(QString::fromUtf8("線幅の実寸表示(&J)"), this);
    m_realSize->setChecked(values.realSize);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QString::fromUtf8("了解"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QString::fromUtf8("取消"), QDialogButtonBox::RejectRole);
    // accept is virtual, so this connection reaches PenWidthDialog::accept and its number check.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_realSize);
    layout->addWidget(buttons);
    shell::PlaceDialog(this, 0);
}

// A field without a number keeps the dialog open on it, as the dialogs' data exchange does.
void PenWidthDialog::accept() {
    // The widths gather in a local copy, so a bad field in row 5 leaves m_values as it was
    // although rows 1 to 4 were already read.
    PenWidthValues values = m_values;
    for (int row = 1; row <= PenWidthRows; ++row) {
        const std::optional<double> width =
            platform::ParseReal(m_fields[row - 1]->Text().trimmed().toStdString());
        if (!width) {
            m_boxes.Show({std::string(NotANumberText), {}, input::MessageIcon::Error, false});
            m_fields[row - 1]->setFocus();
            return;
        }
        values.widths[row - 1] = *width;
    }
    values.realSize = m_realSize->isChecked();
    m_values = values;
    QDialog::accept();
}

// Each copy runs over the length of its source, so the layer must hold exactly twelve factors:
// more would overrun the dialog's array, fewer would be overrun on the way back.
int RunPenWidthDialog(QWidget* parent, input::MessageBoxes& boxes) {
    display::DisplayLayer& layer = display::Layer();
    PenWidthValues values;
    std::copy(layer.lineWidthFactors.begin(), layer.lineWidthFactors.end(), values.widths.begin());
    values.realSize = layer.lineWidthDisplay != 0;
    PenWidthDialog dialog(values, ViewerPenColor, boxes, parent);
    const int result = dialog.exec();
    if (result == QDialog::Accepted) {
        std::copy(dialog.Values().widths.begin(), dialog.Values().widths.end(),
                  layer.lineWidthFactors.begin());
        layer.lineWidthDisplay = dialog.Values().realSize ? 1 : 0;
    }
    return result;
}

} // namespace viewer
