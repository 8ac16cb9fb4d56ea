/*
 * Keeps the list of marked elements in step with their highlighted drawing, and applies delete,
 * copy or hide operations to what a rectangle selects. Mark changes go through a MarkPainter,
 * which redraws an element in a given pen mode, in all views or in the current one. The rectangle
 * walk asks the installed display for the next touching element, then acts on it whole or splits
 * it where it crosses a side. Both parts work on the global drawing state and its current element
 * list.
 */
#include "engine/model/selection_marks.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/model/draw_request.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_list_context.h"
#include "engine/model/marked_points.h"
#include "engine/model/view_update_sink.h"

namespace model {
namespace {

// Lets callers use a display without a null test before one is installed. Its search result of -1
// ends a rectangle walk at the first step.
class DefaultSelectionDisplay final : public SelectionDisplay {
public:
    bool HighlightInOwnColours() const override { return false; }
    bool LineWidthDisplay() const override { return false; }
    void SetLineWidthDisplay(bool) override {}
    void DrawElementRange(ElementList&, int32_t, int32_t, const DrawRequest&) override {}
    int32_t FindElementInWindow(int32_t, int32_t, WindowSearch) override { return -1; }
};

DefaultSelectionDisplay g_defaultDisplay;
SelectionDisplay* g_display = &g_defaultDisplay;

// Marker kinds up to this one end a group of elements for the rectangle walk.
constexpr uint16_t GroupEndingMarkerKind = 10;

// Where a mark is drawn: in every view of the document, or on the current device only.
enum class MarkTarget { AllViews, CurrentView };

// Draws one element with the default request in a pen mode and the given end-arrow display.
class MarkPainter {
public:
    // The current element list is dereferenced here, so it must be set before a painter is made;
    // the painter then stays with that list.
    explicit MarkPainter(MarkTarget target)
        : m_state(GlobalDrawingState()), m_list(*m_state.currentElementList), m_target(target) {}
    MarkPainter(const MarkPainter&) = delete;
    MarkPainter& operator=(const MarkPainter&) = delete;
    // Highlighting leaves the default request in pen mode 0.
    ~MarkPainter() { m_state.defaultDrawRequest.penMode = PenModeNormal; }

    // The pen mode is set on a copy of the default request. The end-arrow setting is not passed
    // along with it but sits in the document state, so callers set EndArrowDisplay before they
    // draw.
    void Draw(int32_t element, uint8_t penMode) {
        DrawRequest request = m_state.defaultDrawRequest;
        request.penMode = penMode;
        if (m_target == MarkTarget::AllViews) {
            ActiveViewUpdates().DrawAndUpdateViews(m_list, element, element, request);
        } else {
            ActiveSelectionDisplay().DrawElementRange(m_list, element, element, request);
        }
    }
    void Erase(int32_t element) { Draw(element, PenModeErase); }
    void Normal(int32_t element) { Draw(element, PenModeNormal); }

    // The highlight of UpdateSelectionMarks: in the element's own colours with line widths
    // while "DispMode" is on.
    void Highlight(int32_t element) {
        SelectionDisplay& display = ActiveSelectionDisplay();
        if (!display.HighlightInOwnColours()) {
            Draw(element, PenModeHighlight);
            return;
        }
        // The line-width flag belongs to the display and outlasts this call, so its earlier value
        // is put back after the highlight.
        const bool widths = display.LineWidthDisplay();
        display.SetLineWidthDisplay(true);
        Draw(element, PenModeHighlightOwnColours);
        display.SetLineWidthDisplay(widths);
    }

    // The highlight of the in-view redraw, which follows the line-width flag as it stands.
    void HighlightAsDrawn(int32_t element) {
        const bool widths = ActiveSelectionDisplay().LineWidthDisplay();
        Draw(element, widths ? PenModeHighlightOwnColours : PenModeHighlight);
    }

