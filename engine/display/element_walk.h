#pragma once
// The working state of one element walk and the steps each element type takes through it. Only
// the renderer's own files include this: the walk's loop and filters (element_renderer.cpp),
// lines and arcs (element_shapes.cpp), bitmaps (element_bitmaps.cpp) and texts
// (element_texts.cpp). The point searches share the logical window below.
//
// Pixels of the drawing window have y up; integer pixel values are handed to the screen-line
// layer as 16-bit values. Integer mappings truncate toward zero, as every conversion here does.

#include <cstdint>
#include <vector>

#include "engine/display/display_layer.h"
#include "engine/display/screen_line.h"
#include "engine/display/text_drawing.h"
#include "engine/display/view_transform.h"
#include "engine/model/draw_request.h"
#include "engine/model/element_list.h"
#include "engine/model/element_record.h"
#include "engine/model/integer_geometry.h"
#include "engine/model/window_clip.h"

namespace model {
struct DrawingState;
}

namespace display {

// The world window in logical units (WalkLogicalWindow), recomputed by every walk and search
// from the world window, since callers that narrow the world window for a pick set nothing
// else.
struct LogicalWindow16 {
    int16_t x0 = 0;
    int16_t y0 = 0;
    int16_t x1 = 0;
    int16_t y1 = 0;
    int16_t width = 0;
    int16_t height = 0;

    model::Window16 Window() const { return {x0, y0, x1, y1}; }
};

// The walks truncate; the point searches round to nearest first.
LogicalWindow16 WalkLogicalWindowOf(const ViewTransform& view, bool rounded);

// Truncating division by a divisor fixed for a whole walk, through one multiplication: the walk
// divides by the logical window's size for every point it maps. Exact for every 32-bit dividend
// and every divisor of 16 bits.
class FixedDivisor {
public:
    explicit FixedDivisor(int32_t divisor = 1);

    int32_t Divide(int32_t dividend) const {
        const int64_t value = dividend;
        const int64_t sign = value >> 63;
        const auto magnitude = static_cast<uint64_t>((value ^ sign) - sign);
        const uint64_t quotient =
            static_cast<uint64_t>((static_cast<unsigned __int128>(magnitude) * m_magic) >> 64) +
            (magnitude & m_unitMask);
        const int64_t flip = sign ^ m_sign;
        return static_cast<int32_t>((static_cast<int64_t>(quotient) ^ flip) - flip);
    }

private:
    uint64_t m_magic = 0;
    uint64_t m_unitMask = ~uint64_t{0}; // all ones for a divisor of 1 or -1, whose magic is 0
    int64_t m_sign = 0;                 // -1 for a negative divisor
};

// The drawing window as doubles (PixelRectD).
struct PixelRectD {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    double width = 0;
    double height = 0;

    model::WindowRect Rect() const { return {x0, y0, x1, y1}; }
};

enum class WalkKind {
    Full,        // DrawElementRange
    Incremental, // DrawElementRangeIncremental: records added in the current step only
};

// Points of a cut path in drawing-window pixels, gathered run by run along an element.
struct CutPath {
    std::vector<int> xs;
    std::vector<int> ys;

    int Count() const { return static_cast<int>(xs.size()); }
    void Clear();
    void Add(int x, int y);
    // Adds the segment to the run: its end when it starts where the run ends, else (after
    // handing the run to flush) as a new run of two points.
    template <class Flush> void AddSegment(const ScreenLine& segment, Flush&& flush);
};

class ElementWalk {
public:
    ElementWalk(WalkKind kind, const model::DrawRequest& request);
    ElementWalk(const ElementWalk&) = delete;
    ElementWalk& operator=(const ElementWalk&) = delete;

    int32_t Run(const model::ElementList& list, int32_t first, int32_t last);

private:
    // Entry and loop (element_renderer.cpp).
    bool Begin();
    void SetInitialPens();
    bool Handle(const model::StoredElementRecord& stored);
    bool PassesFilters();
    bool PassesPreTest();
    void SelectElementPen();
    bool MeetsSearch() const;
    // The record with its doubles (CurrentElement), read from the page on first use.
    model::ElementRecord& Element();

