#pragma once
// Command 1032, the data preview: the current drawing is replayed element by element in its
// view, in the order of the element list, so that the user can watch the order in which the
// elements were drawn and will be cut. Dialog 452 "ﾃﾞｰﾀﾌﾟﾚﾋﾞｭｰ" shows one more element at each
// tick of its timer, its slider ("0%" to "100%") jumps, and "中止" stops. The drawing is not
// changed: the replay narrows the element list's head and puts it back afterwards.

#include <cstdint>

#include "cam/element_replay.h"
#include "engine/model/layer_display_table.h"

namespace input {
class CommandTables;
}

namespace cam {

inline constexpr int DataPreviewCommandId = 1032;
inline constexpr int DataPreviewDialogCaption = 452; // "ﾃﾞｰﾀﾌﾟﾚﾋﾞｭｰ"
inline constexpr int DataPreviewSlider = 1166;
inline constexpr int DataPreviewTimerId = 452;
inline constexpr int NormalSpeedText = 20154; // "１００要素１５秒"
inline constexpr int SlowSpeedText = 20155;   // "１００要素３０秒"
inline constexpr int PreviewEndedText = 26517;
inline constexpr int DataPreviewCaptionText = 26518;
inline constexpr int NormalSpeedInterval = 140; // ms
inline constexpr int SlowSpeedInterval = 280;

// The main program's records: an element other than an auxiliary one, on a layer whose flag
// bit 0 is set, with a shown pen other than 0, live or touched in the current step. Counting
// starts at 0; a jump shows exactly the number of elements the slider says. The display flags
// are taken when the replay starts: the dialog is modal, so nothing changes them meanwhile.
class DataPreviewPolicy final : public ReplayPolicy {
public:
    explicit DataPreviewPolicy(const model::LayerDisplayTable& display) : m_display(display) {}
    bool Shows(const model::StoredElementRecord& record) const override;
    int32_t FirstCount(const model::ElementList&) const override { return 0; }
    int32_t CountAtPosition(const model::ElementList& whole, int32_t position) const override;
    bool FullRepaintDue(int32_t) const override { return false; }

private:
    model::LayerDisplayTable m_display;
};

// CountShownElements: the shown elements among the list's records.
int32_t CountShownElements(const model::ElementList& list, const model::LayerDisplayTable& display);

// The logic of dialog 452, with the tick interval of the speed chosen.
class DataPreviewDialogModel : public ReplayDialogModel {
public:
    DataPreviewDialogModel(ReplayScreen& screen, const model::LayerDisplayTable& display,
                           int interval)
        : ReplayDialogModel(std::make_unique<DataPreviewPolicy>(display), screen),
          m_interval(interval) {}

    int Interval() const { return m_interval; }

private:
    int m_interval;
};

// What the command asks of the windows.
class DataPreviewHost {
public:
    virtual ~DataPreviewHost() = default;
    virtual void SetCommandButtonsPressed(int first, int last, int commandId) = 0;
    virtual void SendPromptMessage(int message, long argument) = 0;
    // The two-way choice dialog under the caption: 1 or 2, 0 on Cancel.
    virtual int AskTwoWayChoice(int captionId, int firstId, int secondId) = 0;
    virtual void ShowWaitCursor() = 0;
    virtual void RestoreCursor() = 0;
    // The active view, whose context the replay works in.
    virtual ReplayScreen& Screen() = 0;
    // Dialog 452 modally over the model; returns when it closed, however it closed.
    virtual void RunPreviewDialog(DataPreviewDialogModel& model) = 0;
    virtual void ShowMessage(int textId, int captionId) = 0;
    // The marked points drawn again in every view of the document.
    virtual void RedrawAuxiliaryPoints() = 0;
    // Every element drawn again in every view.
    virtual void RedrawAllElements() = 0;
    virtual void RefreshAllViews() = 0;
};

// OnDataPreview; 0.
int OnDataPreview(DataPreviewHost& host);

void BindDataPreviewCommand(input::CommandTables& tables, DataPreviewHost& host);

} // namespace cam
