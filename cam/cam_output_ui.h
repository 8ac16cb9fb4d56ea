#pragma once
// What the CAM output road asks of the user interface: the busy dialog with its progress bar and
// cancel button, and message boxes. The ui/ side implements them; tests record the calls.

#include <cstdint>
#include <string>

namespace cam {

// String resources of the output road.
constexpr int CamOutputCaptionId = 26525;  // "ＣＡＭ出力", the busy dialog's caption
constexpr int NoPreviewDataId = 26514;     // "表示するデータが見つかりません。"
constexpr int CommErrorCaptionId = 25650;  // "KESTREL CAM：通信エラー"
constexpr int CheckConnectedCamId = 25666; // "接続CAMを確認してください。"
constexpr int SendQueueFullId = 25664;     // "送信キューがいっぱいです。"
constexpr int WriteFailedErrorCode = -12;  // the error box of a failed write

enum class CamMessageIcon { Information, Warning, Error };

struct CamMessage {
    int stringId = 0;  // 0 for a text put together at run time
    int captionId = 0; // 0: the program title
    std::string text;  // UTF-8
    CamMessageIcon icon = CamMessageIcon::Information;
};

class CamMessageSink {
public:
    virtual ~CamMessageSink() = default;
    // The error box of a module error code (negative), as the shell shows it.
    virtual void ShowErrorCode(int code) = 0;
    virtual void ShowMessage(const CamMessage& message) = 0;
};

// The modeless busy dialog of a run.
class CamProgress {
public:
    virtual ~CamProgress() = default;
    virtual void Begin(int captionId) = 0;
    virtual void Update(int64_t total, int64_t done) = 0;
    // Dispatches pending messages, keeping the document's context around each.
    virtual void YieldToMessages() = 0;
    // False once the user pressed Cancel.
    virtual bool BusyNotCancelled() = 0;
    // Closes the dialog after a short pause that lets the full bar show.
    virtual void End() = 0;
};

// Shows nothing and never cancels.
class SilentCamProgress final : public CamProgress {
public:
    void Begin(int) override {}
    void Update(int64_t, int64_t) override {}
    void YieldToMessages() override {}
    bool BusyNotCancelled() override { return true; }
    void End() override {}
};

} // namespace cam