    int32_t& EndArrowDisplay() { return m_state.document.endArrowDisplay; }
    SelectionMarkList& Marks() { return m_state.selectionMarks; }
    ElementList& List() { return m_list; }

private:
    DrawingState& m_state;
    ElementList& m_list;
    MarkTarget m_target;
};

int FindMark(const SelectionMarkList& marks, int32_t element) {
    for (int i = 0; i < marks.count; ++i) {
        if (marks.elements[static_cast<size_t>(i)] == element) {
            return i;
        }
    }
    return -1;
}

// Refuses negative numbers, a full list and an element that is already marked, so each element is
// listed at most once.
bool CanAddMark(const SelectionMarkList& marks, int32_t element) {
    return element >= 0 && marks.count < SelectionMarkCapacity && FindMark(marks, element) < 0;
}

// Does no bounds check of its own; CanAddMark must have accepted the element first. The two arrays
// run in parallel, one arrow value for each element.
void AppendMark(SelectionMarkList& marks, int32_t element, int32_t arrowValue) {
    marks.elements[marks.count] = element;
    marks.arrowValues[marks.count] = arrowValue;
    ++marks.count;
}

// A mark stored with arrow value 1 is erased with that value, then the element is redrawn normally
// with the value at 0. The document's own end-arrow setting is saved before the loop and restored
// after it.
void ClearMarks(MarkPainter& painter) {
    SelectionMarkList& marks = painter.Marks();
    const int32_t endArrows = painter.EndArrowDisplay();
    for (int i = 0; i < marks.count; ++i) {
        const auto index = static_cast<size_t>(i);
        painter.EndArrowDisplay() = marks.arrowValues[index];
        painter.Erase(marks.elements[index]);
        marks.arrowValues[index] = 0;
        painter.EndArrowDisplay() = 0;
        painter.Normal(marks.elements[index]);
    }
    marks.count = 0;
    painter.EndArrowDisplay() = endArrows;
}

void AddMark(MarkPainter& painter, int32_t element, int32_t arrowValue) {
    SelectionMarkList& marks = painter.Marks();
    if (!CanAddMark(marks, element)) {
        return;
    }
    const int32_t endArrows = painter.EndArrowDisplay();
    painter.Erase(element);
    // An arrow value of 0 means the document's setting applies to the highlight; 1 overrides it
    // for this one drawing. The value stored with the mark is the one passed in, not the one
    // resolved here.
    painter.EndArrowDisplay() = arrowValue != 0 ? arrowValue : endArrows;
    painter.Highlight(element);
    painter.EndArrowDisplay() = endArrows;
    AppendMark(marks, element, arrowValue);
}

void RemoveMark(MarkPainter& painter, int32_t element) {
    SelectionMarkList& marks = painter.Marks();
    if (element < 0 || marks.count >= SelectionMarkCapacity) {
        return;
    }
    const int found = FindMark(marks, element);
    if (found < 0) {
        return;
    }
    painter.Erase(element);
    painter.Normal(element);
    const auto from = static_cast<std::ptrdiff_t>(found);
    const auto end = static_cast<std::ptrdiff_t>(marks.count);
    // Closes the gap in both arrays so that they stay parallel. With elements 4, 7, 9 and 7
    // removed, 9 moves to index 1 and the count drops to 2. Copying forward is valid for these
    // overlapping ranges because the destination starts before the source.
    std::copy(marks.elements.begin() + from + 1, marks.elements.begin() + end,
              marks.elements.begin() + from);
    std::copy(marks.arrowValues.begin() + from + 1, marks.arrowValues.begin() + end,
              marks.arrowValues.begin() + from);
    --marks.count;
}

// The element number is only tested for being negative; the mark that goes is the last in the
// list, whichever number is passed.
void DropLastMark(MarkPainter& painter, int32_t element) {
    SelectionMarkList& marks = painter.Marks();
    if (element < 0 || marks.count < 1 || marks.count >= SelectionMarkCapacity) {
        return;
    }
    --marks.count;
    const int32_t dropped = marks.elements[marks.count];
    painter.Erase(dropped);
    painter.Normal(dropped);
}

// The rectangle walk of CutElementsByRectangle.
class RectangleCut {
public:
    RectangleCut(double x0, double y0, double x1, double y1, int16_t operation)
        : m_state(GlobalDrawingState()), m_list(*m_state.currentElementList),
          m_operation(operation) {
        // Five corner values give four closed sides: side i runs from corner i to corner i + 1,
        // and the last corner repeats the first. The sides are built as line elements so that they
        // can be intersected with drawing elements.
        const std::array<double, 5> xs = {x0, x1, x1, x0, x0};
        const std::array<double, 5> ys = {y0, y0, y1, y1, y0};
        for (size_t i = 0; i < m_sides.size(); ++i) {
            ElementRecord& side = m_sides[i];
            const CurrentAttributes& head = m_state.currentAttributes;
            side.state = head.state;
            side.type = ElementType::Line;
            side.lineType = head.lineType;
            side.pen = head.pen;
            side.layer = head.layer;
            side.line.x1 = xs[i];
            side.line.y1 = ys[i];
            side.line.x2 = xs[i + 1];
            side.line.y2 = ys[i + 1];
        }
    }

