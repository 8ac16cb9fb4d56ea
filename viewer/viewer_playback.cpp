#include "viewer/viewer_playback.h"

#include "engine/display/update_hints.h"

#include <algorithm>

#include "engine/input/command_dispatcher.h"
#include "engine/input/prompt_bar_state.h"
#include "engine/model/drawing_state.h"
#include "viewer/path_elements.h"
#include "viewer/viewer_draw_state.h"

namespace viewer {

namespace {

constexpr int DialogPrompt = 22100; // "ダイアログ内の項目を入力してください。"
constexpr int ProcessingPrompt = 22038; // "データ処理中"
// The tick counter of the full repaints: it starts at 9 and a step that takes it above 10 is a
// full repaint and sets it back to 0, so the second step is one and every eleventh after it.
constexpr int32_t FirstFullRepaintStep = 2;
constexpr int32_t FullRepaintPeriod = 11;

} // namespace

bool ViewerPlaybackPolicy::Shows(const model::StoredElementRecord& record) const {
    const model::ElementType type = record.Type();
    const bool hiddenRapidMove = m_rapidMovesHidden && type == model::ElementType::Line &&
                                 record.LineType() == RapidMoveLineType;
    return type != model::ElementType::Auxiliary && record.Pen() != 0 &&
           record.State() < model::StateDeleted && m_display.IsPenShown(record.Pen()) &&
           !hiddenRapidMove;
}

// The axis records the reader writes first and any step marker among them.
int32_t ViewerPlaybackPolicy::FirstCount(const model::ElementList& whole) const {
    const model::CElementIterator records(whole);
    int32_t count = 0;
    while (count < whole.recordCount &&
           records.GetRecord(count).Type() == model::ElementType::Auxiliary) {
        ++count;
    }
    return count;
}

// The slider's position is the number of shown records, as in the steps; the axis records stay.
int32_t ViewerPlaybackPolicy::CountAtPosition(const model::ElementList& whole,
                                              int32_t position) const {
    return std::max(CountThroughShown(whole, position), FirstCount(whole));
}

bool ViewerPlaybackPolicy::FullRepaintDue(int32_t step) const {
    return step >= FirstFullRepaintStep && (step - FirstFullRepaintStep) % FullRepaintPeriod == 0;
}

int32_t CountPlaybackElements(const model::ElementList& list,
                              const model::LayerDisplayTable& display, bool rapidMovesHidden) {
    return ViewerPlaybackPolicy(display, rapidMovesHidden).CountShown(list);
}

int InitialSpeedRadio(int32_t recordCount, int speedLimit) {
    return recordCount <= speedLimit ? MediumSpeedRadio : FastSpeedRadio;
}

int SpeedInterval(int radio) {
    switch (radio) {
    case FastSpeedRadio:
        return FastInterval;
    case SlowSpeedRadio:
        return SlowInterval;
    default:
        return MediumInterval;
    }
}

int ViewerPlaybackCommand(ViewerPlaybackHost& host) {
    cam::ReplayScreen* screen = host.Screen();
    if (screen == nullptr) {
        return 0;
    }
    host.SetCommandButtonsPressed(input::FirstCommandButton, input::LastCommandButton,
                                  PlaybackCommandId);
    host.SendPromptMessage(input::SetPromptCommand, PlaybackCommandId);
    host.SendPromptMessage(input::SetPromptText, ProcessingPrompt);
    const model::ElementList& list = screen->LoadReplayContext();
    host.ShowWaitCursor();
    const int radio = InitialSpeedRadio(list.recordCount, host.SpeedLimit());
    const ViewerPlaybackPolicy policy(model::GlobalDrawingState().document.layerDisplay,
                                      ViewerState().rapidMovesHidden != 0);
    {
        ViewerPlaybackDialogModel model(*screen, policy, radio);
        host.RunPlaybackDialog(model);
        model.OnClose();
    }
    host.RestoreCursor();
    host.SendPromptMessage(input::SetPromptText, DialogPrompt);
    // The playback drew over the marked points: the views draw the marks once more, which takes
    // them off the screen, and the drawing holds none afterwards.
    model::MarkedPointTable& marks = model::GlobalDrawingState().document.markedPoints;
    if (marks.count > 0) {
        host.UpdateViews(display::RedrawAuxiliaryMarksHint);
        marks.count = 0;
        screen->SaveReplayContext();
    }
    host.SetCommandButtonsPressed(input::FirstCommandButton, input::LastCommandButton, 0);
    host.RefreshAllViews();
    return 0;
}

} // namespace viewer
