#pragma once
// Dialog 857 "座標取り込み": the device and the drawing radios, the message of the last reading
// and the fixed text that tells the user to set the position on the machine first. "座標取り込み"
// takes the radios and captures; "終了" ends the capture.

#include <QDialog>
#include <functional>
#include <map>

#include "cam/coordinate_capture.h"

namespace cam {

class CoordCaptureDialog : public QDialog {
    Q_OBJECT
public:
    // place moves the dialog where the placement setting puts it (may be empty).
    CoordCaptureDialog(CoordCaptureValues& values, std::function<void(QWidget*)> place,
                       QWidget* parent = nullptr);

    // The control of an id of CoordCaptureControl or a button (1, 2); null for another id.
    QWidget* Control(int id) const;

    void PressCapture();

private:
    QWidget* AddRadio(QWidget* box, int id, const char* label);

    CoordCaptureValues& m_values;
    std::map<int, QWidget*> m_controls;
};

} // namespace cam