    // The upper bound stays fixed during the walk, although handling an element can append
    // records. With first 10 and last 20, finds at 12 and 15 followed by -1 return 16; if nothing
    // is found, first comes back.
    int32_t Run(int32_t first, int32_t last) {
        SelectionDisplay& display = ActiveSelectionDisplay();
        int32_t n = first;
        bool separatorWritten = false;
        while (n < last) {
            // The search sets this flag when it passes a step boundary, so it is cleared before
            // each search to tell about that search alone.
            m_state.document.stepBoundaryPassed = 0;
            const int32_t r = display.FindElementInWindow(n, last - 1, WindowSearch::Touching);
            // Besides -1 this rejects any result outside the range still to be walked, so n grows
            // on each pass and the loop ends.
            if (r < n || r >= last) {
                break;
            }
            n = r + 1;
            // At most one separator is written until an element has been acted on, so passing
            // several groups without a change adds no run of separators. It is written before the
            // element is handled, so it precedes the records of the new group.
            if (!separatorWritten && (m_state.document.stepBoundaryPassed != 0 || EndsGroup(r))) {
                AppendStepMarker(StepMarkerKind::GroupSeparator, 0);
                separatorWritten = true;
            }
            if (Handle(r, display)) {
                separatorWritten = false;
            }
        }
        return n;
    }

private:
    // Element r - 1 is a step marker of a kind that ends a group.
    bool EndsGroup(int32_t r) {
        ElementRecord before;
        // A step marker carries its kind in the layer field, which is why the layer is compared
        // with a marker kind here. Element 0 is never read as the predecessor, as r has to be at
        // least 2.
        return r >= 2 && ReadElement(m_list, r - 1, before) == ListDone && IsStepMarker(before) &&
               before.layer <= GroupEndingMarkerKind;
    }

    // True when the operation acted on the element.
    bool Handle(int32_t r, SelectionDisplay& display) {
        ElementRecord record;
        if (ReadElement(m_list, r, record) != ListDone || record.type == ElementType::Auxiliary) {
            return false;
        }
        // Searching the range r to r asks whether this single element lies wholly inside. The
        // answer comes from the current world window and not from m_sides, so the window and the
        // rectangle must agree.
        if (display.FindElementInWindow(r, r, WindowSearch::Inside) == r) {
            ActOnInside(r, record);
            return true;
        }
        if (!CrossesSides(record)) {
            return false;
        }
        ActOnCrossing(r, record);
        return true;
    }

