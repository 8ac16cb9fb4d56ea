#pragma once
// The keyboard operations of a view: transparent commands that work on the cursor while any
// interactive command runs. They switch the auxiliary elements on and off and add auxiliary
// points and lines at the cursor, switch the cross-hair style, the relative origin and the base
// point, choose the current pen, line type and cursor step, snap the cursor to the grid and take
// typed coordinates as a click. They work on the global drawing state with the active view's
// context loaded.
//
// The same place keeps the marked points: up to 200 small crosses that commands put on the
// drawing, drawn in exclusive-or in every view of the document and optionally joined.

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "engine/display/view_host.h"

namespace input {
class CommandTables;
}

namespace model {
struct DrawingPoint;
struct DrawingState;
struct ElementRecord;
} // namespace model

namespace display {

class CursorMarkHost;

inline constexpr int CursorStepTableSize = 8;
inline constexpr uint8_t AuxiliaryPen = 13;

// The program-wide values the commands read; the attribute and shell settings fill them at
// start-up.
struct CursorCommandSettings {
    // [StepTable] "Step1" to "Step8".
    std::array<double, CursorStepTableSize> cursorSteps = {0.1, 0.05, 0.01, 1.0,
                                                           0.1, 0.05, 0.01, 1.0};
    uint16_t cursorStepIndex = 0;
    int16_t gridSnap = 0;        // on: a new cursor step snaps the cursor to the grid at once
    uint8_t auxiliaryLayer = 0;  // 0 the current layer, n layer n - 1
    bool presetPosition = false; // [Condition] "PresetPos"
    int16_t markDrawMode = 0;    // the pen mode the marked points are drawn with
};

CursorCommandSettings& ProgramCursorCommands();

// What the commands ask of the windows beyond the view host.
class CursorCommandHost : public ViewHost {
public:
    virtual CursorMarkHost& Marks() = 0;
    // The coordinate dialog with the two values offered; false on Cancel.
    virtual bool AskCoordinates(std::span<double, 2> values) = 0;
    virtual void CloseToolTip() = 0;
    // Runs the draw with the active view's image as the current drawing device.
    virtual void DrawOnActiveView(const std::function<void()>& draw) = 0;
    // One click step of the running command at the cursor of the active view, exactly as a
    // click there would; the active context is saved before.
    virtual void RunClickStepAtCursor() = 0;
    // Update hint 2039 or 2040 to the views of the active view's document (2040 to the active
    // view as well), around saving and loading the active context.
    virtual void SendMarkHint(int hint) = 0;
};

// 0 nothing; 1 the next entry (after the last the first); 2 the previous (before the first the
// last); 3 the same; except for 0 the cursor step becomes the entry.
void StepCursorStep(model::DrawingState& state, CursorCommandSettings& settings, int16_t op);

// The grid point at or below and left of the cursor, or on the rotated grid's direction line
// while the feedback mode follows it; the cursor where it is for a step that is not a positive
// finite number.
model::DrawingPoint GridSnapPoint(const model::DrawingState& state);
void SnapCursorToGrid(CursorCommandHost& host);

// The commands by their operations.
void ToggleAuxiliaryDisplay(CursorCommandHost& host);
void AddAuxiliaryPointElement(CursorCommandHost& host);
void AddAuxiliaryVerticalLine(CursorCommandHost& host);
void AddAuxiliaryHorizontalLine(CursorCommandHost& host);
// 0: bit 0 flipped; negative: the style gains 2 below 2, else loses 2.
void ToggleCrosshairStyle(CursorCommandHost& host, int argument);
// Pens 1 to 12 and line types 0 to 7; another value changes nothing.
void SetCurrentPen(CursorCommandHost& host, int pen);
void SetCurrentLineType(CursorCommandHost& host, int lineType);
void CycleCurrentPen(CursorCommandHost& host);
void CycleCurrentLineType(CursorCommandHost& host);
void NextCursorStep(CursorCommandHost& host);
void PreviousCursorStep(CursorCommandHost& host);
// Negative: the grid-snap switch flips; else the cursor is snapped to the grid.
void ToggleGridSnap(CursorCommandHost& host, int argument);
// Negative: the base point switches; else the relative origin.
void ToggleRelativeOrigin(CursorCommandHost& host, int argument);
void EnterCoordinates(CursorCommandHost& host);

// The auxiliary record of the auxiliary commands and centre marks: the current attributes with
// type 0, line type 0, the auxiliary pen, the auxiliary layer, pitch 0 and the machining fields
// of a new line.
model::ElementRecord NewAuxiliaryRecord(const model::DrawingState& state);

// Binds 8107 to 8111, 8121, 8122 and 8127 to 8145 to their commands.
void BindCursorCommands(input::CommandTables& tables, CursorCommandHost& host);

// Adds (x, y) to the marked points with the connection kind for the whole table, drawing its
// cross and connection lines in the current view; 1 (nothing drawn) when the table is full or
// holds the point already, else 0.
int16_t AddAuxiliaryMark(model::DrawingState& state, double x, double y, int16_t kind);
void DrawLastAuxiliaryMark(const model::DrawingState& state);
void DrawAuxiliaryMarks(const model::DrawingState& state);

// The mark in the active view, then in the document's other views (hint 2039).
int16_t AddAuxiliaryMarkAndUpdateViews(CursorCommandHost& host, double x, double y, int16_t kind);
// Every view of the document draws all marked points (hint 2040); a mode of 0 or more becomes the
// draw mode, which goes back to 0 afterwards when bit 15 is set.
void RedrawViewsWithMode(CursorCommandHost& host, int16_t mode);
// The two as the drawing commands call them: the active context is saved afterwards.
int16_t AddAuxiliaryPoint(CursorCommandHost& host, double x, double y, int16_t kind);
void RedrawAuxiliaryPoints(CursorCommandHost& host, int16_t mode);

} // namespace display
