#pragma once
// The pen combo box of the print, preset and save-as-PDF dialogs: one colour swatch per pen,
// pens 1 to 12 in the screen's pen colours, and a black "none" item that a disabled box shows.

#include <QComboBox>

#include "print/pen_controls.h"

namespace print {

class CPenComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CPenComboBox(QWidget* parent = nullptr);

    // Makes the items: with withNone non-zero thirteen swatches without texts, else the twelve
    // pens named "ペン1" to "ペン12".
    void FillPens(int withNone);
    int GetPen() const { return m_state.GetPen(); }
    // Remembers pens 1 to 13 and shows the pen while the box shows swatches and is enabled; may
    // be called before FillPens.
    void SelectPen(int pen);

protected:
    void changeEvent(QEvent* event) override;

private:
    void Show(std::optional<int> item);

    PenComboState m_state;
};

// PenControlColor as the widgets paint it.
QColor PenControlColour(int pen);

} // namespace print