    bool CrossesSides(const ElementRecord& record) {
        if (record.type != ElementType::Line && record.type != ElementType::Arc) {
            return false;
        }
        // On the main layer, elements with pens 5 to 7 are not cut; they are acted on only when
        // they lie wholly inside.
        if (record.layer == MainLayer && record.pen >= 5 && record.pen <= 7) {
            return false;
        }
        MarkedPointTable& table = m_state.document.markedPoints;
        // The table is emptied first, so it holds only this element's crossings. It keeps them
        // after the return, and AppendPieces splits the element at these points; nothing may
        // refill the table in between.
        table.count = 0;
        for (const ElementRecord& side : m_sides) {
            // A non-zero result skips the remaining sides, but the points collected so far still
            // count.
            if (MarkIntersectionPoints(record, side, table) != 0) {
                break;
            }
        }
        return table.count > 0;
    }

    void ActOnInside(int32_t r, const ElementRecord& record) {
        switch (m_operation) {
        case RectangleDelete:
            Delete(r, record);
            break;
        case RectangleCopy:
            AppendHidden(record);
            break;
        case RectangleDeleteAndCopy:
            // Rewrite changes its own copy of the record, so the record appended next still has
            // the original contents.
            Delete(r, record);
            AppendHidden(record);
            break;
        case RectangleHideInside:
            Rewrite(r, record, StateDeletedInStep);
            break;
        default:
            break;
        }
    }

    void ActOnCrossing(int32_t r, const ElementRecord& record) {
        switch (m_operation) {
        case RectangleDelete:
        case RectangleDeleteAndCopy:
            Delete(r, record);
            break;
        case RectangleHideInside:
            Rewrite(r, record, StateAdded);
            break;
        default:
            break;
        }
        // Pieces are appended for each operation. With RectangleCopy the switch does nothing, so
        // the crossing element stays as it is and only its pieces are added.
        AppendPieces(record);
    }

    void Rewrite(int32_t r, ElementRecord record, uint16_t state) {
        record.state = state;
        ReplaceElement(m_list, r, record);
    }

    // Marks the element for deletion by the command's revert, with a marker for undo.
    void Delete(int32_t r, const ElementRecord& record) {
        Rewrite(r, record, StateAdded);
        AppendStepMarker(StepMarkerKind::Reference, r);
    }

    void AppendHidden(ElementRecord record) {
        record.state = StateDeletedInStep;
        KeepNumbersScope keep; // copies and pieces keep the cut order of their element
        AppendElement(m_list, record);
    }

    void AppendPieces(ElementRecord record) {
        record.state = StateDeletedInStep;
        KeepNumbersScope keep; // copies and pieces keep the cut order of their element
        MarkedPointTable& table = m_state.document.markedPoints;
        // CrossesSides lets only lines and arcs through, so whatever is not a line here is an arc.
        if (record.type == ElementType::Line) {
            SplitLineAtMarkedPoints(record, table, m_list);
        } else {
            SplitArcAtMarkedPoints(record, table, m_list);
        }
    }

