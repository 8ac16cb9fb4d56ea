#pragma once
// The owner-drawn list boxes of the pen and line-type dialog: each item shows a sample line at
// its left (a pen's colour, a line type's dash pattern) and its name at its right.

#include <QListWidget>

namespace print {

// Items "1" to "12", drawn as a line in the pen's colour and "ペン1" to "ペン12".
class CPenListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CPenListBox(QWidget* parent = nullptr);
    void FillPens();
};

// Items "0" to "7", drawn as a sample line of the line type and its name.
class CLineTypeListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CLineTypeListBox(QWidget* parent = nullptr);
    void FillLineTypes();
};

} // namespace print
