/*
 * Turns zoom requests into a new mapping of the active view, and runs the two step-driven commands
 * that gather such requests. The mapping is changed on a copy: ViewTransformOf takes it from the
 * global drawing state, SetViewScale and UpdateScrollOffsets work on it, and StoreViewTransform
 * puts it back before the host is told. The commands are called once per step, keep their place in
 * the global running command and their corner or scale in ZoomCommandState, and pass the centre to
 * the zoom through the work point.
 */
#include "engine/display/zoom_commands.h"

#include <algorithm>
#include <cmath>

#include "engine/display/drawing_state_view.h"
#include "engine/display/view_layout.h"
#include "engine/input/command_dispatcher.h"
#include "engine/model/drawing_state.h"
#include "platform/number_text.h"

namespace display {

namespace {

// Prompt bar messages and texts.
constexpr int PromptName = 1028;
constexpr int PromptPane2 = 1024;
constexpr int PromptText = 1025;
constexpr int CornerPrompt = 22006;         // "範囲枠角点を指定してください。"
constexpr int OppositeCornerPrompt = 22007; // "範囲枠対角点を指定してください。"
constexpr int DialogPrompt = 22100; // "ダイアログ内の項目を入力してください。"
constexpr int CentrePrompt = 22070; // "拡大表示の中心をクリックしてください。"
constexpr int BlankPrompt = 20005;
// The coordinate and scale fields of the tool bars, repainted by a release of their buttons.
constexpr int CoordinateField = 100;
constexpr int ScaleField = 104;

// The proportions of the view's A-series sheet: height over width, and its inverse pair.
constexpr double TallRatio = 1.4675;
constexpr double PaperRatio = 1.414141414;
constexpr double WideFactor = 0.6814310051107325;

model::RunningCommand& Running() {
    return model::GlobalDrawingState().view.runningCommand;
}

void ShowPrompt(ZoomHost& host, int name, int text) {
    host.SendPromptMessage(PromptName, name);
    host.SendPromptMessage(PromptPane2, 0);
    host.SendPromptMessage(PromptText, text);
}

void RepaintReadoutFields(ZoomHost& host) {
    host.SetCommandButtonsPressed(CoordinateField, CoordinateField, 0);
    host.SetCommandButtonsPressed(ScaleField, ScaleField, 0);
}

// The cursor marks are hidden while a step runs; they come back with the new mode.
void SetFeedback(uint16_t mode) {
    model::GlobalDrawingState().view.cursor.feedbackMode = mode;
}

// Zooms the active view to scale about the work point and puts the cursor on the grid.
void ZoomAboutWorkPoint(double scale, ZoomHost& host) {
    ApplyZoom(scale, host);
    host.SnapCursorToGrid();
}

// The step counter after a step: forward while the input goes on, back on a step back.
void AdvanceStep(int16_t highest, int16_t wrapTo) {
    model::RunningCommand& running = Running();
    // With (2, 1) the zoom window runs 0, 1, 2, 1, 2; with (2, 2) the magnification stays at 2 for
    // click after click. A step back never goes below 1, and a subState below -1 leaves the step
    // alone.
    if (running.subState >= 0) {
        running.step = static_cast<int16_t>(running.step + 1);
        if (running.step > highest) {
            running.step = wrapTo;
        }
    } else if (running.subState == -1) {
        running.step = static_cast<int16_t>(std::max(1, running.step - 1));
    }
}

void ZoomToRectangle(const ZoomCommandState& zoom, ZoomHost& host) {
    model::DrawingState& state = model::GlobalDrawingState();
    // The work point is the second corner here and is overwritten below with the middle of the
    // rectangle, so it is copied out first. Corners (100, 80) and (40, 20) give sides of 60 and
    // the centre (70, 50).
    const double x2 = state.view.workPoint.x;
    const double y2 = state.view.workPoint.y;
    const double scale =
        ZoomWindowScale(zoom.firstX, zoom.firstY, x2, y2, state.document.paperLimits.width,
                        state.document.paperLimits.height);
    const double dx = std::max(std::abs(x2 - zoom.firstX), 0.0001);
    const double dy = std::max(std::abs(y2 - zoom.firstY), 0.0001);
    state.view.workPoint = {std::min(zoom.firstX, x2) + dx / 2, std::min(zoom.firstY, y2) + dy / 2};
    ZoomAboutWorkPoint(scale, host);
    host.SendPromptMessage(PromptText, CornerPrompt);
    RepaintReadoutFields(host);
}

// Asks until a magnification in range is given (sub-state 1) or the dialog is cancelled, which
// ends the command (sub-state -1).
void AskForMagnification(ZoomCommandState& zoom, ZoomHost& host) {
    ShowPrompt(host, MagnificationCommandId, DialogPrompt);
    for (;;) {
        const std::optional<double> value = host.AskMagnification(zoom.magnification);
        if (!value) {
            Running().subState = -1;
            host.SendPromptMessage(PromptName, 0);
            host.SendPromptMessage(PromptText, 0);
            host.RefreshAllViews();
            return;
        }
        if (MagnificationInput::InRange(*value)) {
            zoom.magnification = *value;
            host.SendPromptMessage(PromptText, CentrePrompt);
            // AdvanceStep reads this afterwards: 1 moves the step from 1 to 2, where clicks zoom,
            // while the -1 of a cancel asks for a step back.
            Running().subState = 1;
            return;
        }
    }
}

} // namespace

void ApplyZoom(double code, ZoomHost& host) {
    model::DrawingState& state = model::GlobalDrawingState();
    ViewTransform view = ViewTransformOf(state);
    SetViewScale(view, code, state.view.cursor.x, state.view.cursor.y);
    UpdateScrollOffsets(view);
    // The order matters: the context is saved from the global state, so the new mapping has to be
    // stored there first, and the scroll bars are shown from the offsets stored with it.
    StoreViewTransform(view, state);
    host.InvalidateActiveView(true);
    host.SaveActiveContext();
    host.UpdateScrollBars();
}

void ZoomAboutCentre(double scale, ZoomHost& host) {
    model::DrawingState& state = model::GlobalDrawingState();
    // SetViewScale centres on the work point, so the middle of the window takes its place during
    // the call. The kept point must be back before SaveActiveContext, or the view's context would
    // hold the middle instead.
    const model::DrawingPoint kept = state.view.workPoint;
    const model::WindowLimits& window = state.view.worldWindow;
    state.view.workPoint = {window.x0 + window.width / 2, window.y0 + window.height / 2};
    ViewTransform view = ViewTransformOf(state);
    SetViewScale(view, std::max(scale, 1.0), state.view.cursor.x, state.view.cursor.y);
    UpdateScrollOffsets(view);
    StoreViewTransform(view, state);
    state.view.workPoint = kept;
    host.InvalidateActiveView(true);
    host.SaveActiveContext();
    host.UpdateScrollBars();
    RepaintReadoutFields(host);
}

double ZoomWindowScale(double x1, double y1, double x2, double y2, double paperWidth,
                       double paperHeight) {
    // The floor of 0.0001 keeps the divisions below away from zero. Two clicks on one spot add up
    // to 0.0002, which counts as a rectangle without size.
    const double dx = std::max(std::abs(x2 - x1), 0.0001);
    const double dy = std::max(std::abs(y2 - y1), 0.0001);
    if (dx + dy <= 0.001) {
        return MaxZoomScale;
    }
    // 100 by 50 is wide, as 50 * 1.4675 = 73.375 is below 100, while 50 by 50 is tall. On a 420 by
    // 297 paper, 297 * 1.414141414 falls just short of 420, so the paper width is used: 420 / 100
    // = 4.2 for the first and 420 / 50 * 0.68143, about 5.72, for the second.
    const bool tall = dy * TallRatio >= dx;
    double scale = 0;
    if (paperHeight * PaperRatio >= paperWidth) {
        scale = tall ? paperHeight / dy : paperHeight / dx * TallRatio;
    } else {
        scale = tall ? paperWidth / dy * WideFactor : paperWidth / dx;
    }
    // A rectangle larger than the paper gives less than 1, such as 420 / 600 = 0.7, and is raised
    // to 1.
    return std::clamp(scale, 1.0, MaxZoomScale);
}

int ZoomWindowCommand(ZoomCommandState& zoom, ZoomHost& host) {
    model::DrawingState& state = model::GlobalDrawingState();
    model::RunningCommand& running = Running();
    switch (running.step) {
    case -1:
    case 0:
        ShowPrompt(host, ZoomWindowCommandId, CornerPrompt);
        break;
    case 1:
        if (running.subState >= 0) {
            zoom.firstX = state.view.workPoint.x;
            zoom.firstY = state.view.workPoint.y;
            // The fixed corner is stored before the rectangle mode is switched on, so that the
            // rubber band starts from this click.
            state.document.rubberBandPoints[0] = {zoom.firstX, zoom.firstY};
            SetFeedback(RectangleFeedback);
            host.SendPromptMessage(PromptText, OppositeCornerPrompt);
        }
        break;
    case 2:
        SetFeedback(0);
        // A step back gives up the first corner: AdvanceStep returns to 1, where the next click
        // sets it anew.
        if (running.subState == -1) {
            host.SendPromptMessage(PromptText, CornerPrompt);
        } else {
            ZoomToRectangle(zoom, host);
        }
        break;
    case input::EndCallStep:
        SetFeedback(0);
        return running.step;
    default:
        return running.step;
    }
    AdvanceStep(2, 1);
    return running.step;
}

int MagnificationCommand(ZoomCommandState& zoom, ZoomHost& host) {
    host.SetCommandButtonsPressed(input::FirstCommandButton, input::LastCommandButton,
                                  MagnificationCommandId);
    model::RunningCommand& running = Running();
    switch (running.step) {
    case 0:
        // Set before the save, so that the view's context holds step 1 and not 0 while the dialog
        // is open.
        running.step = 1;
        host.SaveActiveContext();
        AskForMagnification(zoom, host);
        break;
    case 1:
        AskForMagnification(zoom, host);
        break;
    case 2:
        if (running.subState < 0) {
            running.step = 1;
            host.SaveActiveContext();
            AskForMagnification(zoom, host);
        } else {
            ZoomAboutWorkPoint(zoom.magnification, host);
            RepaintReadoutFields(host);
        }
        break;
    case -1:
        ShowPrompt(host, MagnificationCommandId, BlankPrompt);
        break;
    default:
        return running.step + 1;
    }
    AdvanceStep(2, 2);
    return running.step;
}

// The handlers hold references, so zoom and host must live as long as the bindings can be called.
void BindZoomCommands(input::CommandTables& tables, ZoomCommandState& zoom, ZoomHost& host) {
    tables.Bind(ZoomWindowCommandId, [&zoom, &host] { return ZoomWindowCommand(zoom, host); });
    tables.Bind(MagnificationCommandId,
                [&zoom, &host] { return MagnificationCommand(zoom, host); });
}

MagnificationInput::MagnificationInput(double current)
    : m_text(platform::FormatRealShortest(current)), m_value(current) {}

// A text that is no number is still kept for Text, while Value becomes empty. The range is not
// checked here; InRange has to be asked separately.
bool MagnificationInput::SetText(std::string_view text) {
    m_text = std::string(text);
    m_value = platform::ParseReal(text);
    return m_value.has_value();
}

bool MagnificationInput::InRange(double value) {
    return value >= 1 && value <= MaxZoomScale;
}

} // namespace display
