#pragma once
// Zooming the active view: ApplyZoom and ZoomAboutCentre, which the zoom steps, the wheel and
// the other view commands share, and the two interactive zoom commands: the zoom window (1102),
// which zooms to a rectangle given by two clicked corners, and the magnification (1109), which
// asks for a scale and then zooms about every clicked point. Both work on the global drawing
// state with the active view's context loaded; their step counter is the running command's.

#include <optional>
#include <string>
#include <string_view>

#include "engine/display/view_host.h"

namespace input {
class CommandTables;
}

namespace display {

inline constexpr int ZoomWindowCommandId = 1102;
inline constexpr int MagnificationCommandId = 1109;
// The rubber-band mode of the zoom window: a rectangle from the first corner to the cursor.
inline constexpr uint16_t RectangleFeedback = 2;

// What the zoom commands ask of the windows beyond the view host.
class ZoomHost : public ViewHost {
public:
    // Saves the global state into the active view's context.
    virtual void SaveActiveContext() = 0;
    // Shows the active view's scroll bars at the scroll offsets and updates the window.
    virtual void UpdateScrollBars() = 0;
    virtual void SendPromptMessage(int message, long argument) = 0;
    virtual void SetCommandButtonsPressed(int first, int last, int commandId) = 0;
    // Puts the cursor on the grid point nearest to it.
    virtual void SnapCursorToGrid() = 0;
    // The magnification dialog, offering current; nothing on Cancel.
    virtual std::optional<double> AskMagnification(double current) = 0;
    // Ends the command in every view and empties the prompt bar.
    virtual void RefreshAllViews() = 0;
};

// What the two commands keep between their steps.
struct ZoomCommandState {
    double firstX = 0;
    double firstY = 0;
    double magnification = 1.0; // the last accepted value is offered again
};

// SetViewScale (code) on the active view, then its repaint, scroll offsets and scroll bars.
void ApplyZoom(double code, ZoomHost& host);
// Zooms to scale (at least 1) about the centre of the world window, keeping the work point.
void ZoomAboutCentre(double scale, ZoomHost& host);

// The scale that shows the rectangle (x1, y1)-(x2, y2) on a paper of the given size: the
// rectangle's taller or wider side against the paper's, for the A-series proportions of the
// view; 10000 for a rectangle without size; within 1 to 10000.
double ZoomWindowScale(double x1, double y1, double x2, double y2, double paperWidth,
                       double paperHeight);

// One step of each command; the result is the new step counter.
int ZoomWindowCommand(ZoomCommandState& zoom, ZoomHost& host);
int MagnificationCommand(ZoomCommandState& zoom, ZoomHost& host);

// Binds 1102 and 1109 to the two commands.
void BindZoomCommands(input::CommandTables& tables, ZoomCommandState& zoom, ZoomHost& host);

// The field of the magnification dialog: the text offered and the number typed.
class MagnificationInput {
public:
    explicit MagnificationInput(double current);

    // The value offered, in its shortest form.
    const std::string& Text() const { return m_text; }
    // False, and no value, when the text is not a number.
    bool SetText(std::string_view text);
    std::optional<double> Value() const { return m_value; }
    // The magnifications the command accepts.
    static bool InRange(double value);

private:
    std::string m_text;
    std::optional<double> m_value;
};

} // namespace display
