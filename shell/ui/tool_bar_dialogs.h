#pragma once
// The two choices the tool-bar fields open: pen and line type "ペン線種の選択" (the pen field)
// and the cursor step "ステップ値の選択" (the scale field).

#include <QDialog>
#include <array>

#include "engine/input/spin_fields.h"

namespace print {
class CPenListBox;
class CLineTypeListBox;
} // namespace print

namespace shell {

class NumberedListBox;

// Selections are list indexes: pen index = pen number - 1, line type 0 to 7; -1 none.
class PenLineTypeDialog : public QDialog {
    Q_OBJECT
public:
    explicit PenLineTypeDialog(QWidget* parent = nullptr);
    void SetSelection(int penIndex, int lineType);
    int PenIndex() const;
    int LineType() const;
    print::CPenListBox* PenList() const { return m_pens; }
    print::CLineTypeListBox* LineTypeList() const { return m_lineTypes; }

private:
    print::CPenListBox* m_pens;
    print::CLineTypeListBox* m_lineTypes;
};

class StepValueDialog : public QDialog {
    Q_OBJECT
public:
    StepValueDialog(const std::array<double, input::CursorStepCount>& steps,
                    QWidget* parent = nullptr);
    void SetSelection(int index);
    // The chosen step index: below 0 the last step, above the last the first.
    int Selection() const;
    NumberedListBox* List() const { return m_list; }

private:
    NumberedListBox* m_list;
};

} // namespace shell