    DrawingState& m_state;
    ElementList& m_list;
    int16_t m_operation;
    std::array<ElementRecord, 4> m_sides{};
};

// Logical units of a length of the paper, truncated toward zero; 0 for a paper without size.
int16_t LogicalSize(double size, int16_t extent, double paperSize) {
    // Written as a negated comparison so that NaN is caught along with zero and negative sizes.
    if (!(paperSize > 0)) {
        return 0;
    }
    // A size of 100 on a paper of 297 with an extent of 1000 gives 336.7, truncated to 336. The
    // clamp comes before the cast because converting a double outside the range of int16_t is
    // undefined.
    const double units = std::trunc(size * extent / paperSize);
    return static_cast<int16_t>(std::clamp(units, -32768.0, 32767.0));
}

} // namespace

SelectionDisplay& ActiveSelectionDisplay() {
    return *g_display;
}

// Only the pointer is kept, so a display has to be replaced, for instance by installing null,
// before its owner destroys it.
void InstallSelectionDisplay(SelectionDisplay* display) {
    g_display = display != nullptr ? display : &g_defaultDisplay;
}

// The element number is ignored when clearing and redrawing. For an unknown mode the list stays
// unchanged, but the painter's destructor still sets the default request's pen mode to normal.
void UpdateSelectionMarks(int32_t element, int16_t mode) {
    MarkPainter painter(MarkTarget::AllViews);
    SelectionMarkList& marks = painter.Marks();
    switch (mode) {
    case MarksClear:
        ClearMarks(painter);
        break;
    case MarksAdd:
        AddMark(painter, element, 0);
        break;
    case MarksRedraw:
        for (int i = 0; i < marks.count; ++i) {
            painter.Highlight(marks.elements[static_cast<size_t>(i)]);
        }
        break;
    case MarksRemove:
        RemoveMark(painter, element);
        break;
    case MarksDropLast:
        DropLastMark(painter, element);
        break;
    case MarksAddWithArrows:
        AddMark(painter, element, 1);
        break;
    default:
        break;
    }
}

// Works on the same list as UpdateSelectionMarks, so clearing or adding here changes what that
// function later redraws or removes. Other modes than clear, add and redraw do nothing to the
// list.
void UpdateSelectionMarksInView(int32_t element, int16_t mode) {
    MarkPainter painter(MarkTarget::CurrentView);
    SelectionMarkList& marks = painter.Marks();
    if (mode == MarksClear) {
        for (int i = 0; i < marks.count; ++i) {
            painter.Erase(marks.elements[static_cast<size_t>(i)]);
            painter.Normal(marks.elements[static_cast<size_t>(i)]);
        }
        marks.count = 0;
    } else if (mode == MarksAdd && CanAddMark(marks, element)) {
        painter.Erase(element);
        // Uses the plain highlight mode directly, without asking the display whether highlights
        // take the element's own colours.
        painter.Draw(element, PenModeHighlight);
        AppendMark(marks, element, 0);
    } else if (mode == MarksRedraw) {
        const int32_t endArrows = painter.EndArrowDisplay();
        for (int i = 0; i < marks.count; ++i) {
            const auto index = static_cast<size_t>(i);
            painter.Erase(marks.elements[index]);
            painter.EndArrowDisplay() = marks.arrowValues[index];
            painter.HighlightAsDrawn(marks.elements[index]);
        }
        painter.EndArrowDisplay() = endArrows;
        // Element 0 exists only in a list that has records, hence the test before it is drawn.
        if (painter.List().recordCount > 0) {
            painter.Normal(0);
        }
    }
}

void ClampRectToPaper(double x0, double y0, double x1, double y1, WindowLimits& world,
                      IntWindow& logical) {
    const DocumentState& document = GlobalDrawingState().document;
    const WindowLimits& paper = document.paperLimits;
    // Applied after the corners are ordered. On a 420 x 297 paper with its origin at the corner,
    // the corners (500, 50) and (100, -20) give x from 100 to 420 and y from 0 to 50. A rectangle
    // wholly off the paper collapses onto its edge with no width or height.
    auto clamp = [](double v, double low, double high) { return std::max(low, std::min(v, high)); };
    world.x0 = clamp(std::min(x0, x1), paper.x0, paper.x1);
    world.x1 = clamp(std::max(x0, x1), paper.x0, paper.x1);
    world.y0 = clamp(std::min(y0, y1), paper.y0, paper.y1);
    world.y1 = clamp(std::max(y0, y1), paper.y0, paper.y1);
    world.width = world.x1 - world.x0;
    world.height = world.y1 - world.y0;
    const int16_t w = LogicalSize(world.width, document.logicalExtentX, paper.width);
    const int16_t h = LogicalSize(world.height, document.logicalExtentY, paper.height);
    logical = IntWindow{0, 0, w, h, w, h};
}

// An empty range returns before the walk object is built, so the element list is not touched. The
// caller must have narrowed the world window to the same corners, because selection goes by the
// window while cutting goes by the corners.
int32_t CutElementsByRectangle(int32_t first, int32_t last, double x0, double y0, double x1,
                               double y1, int16_t operation) {
    if (first >= last) {
        return last;
    }
    return RectangleCut(x0, y0, x1, y1, operation).Run(first, last);
}

} // namespace model