    // Lines, auxiliary elements and arcs (element_shapes.cpp).
    void DrawLine();
    // False when the line's pixels leave the range of the integer path.
    bool DrawLineInteger();
    void DrawLineWorld();
    // The cross of a zero-length line around CurrentScreenLine; the integer path reaches one
    // pixel further to the upper right.
    void DrawCross(int extension);
    void DrawArc();
    bool DrawArcInteger(bool dashed);
    void DrawArcWorld(bool dashed);
    // Draws or tests one clipped segment of an arc, carried in line.
    void OutputArcSegment(ScreenLine& line, const model::Segment16& segment, int result,
                          bool dashed);
    void FinishArcMarks();
    // True when the element is drawn with a dash pattern (now prepared).
    bool PrepareDashes();
    // Cut-order marks belong to the element: it has a cut order, the detail display is on and
    // end arrows are not shown.
    bool HasCutMarks() const;
    bool SearchesCutLabel() const;
    void DrawCutMarksOfRun();
    bool CursorOnCutLabel();

    // Bitmaps (element_bitmaps.cpp).
    void DrawBitmap();
    void DrawBitmapFrame(int px1, int py1, int px2, int py2);
    void DrawHatchedBox(int px1, int py1, int px2, int py2);

    // Texts (element_texts.cpp).
    bool PassesTextBoxTest();
    void DrawText();

    // Shared steps.
    void ApplySearchRule(int clipResult);
    // Clips a pixel segment of any size to the drawing window and draws it solid unless it lies
    // wholly outside.
    void OutputPixelSegment(int x0, int y0, int x1, int y1);
    bool DrawsEndArrows() const {
        return IsDrawing() && m_kind == WalkKind::Full && m_endArrowDisplay != 0;
    }
    bool IsDrawing() const { return m_request.searchMode == 0; }

    // Logical units to pixels. Differences of 16-bit values times a 16-bit pixel size stay
    // inside 32 bits.
    int MapLogicalX(int lx) const {
        return m_divideX.Divide((lx - m_logical.x0) * m_view.pixelWidth) + m_view.pixelLeft;
    }
    int MapLogicalY(int ly) const {
        return m_divideY.Divide((ly - m_logical.y0) * m_view.pixelHeight) + m_view.pixelBottom;
    }
    int64_t ScaleLogicalX(int64_t length) const {
        return length * m_view.pixelWidth / m_logical.width;
    }
    int64_t ScaleLogicalY(int64_t length) const {
        return length * m_view.pixelHeight / m_logical.height;
    }
    double MapWorldX(double x) const {
        return (x - m_view.windowX0) * m_pixel.width / m_view.windowWidth + m_pixel.x0;
    }
    double MapWorldY(double y) const {
        return (y - m_view.windowY0) * m_pixel.height / m_view.windowHeight + m_pixel.y0;
    }
    model::Window16 DrawingWindow() const {
        return {m_view.pixelLeft, m_view.pixelBottom, m_view.pixelRight, m_view.pixelTop};
    }
    model::WindowRect WorldWindow() const {
        return {m_view.windowX0, m_view.windowY0, m_view.windowX1, m_view.windowY1};
    }

    WalkKind m_kind;
    model::DrawRequest m_request; // CurrentDrawRequest
    uint8_t m_penMode = 0;        // the request's pen mode as this walk reads it
    model::DrawingState& m_state;
    ViewTransform& m_view;
    PixelRectD m_pixel;
    LogicalWindow16 m_logical;
    FixedDivisor m_divideX; // by the logical window's width
    FixedDivisor m_divideY; // and height
    double m_arcScaleX = 0; // pixels per logical unit, for arc points
    double m_arcScaleY = 0;
    bool m_highZoom = false;
    DisplayLayer& m_layer;
    int32_t m_endArrowDisplay = 0; // EndArrowDisplay of the drawing state

    // The element being handled.
    model::StoredElementRecord m_stored{nullptr};
    uint8_t m_pen = 0;
    uint8_t m_lineType = 0;
    model::ElementType m_type = model::ElementType::Line;
    int16_t m_visibility = 0;
    model::ElementRecord m_element; // CurrentElement
    bool m_elementRead = false;
    ScreenLine m_line; // CurrentScreenLine
    int16_t m_searchHit = 0;
    bool m_leftOut = false; // a bitmap left out: no search decision either
    uint16_t m_selectedDash = SolidDash;
    int16_t m_selectedWidth = 0;
    CutPath m_cutPath;
    bool m_collectCutPath = false;
    FastTextMetrics m_textMetrics; // made by the text box test
};

template <class Flush> void CutPath::AddSegment(const ScreenLine& segment, Flush&& flush) {
    if (Count() > 0 && xs.back() == segment.x0 && ys.back() == segment.y0) {
        Add(segment.x1, segment.y1);
        return;
    }
    if (Count() > 0) {
        flush();
        Clear();
    }
    Add(segment.x0, segment.y0);
    Add(segment.x1, segment.y1);
}

} // namespace display
