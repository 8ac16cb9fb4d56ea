#pragma once
// The one application object of the dialog tests.

#include <QApplication>

namespace shell::testing {

inline QApplication& Qt() {
    static int argc = 1;
    static char name[] = "shell_ui_dialog_test";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: taking it down among the exit handlers runs after Qt's own
    // globals are gone.
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

} // namespace shell::testing
