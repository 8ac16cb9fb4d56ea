/*
 * Carries out the commands around the cursor: auxiliary lines and points, marks, the current pen
 * and line type, cursor step and grid snap, relative origins and typed coordinates.
 * BindCursorCommands ties command numbers to these functions, which work on the global drawing
 * state and reach the views through a CursorCommandHost. Choices that last between commands, such
 * as the step index and the marks' draw mode, sit in ProgramCursorCommands. Auxiliary elements are
 * records in the element list, while marks are kept apart in the document's markedPoints table.
 * Commands that draw elements or change the crosshair style hide the cursor mark in all views
 * first and show it again at the end.
 */
#include "engine/display/cursor_commands.h"

#include <algorithm>
#include <cmath>

#include "engine/display/cursor_marks.h"
#include "engine/display/cursor_position.h"
#include "engine/display/display_layer.h"
#include "engine/display/drawing_state_view.h"
#include "engine/display/feedback_drawing.h"
#include "engine/display/truncation.h"
#include "engine/display/update_hints.h"
#include "engine/display/view_transform.h"
#include "engine/input/command_tables.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/view_update_sink.h"
#include "platform/angle_units.h"

namespace display {

namespace {

using model::MarkedPointConnection;

constexpr int MarkHalfSize = 5;
// Colour 6, exclusive-or, solid, width index 6.
constexpr ScreenLine MarkStyle{0, 0, 0, 0, 6, 1, SolidDash, 6};
constexpr int QuadrilateralCorners = 4;
// Bit 15 of a redraw mode: the draw mode goes back to 0 after the redraw.
constexpr int16_t ResetDrawModeFlag = static_cast<int16_t>(0x8000);

model::DrawingState& Drawing() {
    return model::GlobalDrawingState();
}

PixelPoint MarkPixel(double x, double y) {
    return MapToPixel(CurrentView(), x, y);
}

// Marks need a device context and a view whose logical width and height are not 0; the functions
// that start mark drawing test this first.
bool CanDrawMarks() {
    const ViewTransform& view = CurrentView();
    return Layer().currentDrawDC != nullptr && view.logicalWidth != 0 && view.logicalHeight != 0;
}

// Only the centre goes through the view transform. The arms are measured in pixels, so the cross
// keeps its size at every zoom.
void DrawMarkCross(double x, double y) {
    const PixelPoint p = MarkPixel(x, y);
    DrawClippedPixelLine(MarkStyle, p.x, p.y - MarkHalfSize, p.x, p.y + MarkHalfSize);
    DrawClippedPixelLine(MarkStyle, p.x - MarkHalfSize, p.y, p.x + MarkHalfSize, p.y);
}

void DrawMarkLine(const model::MarkedPointTable& table, int from, int to) {
    const PixelPoint a =
        MarkPixel(table.x[static_cast<size_t>(from)], table.y[static_cast<size_t>(from)]);
    const PixelPoint b =
        MarkPixel(table.x[static_cast<size_t>(to)], table.y[static_cast<size_t>(to)]);
    DrawClippedPixelLine(MarkStyle, a.x, a.y, b.x, b.y);
}

// Brings the stored count into the table's range, so loops and indices built on it stay inside the
// arrays even if the count is negative or too large.
int MarkCount(const model::MarkedPointTable& table) {
    return std::clamp<int>(table.count, 0, model::MarkedPointCapacity);
}

// Whether point i (above 0) is joined to point i - 1, and whether it closes the quadrilateral.
bool JoinsPrevious(MarkedPointConnection connection, int i) {
    return i > 0 &&
           (connection == MarkedPointConnection::Polyline ||
            (connection == MarkedPointConnection::Quadrilateral && i < QuadrilateralCorners));
}

bool ClosesQuadrilateral(MarkedPointConnection connection, int i) {
    return connection == MarkedPointConnection::Quadrilateral && i == QuadrilateralCorners - 1;
}

// Each mark draws the line back to its predecessor, so going through the table in order draws the
// whole figure. In a quadrilateral, points 1 to 3 join to the one before, point 3 also closes to
// point 0, and points from 4 on get a cross only.
void DrawMarkWithLines(const model::MarkedPointTable& table, int i) {
    DrawMarkCross(table.x[static_cast<size_t>(i)], table.y[static_cast<size_t>(i)]);
    if (JoinsPrevious(table.connection, i)) {
        DrawMarkLine(table, i - 1, i);
    }
    if (ClosesQuadrilateral(table.connection, i)) {
        DrawMarkLine(table, i, 0);
    }
}

// Compares without tolerance: only a point with exactly the same coordinates counts as a
// duplicate.
bool HoldsExactly(const model::MarkedPointTable& table, double x, double y) {
    for (int i = 0; i < MarkCount(table); ++i) {
        if (table.x[static_cast<size_t>(i)] == x && table.y[static_cast<size_t>(i)] == y) {
            return true;
        }
    }
    return false;
}

// Appends the point; false when the table is full or holds it already.
bool AppendMark(model::MarkedPointTable& table, double x, double y, int16_t kind) {
    if (MarkCount(table) >= model::MarkedPointCapacity || HoldsExactly(table, x, y)) {
        return false;
    }
    // The connection belongs to the whole table, not to the point: the latest accepted point
    // decides how all marks are joined when they are next drawn. A refused point leaves it
    // unchanged.
    table.connection = static_cast<MarkedPointConnection>(kind);
    const auto i = static_cast<size_t>(MarkCount(table));
    table.x[i] = x;
    table.y[i] = y;
    table.count = static_cast<int16_t>(i + 1);
    return true;
}

void DrawNewestMark(const model::DrawingState& state) {
    if (!CanDrawMarks()) {
        return;
    }
    const model::MarkedPointTable& table = state.document.markedPoints;
    const int count = MarkCount(table);
    if (count > 0) {
        DrawMarkWithLines(table, count - 1);
    }
}

// A point is stored as a line whose two ends coincide. The lines run through the cursor across the
// full paper, from one limit to the other, so their length comes from paperLimits and not from the
// view. When point is set, vertical has no effect.
void AddAuxiliaryElement(CursorCommandHost& host, bool point, bool vertical) {
    host.HideCursorMarkInAllViews();
    model::DrawingState& state = Drawing();
    const model::CursorBlock& cursor = state.view.cursor;
    state.view.workPoint = {cursor.x, cursor.y};
    const double x = cursor.x;
    const double y = cursor.y;
    const model::WindowLimits& paper = state.document.paperLimits;
    model::ElementRecord record = NewAuxiliaryRecord(state);
    model::LineTail& line = record.line;
    if (point) {
        line.x1 = line.x2 = x;
        line.y1 = line.y2 = y;
    } else if (vertical) {
        line.x1 = line.x2 = x;
        line.y1 = paper.y0;
        line.y2 = paper.y1;
    } else {
        line.x1 = paper.x0;
        line.x2 = paper.x1;
        line.y1 = line.y2 = y;
    }
    if (state.undoneFlag == 0) {
        model::CommitStep(*state.currentElementList);
    }
    model::AddElementAndDraw(record);
    CommandBeep(host);
    host.ShowCursorMarkInAllViews();
}

// Erases or draws one auxiliary element in every view and writes its hidden flag back.
void SwitchAuxiliaryElement(model::ElementList& list, int32_t n, model::ElementRecord record,
                            bool hide) {
    model::DrawRequest request = Drawing().defaultDrawRequest;
    if (hide) {
        request.penMode = model::PenModeErase;
        model::ActiveViewUpdates().DrawAndUpdateViews(list, n, n, request);
    }
    record.lineType = hide ? model::HiddenAuxiliary : 0;
    model::ReplaceElement(list, n, record);
    if (!hide) {
        request.penMode = model::PenModeNormal;
        model::ActiveViewUpdates().DrawAndUpdateViews(list, n, n, request);
    }
}

// The values the coordinate dialog offers.
model::DrawingPoint OfferedCoordinates(const model::DrawingState& state,
                                       const CursorCommandSettings& settings) {
    const model::RelativeOrigin& origin = state.document.relativeOrigin;
    const model::CursorBlock& cursor = state.view.cursor;
    if (settings.presetPosition) {
        if (origin.originOn == 1) {
            return {cursor.x - origin.origin.x, cursor.y - origin.origin.y};
        }
        if (origin.basePointOn == 1) {
            return {cursor.x - origin.basePoint.x, cursor.y - origin.basePoint.y};
        }
        return {cursor.x, cursor.y};
    }
    if (origin.originOn == 1) {
        return {0, 0};
    }
    if (origin.basePointOn == 1) {
        return {origin.origin.x - origin.basePoint.x, origin.origin.y - origin.basePoint.y};
    }
    return origin.origin;
}

// The relative origin takes precedence over the base point; with neither on, typed values count
// from (0, 0).
model::DrawingPoint ActiveOrigin(const model::RelativeOrigin& origin) {
    if (origin.originOn == 1) {
        return origin.origin;
    }
    if (origin.basePointOn == 1) {
        return origin.basePoint;
    }
    return {0, 0};
}

} // namespace

CursorCommandSettings& ProgramCursorCommands() {
    static CursorCommandSettings settings;
    return settings;
}

// Op 1 goes forward, op 2 back, both wrapping round the table, and 0 leaves everything alone.
// Other values only apply the step at the current index again. The first remainder brings a stored
// index beyond the table back into it.
void StepCursorStep(model::DrawingState& state, CursorCommandSettings& settings, int16_t op) {
    if (op == 0) {
        return;
    }
    int index = settings.cursorStepIndex % CursorStepTableSize;
    if (op == 1) {
        index = (index + 1) % CursorStepTableSize;
    } else if (op == 2) {
        // Adds the table size less one instead of subtracting 1, so index 0 goes to the last entry
        // and never below 0.
        index = (index + CursorStepTableSize - 1) % CursorStepTableSize;
    }
    settings.cursorStepIndex = static_cast<uint16_t>(index);
    state.document.cursorStep = settings.cursorSteps[static_cast<size_t>(index)];
}

// Rounds down, not to the nearest grid point: with a step of 10, x = 27 gives 20 and x = -3 gives
// -10. A step that is not positive and finite returns the cursor as it is, which also keeps the
// divisions below from dividing by 0.
model::DrawingPoint GridSnapPoint(const model::DrawingState& state) {
    const model::CursorBlock& cursor = state.view.cursor;
    const double s = state.document.cursorStep;
    if (!model::IsPositiveFinite(s)) {
        return {cursor.x, cursor.y};
    }
    if (IsRotatedGridMode(cursor.feedbackMode)) {
        const double a = state.document.gridAngle * platform::RadiansPerDegree;
        const model::DrawingPoint origin = state.rotatedGridOrigin;
        // The cursor's distance from the grid origin along the direction of the grid angle. It is
        // rounded down to a step and laid off along that direction again, so the result lies on
        // the line through the origin. At 90 degrees with origin (0, 0) and step 10, cursor (3,
        // 27) gives u = 27, k = 20 and the point (0, 20).
        const double u =
            std::cos(-a) * (cursor.x - origin.x) - std::sin(-a) * (cursor.y - origin.y);
        const double k = std::floor(u / s) * s;
        return {origin.x + k * std::cos(a), origin.y + k * std::sin(a)};
    }
    return {std::floor(cursor.x / s) * s, std::floor(cursor.y / s) * s};
}

void SnapCursorToGrid(CursorCommandHost& host) {
    const model::DrawingPoint point = GridSnapPoint(Drawing());
    MoveCursorInPaperAndUpdateViews(host.Marks(), point.x, point.y);
}

// An auxiliaryDisplay of 1 means hidden and 0 shown. The new state is written into the elements
// one by one, so the loop covers the whole list and passes over other types, deleted records, step
// markers and elements that cannot be read.
void ToggleAuxiliaryDisplay(CursorCommandHost& host) {
    host.HideCursorMarkInAllViews();
    model::DrawingState& state = Drawing();
    state.document.auxiliaryDisplay = state.document.auxiliaryDisplay == 0 ? 1 : 0;
    const bool hide = state.document.auxiliaryDisplay == 1;
    model::ElementList& list = *state.currentElementList;
    for (int32_t n = 0; n < list.recordCount; ++n) {
        model::ElementRecord record;
        if (model::ReadElement(list, n, record) != 0 ||
            record.type != model::ElementType::Auxiliary || record.state == model::StateDeleted ||
            model::IsStepMarker(record)) {
            continue;
        }
        SwitchAuxiliaryElement(list, n, record, hide);
    }
    // One redraw of the full list after all elements are switched, not one per element. The count
    // is tested because an empty list would give the range 0 to -1.
    if (state.editingOptions.cleanRedraw && list.recordCount > 0) {
        model::ActiveViewUpdates().DrawAndUpdateViews(list, 0, list.recordCount - 1,
                                                      state.defaultDrawRequest);
    }
    host.ShowCursorMarkInAllViews();
}

void AddAuxiliaryPointElement(CursorCommandHost& host) {
    AddAuxiliaryElement(host, true, false);
}

void AddAuxiliaryVerticalLine(CursorCommandHost& host) {
    AddAuxiliaryElement(host, false, true);
}

void AddAuxiliaryHorizontalLine(CursorCommandHost& host) {
    AddAuxiliaryElement(host, false, false);
}

// The style holds two independent choices in the values 0 to 3. A negative argument changes the
// upper one, 0 with 2 and 1 with 3; any other argument changes the lower one, 0 with 1 and 2 with
// 3.
void ToggleCrosshairStyle(CursorCommandHost& host, int argument) {
    host.HideCursorMarkInAllViews();
    int16_t& style = ProgramCursorStyle();
    if (argument < 0) {
        style = static_cast<int16_t>(style < 2 ? style + 2 : style - 2);
    } else {
        style = static_cast<int16_t>(style ^ 1);
    }
    host.ShowCursorMarkInAllViews();
}

void SetCurrentPen(CursorCommandHost& host, int pen) {
    CommandBeep(host);
    model::SetCurrentPen(Drawing(), pen);
}

void SetCurrentLineType(CursorCommandHost& host, int lineType) {
    CommandBeep(host);
    model::SetCurrentLineType(Drawing(), lineType);
}

// Pens count from 1, so the one after PenCount is 1 again; line types below count from 0 and wrap
// at the size of the pitch table.
void CycleCurrentPen(CursorCommandHost& host) {
    const int pen = Drawing().currentAttributes.pen + 1;
    SetCurrentPen(host, pen > model::PenCount ? 1 : pen);
}

void CycleCurrentLineType(CursorCommandHost& host) {
    const int lineType = Drawing().currentAttributes.lineType + 1;
    SetCurrentLineType(
        host, lineType >= static_cast<int>(Drawing().lineTypePitches.size()) ? 0 : lineType);
}

void NextCursorStep(CursorCommandHost& host) {
    CommandBeep(host);
    CursorCommandSettings& settings = ProgramCursorCommands();
    StepCursorStep(Drawing(), settings, 1);
    // Snapping uses the document's cursor step, so it must follow StepCursorStep to land on the
    // grid of the new step.
    if (settings.gridSnap != 0) {
        SnapCursorToGrid(host);
    }
}

void PreviousCursorStep(CursorCommandHost& host) {
    CommandBeep(host);
    CursorCommandSettings& settings = ProgramCursorCommands();
    StepCursorStep(Drawing(), settings, 2);
    if (settings.gridSnap != 0) {
        SnapCursorToGrid(host);
    }
}

// A negative argument only flips the lasting switch and leaves the cursor where it is. Otherwise
// the cursor is snapped once, whatever the switch says.
void ToggleGridSnap(CursorCommandHost& host, int argument) {
    CommandBeep(host);
    CursorCommandSettings& settings = ProgramCursorCommands();
    if (argument < 0) {
        settings.gridSnap = settings.gridSnap == 0 ? 1 : 0;
        return;
    }
    SnapCursorToGrid(host);
}

// A negative argument switches the base point: on takes the cursor position, off clears it to the
// default point, and either way the relative origin goes off. Any other argument switches the
// relative origin alone and leaves the base point untouched.
void ToggleRelativeOrigin(CursorCommandHost& host, int argument) {
    CommandBeep(host);
    model::DrawingState& state = Drawing();
    model::RelativeOrigin& origin = state.document.relativeOrigin;
    const model::DrawingPoint cursor{state.view.cursor.x, state.view.cursor.y};
    if (argument < 0) {
        origin.basePointOn = origin.basePointOn == 0 ? 1 : 0;
        origin.basePoint = origin.basePointOn == 1 ? cursor : model::DrawingPoint{};
        origin.originOn = 0;
        return;
    }
    origin.originOn = origin.originOn == 0 ? 1 : 0;
    // Switching off keeps the old coordinates, which OfferedCoordinates can still offer when no
    // position is preset.
    if (origin.originOn == 1) {
        origin.origin = cursor;
    }
}

// Moves the cursor to typed coordinates and then acts as if it had been clicked there. When the
// question is cancelled, neither the cursor nor the saved context changes.
void EnterCoordinates(CursorCommandHost& host) {
    model::DrawingState& state = Drawing();
    const model::DrawingPoint offered = OfferedCoordinates(state, ProgramCursorCommands());
    std::array<double, 2> values = {offered.x, offered.y};
    if (!host.AskCoordinates(values)) {
        return;
    }
    const model::DrawingPoint origin = ActiveOrigin(state.document.relativeOrigin);
    model::CursorBlock& cursor = state.view.cursor;
    cursor.x = values[0] + origin.x;
    cursor.y = values[1] + origin.y;
    // The pixel position is computed again from the new drawing position, so that the two agree by
    // the time the context is saved and the click step runs.
    const PixelPoint pixel = MapToPixelDirect(ViewTransformOf(state), cursor.x, cursor.y);
    cursor.deviceX = Wrap16(pixel.x);
    cursor.deviceY = Wrap16(pixel.y);
    model::SaveDocumentContext(host.Marks().ActiveMarkView());
    host.RunClickStepAtCursor();
}

// Builds the common part of an auxiliary element; the caller fills in the end points. Line type 0
// makes it a visible one, because SwitchAuxiliaryElement uses that field as the hidden flag.
model::ElementRecord NewAuxiliaryRecord(const model::DrawingState& state) {
    model::ElementRecord record;
    record.InitLine();
    record.state = model::StateAdded;
    record.type = model::ElementType::Auxiliary;
    record.lineType = 0;
    record.pen = AuxiliaryPen;
    const uint8_t layer = ProgramCursorCommands().auxiliaryLayer;
    // The setting counts layers from 1 and uses 0 for the current layer, while records count from
    // 0: a setting of 3 stores layer 2.
    record.layer = layer != 0 ? static_cast<uint16_t>(layer - 1) : state.currentAttributes.layer;
    record.work = 0;
    record.line.pitch = 0;
    return record;
}

// The bound functions keep a pointer to the host, so the host must live as long as they can be
// called. Where one function serves two commands, the argument 0 or -1 chooses between its two
// behaviours.
void BindCursorCommands(input::CommandTables& tables, CursorCommandHost& host) {
    CursorCommandHost* h = &host;
    tables.Bind(8107, [h] {
        ToggleAuxiliaryDisplay(*h);
        return 0;
    });
    tables.Bind(8108, [h] {
        AddAuxiliaryPointElement(*h);
        return 0;
    });
    tables.Bind(8109, [h] {
        AddAuxiliaryVerticalLine(*h);
        return 0;
    });
    tables.Bind(8110, [h] {
        AddAuxiliaryHorizontalLine(*h);
        return 0;
    });
    // Adds two separate elements that cross at the cursor, each through its own full run of
    // AddAuxiliaryElement.
    tables.Bind(8111, [h] {
        AddAuxiliaryVerticalLine(*h);
        AddAuxiliaryHorizontalLine(*h);
        return 0;
    });
    tables.Bind(8121, [h] {
        ToggleCrosshairStyle(*h, 0);
        return 0;
    });
    tables.Bind(8122, [h] {
        ToggleCrosshairStyle(*h, -1);
        return 0;
    });
    tables.Bind(8127, [h] {
        CycleCurrentPen(*h);
        return 0;
    });
    tables.Bind(8128, [h] {
        CycleCurrentLineType(*h);
        return 0;
    });
    // Pens 1 to 6 take commands 8129 to 8134; the line types 0 to 3 below follow on with 8135 to
    // 8138.
    for (int pen = 1; pen <= 6; ++pen) {
        tables.Bind(static_cast<uint16_t>(8128 + pen), [h, pen] {
            SetCurrentPen(*h, pen);
            return 0;
        });
    }
    for (int type = 0; type <= 3; ++type) {
        tables.Bind(static_cast<uint16_t>(8135 + type), [h, type] {
            SetCurrentLineType(*h, type);
            return 0;
        });
    }
    tables.Bind(8139, [h] {
        NextCursorStep(*h);
        return 0;
    });
    tables.Bind(8140, [h] {
        PreviousCursorStep(*h);
        return 0;
    });
    tables.Bind(8141, [h] {
        ToggleGridSnap(*h, 0);
        return 0;
    });
    tables.Bind(8142, [h] {
        ToggleGridSnap(*h, -1);
        return 0;
    });
    tables.Bind(8143, [h] {
        ToggleRelativeOrigin(*h, 0);
        return 0;
    });
    tables.Bind(8144, [h] {
        ToggleRelativeOrigin(*h, -1);
        return 0;
    });
    tables.Bind(8145, [h] {
        h->CloseToolTip();
        EnterCoordinates(*h);
        return 0;
    });
}

// Returns 0 when the mark was added and 1 when the table is full or already holds the point; in
// that case nothing is drawn. A mark is added even when it cannot be drawn at the moment, since
// the table is filled first.
int16_t AddAuxiliaryMark(model::DrawingState& state, double x, double y, int16_t kind) {
    if (!AppendMark(state.document.markedPoints, x, y, kind)) {
        return 1;
    }
    Layer().penMode = PenModeNormal;
    DrawNewestMark(state);
    return 0;
}

// Draws the cross alone, without the joining lines that DrawNewestMark adds.
void DrawLastAuxiliaryMark(const model::DrawingState& state) {
    if (!CanDrawMarks()) {
        return;
    }
    const model::MarkedPointTable& table = state.document.markedPoints;
    const int count = MarkCount(table);
    if (count > 0) {
        DrawMarkCross(table.x[static_cast<size_t>(count - 1)],
                      table.y[static_cast<size_t>(count - 1)]);
    }
}

void DrawAuxiliaryMarks(const model::DrawingState& state) {
    if (!CanDrawMarks()) {
        return;
    }
    DisplayLayer& layer = Layer();
    // The pen mode is shared by the display layer, so it is put back after the marks are drawn in
    // their own mode.
    const int16_t kept = layer.penMode;
    layer.penMode = ProgramCursorCommands().markDrawMode;
    const model::MarkedPointTable& table = state.document.markedPoints;
    for (int i = 0; i < MarkCount(table); ++i) {
        DrawMarkWithLines(table, i);
    }
    layer.penMode = kept;
}

// The active view draws the mark inside the callback; the hint for the views goes out only if the
// mark was really added. The result starts as 1, so it also reads as not added if the callback
// does not run. The callback writes to a local variable and therefore must run before
// DrawOnActiveView returns.
int16_t AddAuxiliaryMarkAndUpdateViews(CursorCommandHost& host, double x, double y, int16_t kind) {
    int16_t result = 1;
    host.DrawOnActiveView(
        [&result, x, y, kind] { result = AddAuxiliaryMark(Drawing(), x, y, kind); });
    if (result == 0) {
        host.SendMarkHint(DrawLastAuxiliaryMarkHint);
    }
    return result;
}

// A mode of 0 or more becomes the marks' draw mode and stays. A negative one, which has bit 15
// set, redraws in the mode already stored and then resets that to 0. Without an active mark view
// nothing happens, not even the change of mode.
void RedrawViewsWithMode(CursorCommandHost& host, int16_t mode) {
    if (host.Marks().ActiveMarkView() == nullptr) {
        return;
    }
    CursorCommandSettings& settings = ProgramCursorCommands();
    if (mode >= 0) {
        settings.markDrawMode = mode;
    }
    host.SendMarkHint(RedrawAuxiliaryMarksHint);
    // Must come after the hint, because DrawAuxiliaryMarks reads markDrawMode while it draws.
    if ((mode & ResetDrawModeFlag) != 0) {
        settings.markDrawMode = 0;
    }
}

// The context of the active view is saved even when the point was refused; the result still tells
// the caller which it was.
int16_t AddAuxiliaryPoint(CursorCommandHost& host, double x, double y, int16_t kind) {
    const int16_t result = AddAuxiliaryMarkAndUpdateViews(host, x, y, kind);
    model::SaveDocumentContext(host.Marks().ActiveMarkView());
    return result;
}

// Saves after the redraw, so the saved context is taken once the mode has been handled.
void RedrawAuxiliaryPoints(CursorCommandHost& host, int16_t mode) {
    RedrawViewsWithMode(host, mode);
    model::SaveDocumentContext(host.Marks().ActiveMarkView());
}

} // namespace display
