#pragma once
// Command 1612 "プレビュー": the path is played back in every projection window of the document.
// The windows are cleared down to the auxiliary records that lead the list (the axes), then the
// path's elements reappear one by one, in file order, at the speed chosen in dialog 340; the
// slider shows the progress and lets the user jump. It is the viewer's form of the main
// program's data preview, over the same replay of a narrowed element list head.

#include <cstdint>

#include "cam/element_replay.h"
#include "engine/model/layer_display_table.h"

namespace viewer {

inline constexpr int PlaybackCommandId = 1612;
inline constexpr int PlaybackDialogCaption = 340; // "プレビュー"
inline constexpr int PlaybackSlider = 1130;
inline constexpr int PlaybackTimerId = 340;
inline constexpr int FastSpeedRadio = 1008;   // "高速"
inline constexpr int MediumSpeedRadio = 1009; // "中速"
inline constexpr int SlowSpeedRadio = 1010;   // "低速"
inline constexpr int FastInterval = 10;       // ms
inline constexpr int MediumInterval = 140;
inline constexpr int SlowInterval = 280;
// [Condition] "SPEEDLIMIT": drawings of at most this many records play at "中速".
inline constexpr int DefaultSpeedLimit = 100;

// The viewer's records: a path element (not an auxiliary record) with a shown pen other than 0,
// not a rapid move while rapid moves are hidden, live or touched in the current step. The
// auxiliary records that lead the list stay visible from the start; a jump shows the records up
// to the slider's position, as the steps do; the views are repainted in full at the second step
// and every eleventh after it.
class ViewerPlaybackPolicy final : public cam::ReplayPolicy {
public:
    ViewerPlaybackPolicy(const model::LayerDisplayTable& display, bool rapidMovesHidden)
        : m_display(display), m_rapidMovesHidden(rapidMovesHidden) {}
    bool Shows(const model::StoredElementRecord& record) const override;
    int32_t FirstCount(const model::ElementList& whole) const override;
    int32_t CountAtPosition(const model::ElementList& whole, int32_t position) const override;
    bool FullRepaintDue(int32_t step) const override;

private:
    model::LayerDisplayTable m_display;
    bool m_rapidMovesHidden;
};

// CountPlaybackElements: the records the playback shows among the list's records.
int32_t CountPlaybackElements(const model::ElementList& list,
                              const model::LayerDisplayTable& display, bool rapidMovesHidden);

// The radio of the speed a drawing of recordCount records starts with: "中速" up to the limit,
// "高速" above it.
int InitialSpeedRadio(int32_t recordCount, int speedLimit);
// The timer interval of a speed radio; "中速" for any other id.
int SpeedInterval(int radio);

// The logic of dialog 340, with the speed radio whose interval the timer takes when it starts
// next.
class ViewerPlaybackDialogModel : public cam::ReplayDialogModel {
public:
    ViewerPlaybackDialogModel(cam::ReplayScreen& screen, const ViewerPlaybackPolicy& policy,
                              int speedRadio)
        : ReplayDialogModel(std::make_unique<ViewerPlaybackPolicy>(policy), screen),
          m_radio(speedRadio) {}

    int SpeedRadio() const { return m_radio; }
    void SetSpeedRadio(int radio) { m_radio = radio; }
    int Interval() const { return SpeedInterval(m_radio); }

private:
    int m_radio;
};

// What the command asks of the viewer's windows.
class ViewerPlaybackHost {
public:
    virtual ~ViewerPlaybackHost() = default;
    virtual void SetCommandButtonsPressed(int first, int last, int commandId) = 0;
    virtual void SendPromptMessage(int message, long argument) = 0;
    virtual void ShowWaitCursor() = 0;
    virtual void RestoreCursor() = 0;
    // The active view and every view of its document; null when no view is active.
    virtual cam::ReplayScreen* Screen() = 0;
    // Dialog 340 modally over the model; returns when it closed, however it closed.
    virtual void RunPlaybackDialog(ViewerPlaybackDialogModel& model) = 0;
    // [Condition] "SPEEDLIMIT".
    virtual int SpeedLimit() = 0;
    // Every view of the document erased and drawn again; the prompt bar reset.
    virtual void RefreshAllViews() = 0;
    // The views of the active document updated with the hint (display/update_hints.h).
    virtual void UpdateViews(int hint) = 0;
};

// ViewerPlaybackCommand; 0.
int ViewerPlaybackCommand(ViewerPlaybackHost& host);

} // namespace viewer
