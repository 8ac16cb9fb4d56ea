#pragma once
// The one application object of the CAM dialog tests, on the offscreen screen.

#include <QApplication>

namespace cam {

inline QApplication& Qt() {
    static int argc = 1;
    static char name[] = "cam_ui_test";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

} // namespace cam
