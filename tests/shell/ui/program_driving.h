#pragma once
// A user's hands on the running program for the tests that drive it: menu items, the window
// made active, clicks at drawing points, and answers to the modal dialogs a command shows.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

#include "engine/display/ui/drawing_view_widget.h"
#include "shell/ui/corvex_application.h"
#include "shell/ui/main_window.h"
#include "tests/shell/ui/view_pixels.h"

namespace shell::testing {

inline void ChooseFromMenu(const MainWindow& window, int commandId) {
    QAction* item = window.FindCommand(commandId);
    ASSERT_NE(item, nullptr) << commandId;
    ASSERT_TRUE(item->isEnabled()) << commandId;
    item->trigger();
    QCoreApplication::processEvents();
}

// The user's click into a view's window makes it the active one.
inline void ActivateByFocus(CorvexApplication& application, display::DrawingViewWidget* view) {
    application.Window()->activateWindow();
    view->Canvas()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return application.ActiveView() == view; }));
}

// The first move after a click step only arms the view's move skip.
inline void Click(display::DrawingViewWidget& view, QPoint at) {
    QTest::mouseMove(view.Canvas(), at + QPoint(1, 0));
    QTest::mouseMove(view.Canvas(), at);
    QTest::mouseClick(view.Canvas(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
}

inline void ClickAt(display::DrawingViewWidget& view, double x, double y) {
    Click(view, PixelOf(view, x, y));
}

// Lets the events a command leaves behind after a dialog or the end of its input run out, as they
// do before a user's next action.
inline void Settle() {
    QTest::qWait(100);
}

// Answers the next modal dialog once it shows.
class DialogAnswer {
public:
    explicit DialogAnswer(std::function<void(QWidget&)> answer) : m_answer(std::move(answer)) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (dialog == nullptr) {
                return;
            }
            m_poll.stop();
            m_shown = true;
            QPointer<QWidget> shown(dialog);
            m_answer(*dialog);
            // An answer cut short by a failed check leaves the dialog open; the test goes on
            // instead of waiting on it for ever.
            if (auto* left = qobject_cast<QDialog*>(shown.data());
                left != nullptr && left->isVisible()) {
                ADD_FAILURE() << "dialog left open: " << left->windowTitle().toStdString();
                left->reject();
            }
        });
        m_poll.start(10);
    }
    bool Shown() const { return m_shown; }

private:
    std::function<void(QWidget&)> m_answer;
    QTimer m_poll;
    bool m_shown = false;
};

} // namespace shell::testing
