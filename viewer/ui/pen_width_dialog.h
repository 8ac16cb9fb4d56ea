#pragma once
// The viewer's pen line-width dialog (command 6023): twelve rows "No.1" to "No.12", each with the
// colour of the pen its width slot serves, the width field and its spin arrows (0.0 to 1000.0 by
// 0.1), and the check box of the real-size width display. OK takes the twelve widths only when
// every field holds a number; Cancel changes nothing.

#include <QDialog>
#include <QPushButton>
#include <array>
#include <functional>

#include "platform/draw_device.h"

class QCheckBox;
class QPainter;

namespace input {
class MessageBoxes;
class NumberSpinField;
} // namespace input

namespace viewer {

inline constexpr int PenWidthRows = 12;
inline constexpr int RealSizeCheckId = 401;

struct PenWidthRow {
    int colorButtonId;
    int editId;
    int spinId;
    int pen; // whose colour the row's button shows
};

// Rows "No.1" to "No.12" in slot order; row 1 shows pen 4 and row 4 pen 1.
const std::array<PenWidthRow, PenWidthRows>& PenWidthRowTable();

struct PenWidthValues {
    std::array<double, PenWidthRows> widths{};
    bool realSize = true; // [Condition] "DispMode"
};

// Fills the whole rectangle with the pen's colour, outlined with the painter's pen.
void PaintPenColorSwatch(QPainter& painter, const QRect& rect, platform::Color color);

// An owner-drawn button that shows a pen's colour from the colour table as it is when painted.
class PenColorButton : public QPushButton {
    Q_OBJECT
public:
    using ColorOf = std::function<platform::Color(int pen)>;
    PenColorButton(int pen, ColorOf colorOf, QWidget* parent = nullptr);
    int Pen() const { return m_pen; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_pen;
    ColorOf m_colorOf;
};

class PenWidthDialog : public QDialog {
    Q_OBJECT
public:
    // boxes shows the refusal of a field that holds no number; it must outlive the dialog.
    PenWidthDialog(const PenWidthValues& values, PenColorButton::ColorOf colorOf,
                   input::MessageBoxes& boxes, QWidget* parent = nullptr);

    // The values as OK took them.
    const PenWidthValues& Values() const { return m_values; }
    input::NumberSpinField* WidthField(int row) const { return m_fields[row - 1]; }
    PenColorButton* ColorButton(int row) const { return m_buttons[row - 1]; }
    QCheckBox* RealSizeCheck() const { return m_realSize; }

    void accept() override;

private:
    QWidget* BuildRow(int row);

    PenWidthValues m_values;
    input::MessageBoxes& m_boxes;
    std::array<input::NumberSpinField*, PenWidthRows> m_fields{};
    std::array<PenColorButton*, PenWidthRows> m_buttons{};
    QCheckBox* m_realSize = nullptr;
};

// Runs the dialog over the display layer's width factors and its line-width display switch and
// copies the values back when it ends with OK. Gives the dialog's result.
int RunPenWidthDialog(QWidget* parent, input::MessageBoxes& boxes);

} // namespace viewer
