#pragma once
// The one application object of the dialog tests.

#include <QApplication>
#include <QTimer>

#include <functional>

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

// Acts on the next modal window of type T once it shows.
template <typename T> void OnNextModal(std::function<void(T*)> act) {
    auto* timer = new QTimer();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(window);
        }
    });
    timer->start();
}

} // namespace shell::testing
