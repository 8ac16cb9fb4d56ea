#pragma once
// The modeless busy dialogs of long operations (reading, importing, copying through the stock
// file, CAM output) with their cancel flag, the message pumps that keep the screen and the Cancel
// button alive, and the progress bar. One busy dialog exists at a time. Engines use the
// BusyDialogs interface; the user interface implements it with windows.

#include <cstdint>
#include <string>
#include <string_view>

namespace model {
class DrawingDocument;
class DrawingView;
} // namespace model

namespace input {

enum class BusyDialogKind {
    Processing,    // "データ処理中"
    FileRead,      // "ファイルの読み込み中", with a progress bar
    PlotterOutput, // the output file's name, with a progress bar
};

struct BusyDialogTemplate {
    std::string_view caption;
    std::string_view message; // the plotter output dialog shows the file name instead
    bool progressBar = false;
};

BusyDialogTemplate BusyDialogTemplateOf(BusyDialogKind kind);
inline constexpr std::string_view BusyCancelButtonText = "取消";

// The program-wide cancel flag and whether a busy dialog is open.
class BusyDialogState {
public:
    // A new dialog clears the cancel flag.
    void Open(BusyDialogKind kind);
    // The Cancel button: the flag is set and the dialog is gone.
    void Cancel();
    // 1 when the dialog was cancelled (it is gone already), else closes it and gives 0.
    int End();

    bool IsOpen() const { return m_open; }
    bool Cancelled() const { return m_cancelled; }
    BusyDialogKind Kind() const { return m_kind; }

private:
    bool m_open = false;
    bool m_cancelled = false;
    BusyDialogKind m_kind = BusyDialogKind::Processing;
};

class BusyDialogs {
public:
    virtual ~BusyDialogs() = default;
    // Each opens its dialog with a cleared cancel flag and disables the main window.
    virtual void ShowBusyDialog() = 0;
    virtual void ShowFileReadBusyDialog() = 0;
    virtual void ShowPlotterOutputDialog(std::string_view outputFileName) = 0;
    // The open dialog's caption.
    virtual void SetBusyDialogText(std::string_view text) = 0;
    // 1 after a cancel; otherwise enables the main window, closes the dialog and gives 0.
    virtual int EndBusyDialog() = 0;
    // 1 while the cancel flag is clear.
    virtual int BusyNotCancelled() const = 0;
    // Let pending messages through; 1 while the cancel flag is clear. The view and document forms
    // save the operation's context before and load it again after, so that a handler of another
    // drawing cannot leave its drawing in place of the operation's.
    virtual int YieldToMessages() = 0;
    virtual int YieldToMessagesKeepView(model::DrawingView* view) = 0;
    virtual int YieldToMessagesKeepDocument(model::DrawingDocument* document) = 0;
    // Paints the open dialog's bar at done of total.
    virtual void DrawProgressBar(int64_t total, int64_t done) = 0;
};

// For work without a user interface: shows nothing and is never cancelled.
class SilentBusyDialogs final : public BusyDialogs {
public:
    void ShowBusyDialog() override {}
    void ShowFileReadBusyDialog() override {}
    void ShowPlotterOutputDialog(std::string_view) override {}
    void SetBusyDialogText(std::string_view) override {}
    int EndBusyDialog() override { return 0; }
    int BusyNotCancelled() const override { return 1; }
    int YieldToMessages() override { return 1; }
    int YieldToMessagesKeepView(model::DrawingView*) override { return 1; }
    int YieldToMessagesKeepDocument(model::DrawingDocument*) override { return 1; }
    void DrawProgressBar(int64_t, int64_t) override {}
};

} // namespace input
