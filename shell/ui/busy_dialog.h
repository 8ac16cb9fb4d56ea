#pragma once
// The busy dialogs on screen: a small modeless window with a message, an optional progress bar
// and a Cancel button, shown while the main window is disabled, and the pumps that let pending
// events through while the operation runs on the GUI thread.

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>

#include "engine/input/busy_dialogs.h"

class QLabel;

namespace shell {

// The bar: a black frame, the done part blue, the rest white, the percentage centred and read
// blue on white and white on blue. A long read reports thousands of times; the bar repaints at
// most once every MinRepaintGap (the last value follows by a timer), and at once on reaching 100.
class ProgressBarWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds MinRepaintGap{50};

    explicit ProgressBarWidget(QWidget* parent = nullptr);
    void SetPercent(int percent);
    int Percent() const { return m_percent; }
    // The percentage the last repaint showed, and how many repaints SetPercent caused.
    int ShownPercent() const { return m_shownPercent; }
    int RepaintCount() const { return m_repaints; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void RepaintNow();

    int m_percent = 0;
    int m_shownPercent = -1;
    int m_repaints = 0;
    std::chrono::steady_clock::time_point m_lastRepaint{};
    QTimer m_pending;
};

class BusyDialogWindow : public QDialog {
    Q_OBJECT
public:
    explicit BusyDialogWindow(input::BusyDialogKind kind);
    void SetMessage(const QString& text);
    ProgressBarWidget* ProgressBar() const { return m_bar; }
    QWidget* CancelButton() const { return m_cancel; }
    // Takes the dialog off the screen when its operation ends; that is no cancel.
    void Dismiss();

signals:
    void Cancelled();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_dismissed = false;
    QLabel* m_message;
    ProgressBarWidget* m_bar = nullptr;
    QWidget* m_cancel;
};

// The program's busy dialogs over its main window.
class QtBusyDialogs final : public input::BusyDialogs {
public:
    explicit QtBusyDialogs(QWidget* mainWindow);
    ~QtBusyDialogs() override;
    QtBusyDialogs(const QtBusyDialogs&) = delete;
    QtBusyDialogs& operator=(const QtBusyDialogs&) = delete;

    void ShowBusyDialog() override;
    void ShowFileReadBusyDialog() override;
    void ShowPlotterOutputDialog(std::string_view outputFileName) override;
    void SetBusyDialogText(std::string_view text) override;
    int EndBusyDialog() override;
    int BusyNotCancelled() const override;
    int YieldToMessages() override;
    int YieldToMessagesKeepView(model::DrawingView* view) override;
    int YieldToMessagesKeepDocument(model::DrawingDocument* document) override;
    void DrawProgressBar(int64_t total, int64_t done) override;

    // The open dialog, null when none is open.
    BusyDialogWindow* Window() const { return m_window; }
    const input::BusyDialogState& State() const { return m_state; }

private:
    void Open(input::BusyDialogKind kind);
    void Close();
    int Pump();

    QPointer<QWidget> m_mainWindow;
    QPointer<BusyDialogWindow> m_window;
    input::BusyDialogState m_state;
};

} // namespace shell
