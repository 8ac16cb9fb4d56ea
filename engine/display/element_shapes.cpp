// Lines, auxiliary elements and arcs of the element walk.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "engine/display/arc_visibility.h"
#include "engine/display/cut_order_marks.h"
#include "engine/display/display_layer.h"
#include "engine/display/element_renderer.h"
#include "engine/display/element_walk.h"
#include "engine/display/end_arrows.h"
#include "engine/display/line_types.h"
#include "engine/display/truncation.h"
#include "engine/model/drawing_state.h"
#include "platform/angle_units.h"

namespace display {

namespace {

// Integer pixel values beyond this size are left to the world path.
constexpr int IntegerPixelLimit = 16000;
// Arcs on the world path are stepped as if their pixel radius were at least this.
constexpr int MinArcPixelRadius = 5;
// The smallest arc steps: 1.5 degrees (in hundredths) on the integer path, 0.01 degree on the
// world path.
constexpr int MinIntegerArcStep = 150;
constexpr double MinWorldArcStep = 0.01;
constexpr double HundredthsPerRadian = 5729.5779513082325;
// On the integer path a chord of an arc leaves the curve by at most a quarter of a pixel, as the
// steps of a radius of five pixels and more always did; smaller arcs take the steps of their own
// radius.
constexpr double MaxChordSagitta = 0.25;
// An arc of a smaller pixel radius lies within the pixel of its centre and the eight around it:
// it is drawn as that one pixel.
constexpr double SubPixelRadius = 1.0;
using platform::DegreesPerRadian;
using platform::RadiansPerDegree;

// A direction as its cosine and sine.
struct Turn {
    double cos = 1;
    double sin = 0;

    Turn Then(const Turn& other) const {
        return {cos * other.cos - sin * other.sin, sin * other.cos + cos * other.sin};
    }
};

// Directions of angles in hundredths of a degree, joined from two small tables (whole degrees,
// and the hundredths within one) by one turn: small enough to stay in the nearest cache while
// the arcs of a drawing start at every angle.
class Turns {
public:
    static const Turns& Instance() {
        static const Turns turns;
        return turns;
    }
    Turn At(int32_t hundredths) const {
        int32_t angle = hundredths % FullTurn;
        if (angle < 0) {
            angle += FullTurn;
        }
        return m_degrees[static_cast<size_t>(angle / 100)].Then(
            m_hundredths[static_cast<size_t>(angle % 100)]);
    }

private:
    static constexpr int32_t FullTurn = 36000;

    Turns() {
        for (size_t i = 0; i < m_degrees.size(); ++i) {
            m_degrees[i] = Exact(static_cast<double>(i));
        }
        for (size_t i = 0; i < m_hundredths.size(); ++i) {
            m_hundredths[i] = Exact(static_cast<double>(i) / 100);
        }
    }
    static Turn Exact(double degrees) {
        return {std::cos(degrees * RadiansPerDegree), std::sin(degrees * RadiansPerDegree)};
    }

    std::array<Turn, 360> m_degrees;
    std::array<Turn, 100> m_hundredths;
};

// One step of the integer path's arc stepping: its angle in hundredths of a degree and the turn
// by that angle, with which each point of the arc follows from the one before.
struct ArcStep {
    int32_t hundredths = MinIntegerArcStep;
    Turn turn;
};

// The largest whole step whose chord stays within MaxChordSagitta of a circle of the pixel
// radius (at least 1), and at least 1.5 degrees.
ArcStep ArcStepFor(double pixelRadius) {
    const double angle = 2 * std::acos(1 - MaxChordSagitta / pixelRadius);
    ArcStep step;
    step.hundredths =
        std::max(static_cast<int32_t>(angle * HundredthsPerRadian), MinIntegerArcStep);
    const double radians = step.hundredths / HundredthsPerRadian;
    step.turn = {std::cos(radians), std::sin(radians)};
    return step;
}

// The step of an arc of the pixel radius; small radii, the common case, are looked up by the
// whole radius above theirs, so the step never exceeds the radius's own.
ArcStep IntegerArcStep(double pixelRadius) {
    constexpr int TableSize = 64;
    static const std::array<ArcStep, TableSize> steps = [] {
        std::array<ArcStep, TableSize> table{};
        for (int r = 1; r < TableSize; ++r) {
            table[static_cast<size_t>(r)] = ArcStepFor(r);
        }
        return table;
    }();
    const auto above = static_cast<size_t>(pixelRadius) + 1;
    return above < TableSize ? steps[above] : ArcStepFor(pixelRadius);
}

bool Inside(const model::Window16& window, int x, int y) {
    return x >= window.xmin && x <= window.xmax && y >= window.ymin && y <= window.ymax;
}

// ClipSegment16 with the common case, a segment wholly inside, answered here.
int ClipToWindow(model::Segment16& segment, const model::Window16& window) {
    if (Inside(window, segment.x1, segment.y1) && Inside(window, segment.x2, segment.y2)) {
        return 0;
    }
    return model::ClipSegment16(segment, window);
}

// A point of an arc in pixels, and whether it lies in the drawing window.
struct ArcPixel {
    int16_t x = 0;
    int16_t y = 0;
    bool inside = false;
};

bool BeyondLimit(int64_t value) {
    return value > IntegerPixelLimit || value < -IntegerPixelLimit;
}

model::Segment16 Segment16Of(const ScreenLine& line) {
    return {line.x0, line.y0, line.x1, line.y1};
}

void SetSegment(ScreenLine& line, const model::Segment16& segment) {
    line.x0 = segment.x1;
    line.y0 = segment.y1;
    line.x1 = segment.x2;
    line.y1 = segment.y2;
}

model::ElementRecord LineRecord(double x0, double y0, double x1, double y1) {
    model::ElementRecord record;
    record.line.x1 = x0;
    record.line.y1 = y0;
    record.line.x2 = x1;
    record.line.y2 = y1;
    return record;
}

// Pixels beyond the window that an arc's line width or end arrow may still reach into it.
constexpr double ArcWindowMargin = 64;

model::WindowRect Widened(model::WindowRect window, double margin) {
    return {window.x0 - margin, window.y0 - margin, window.x1 + margin, window.y1 + margin};
}

model::Segment16 TruncatedSegment(const model::ElementRecord& line) {
    return {TruncTo16(line.line.x1), TruncTo16(line.line.y1), TruncTo16(line.line.x2),
            TruncTo16(line.line.y2)};
}

} // namespace

bool ElementWalk::PrepareDashes() {
    const uint8_t lineType = m_lineType;
    return lineType >= 1 && lineType <= 7 && PrepareLineTypeDashes(Element()) == 0;
}

bool ElementWalk::HasCutMarks() const {
    return m_layer.detailDisplay != 0 && m_endArrowDisplay == 0 && m_stored.CutOrder() >= 0;
}

bool ElementWalk::SearchesCutLabel() const {
    return m_request.searchMode == SearchCutOrderLabel && m_kind == WalkKind::Full && HasCutMarks();
}

void ElementWalk::DrawCutMarksOfRun() {
    DrawCutOrderMarks(Element().cutSequence, m_cutPath.xs, m_cutPath.ys, m_cutPath.Count(),
                      m_line.color);
}

bool ElementWalk::CursorOnCutLabel() {
    const int x = TruncToInt(MapWorldX(m_state.view.cursor.x));
    const int y = TruncToInt(MapWorldY(m_state.view.cursor.y));
    return HitCutOrderLabel(m_cutPath.xs, m_cutPath.ys, m_cutPath.Count(), x, y) != 0;
}

void ElementWalk::DrawCross(int extension) {
    const int size = m_state.document.pointMarkSize;
    if (size >= PointMarkNoCross) {
        return;
    }
    const ScreenLine at = m_line;
    OutputPixelSegment(at.x0 - size, at.y0 - size, at.x1 + size + extension,
                       at.y1 + size + extension);
    OutputPixelSegment(at.x0 - size, at.y0 + size, at.x1 + size + extension,
                       at.y1 - size - extension);
}

void ElementWalk::DrawLine() {
    const bool auxiliary = m_type == model::ElementType::Auxiliary;
    const bool integer = !m_highZoom && m_visibility == 0 &&
                         (auxiliary || m_request.searchMode != SearchCutOrderLabel);
    if (!integer || !DrawLineInteger()) {
        DrawLineWorld();
    }
}

bool ElementWalk::DrawLineInteger() {
    const model::LineDisplayCache cache = m_stored.LineCache();
    const int x0 = MapLogicalX(cache.x1);
    const int y0 = MapLogicalY(cache.y1);
    const int x1 = MapLogicalX(cache.x2);
    const int y1 = MapLogicalY(cache.y2);
    if (BeyondLimit(x0) || BeyondLimit(y0) || BeyondLimit(x1) || BeyondLimit(y1)) {
        return false;
    }
    ScreenLine unclipped = m_line;
    SetSegment(unclipped, {static_cast<int16_t>(x0), static_cast<int16_t>(y0),
                           static_cast<int16_t>(x1), static_cast<int16_t>(y1)});
    model::Segment16 segment = Segment16Of(unclipped);
    const int result = ClipToWindow(segment, DrawingWindow());
    SetSegment(m_line, segment);
    if (!IsDrawing()) {
        ApplySearchRule(result);
        return true;
    }
    if (result == 2) {
        return true;
    }
    const bool point = cache.x1 == cache.x2 && cache.y1 == cache.y2;
    if (m_type == model::ElementType::Auxiliary) {
        point ? DrawCross(1) : AddLineToPolyline(m_line);
        return true;
    }
    const ScreenLine clipped = m_line;
    const bool dashed = PrepareDashes();
    if (point) {
        DrawCross(1);
    } else if (dashed) {
        // The dash phase starts at the line's own start point, not where the window cuts it.
        m_line = unclipped;
        DrawDashedScreenLine(m_line);
    } else {
        AddLineToPolyline(m_line);
    }
    if (HasCutMarks()) {
        m_cutPath.Clear();
        m_cutPath.AddSegment(clipped, [] {});
        DrawCutMarksOfRun();
    } else if (DrawsEndArrows()) {
        DrawEndArrow(clipped, Element(), DrawingWindow(), m_penMode);
    }
    return true;
}

void ElementWalk::DrawLineWorld() {
    const model::ElementRecord& element = Element();
    model::ElementRecord mapped =
        LineRecord(MapWorldX(element.line.x1), MapWorldY(element.line.y1),
                   MapWorldX(element.line.x2), MapWorldY(element.line.y2));
    const int result = model::ClipLineToWindow(m_pixel.Rect(), mapped);
    if (!IsDrawing()) {
        if (SearchesCutLabel() && m_type == model::ElementType::Line) {
            m_cutPath.Clear();
            m_cutPath.Add(TruncToInt(mapped.line.x1), TruncToInt(mapped.line.y1));
            m_cutPath.Add(TruncToInt(mapped.line.x2), TruncToInt(mapped.line.y2));
            m_searchHit = CursorOnCutLabel() ? 1 : 0;
        } else {
            ApplySearchRule(result);
        }
        return;
    }
    if (result == 2) {
        return;
    }
    SetSegment(m_line, TruncatedSegment(mapped));
    const bool point = mapped.line.x1 == mapped.line.x2 && mapped.line.y1 == mapped.line.y2;
    if (m_type == model::ElementType::Auxiliary) {
        point ? DrawCross(0) : AddLineToPolyline(m_line);
        return;
    }
    const bool dashed = PrepareDashes();
    if (point) {
        DrawCross(0);
    } else if (dashed) {
        DrawDashedScreenLine(m_line);
    } else {
        AddLineToPolyline(m_line);
    }
    if (HasCutMarks()) {
        m_cutPath.Clear();
        m_cutPath.AddSegment(m_line, [] {});
        DrawCutMarksOfRun();
    } else if (DrawsEndArrows()) {
        DrawEndArrowPrecise(mapped, element, m_pixel.Rect(), m_penMode);
    }
}

void ElementWalk::DrawArc() {
    const bool dashed = PrepareDashes();
    m_cutPath.Clear();
    m_collectCutPath = !dashed && IsDrawing() && HasCutMarks();
    const bool integer =
        !m_highZoom && m_visibility == 0 && m_request.searchMode != SearchCutOrderLabel;
    if (!integer || !DrawArcInteger(dashed)) {
        DrawArcWorld(dashed);
    }
}

void ElementWalk::OutputArcSegment(ScreenLine& line, const model::Segment16& segment, int result,
                                   bool dashed) {
    SetSegment(line, segment);
    if (!IsDrawing()) {
        ApplySearchRule(result);
        return;
    }
    if (result == 2) {
        return;
    }
    if (dashed) {
        DrawDashedScreenLine(line);
        return;
    }
    AddLineToPolyline(line);
    if (m_collectCutPath) {
        m_cutPath.AddSegment(line, [this] { DrawCutMarksOfRun(); });
    }
}

bool ElementWalk::DrawArcInteger(bool dashed) {
    const model::ArcDisplayCache cache = m_stored.ArcCache();
    const double scaleX = m_arcScaleX;
    const double scaleY = m_arcScaleY;
    const double cx = (cache.cx - m_logical.x0) * scaleX + m_view.pixelLeft;
    const double cy = (cache.cy - m_logical.y0) * scaleY + m_view.pixelBottom;
    const int larger = std::max(std::abs(cache.ra), std::abs(cache.rb));
    const double radiusX = larger * std::abs(scaleX);
    const double radiusY = larger * std::abs(scaleY);
    // An arc whose pixels could leave the 16-bit range of the screen lines takes the world path.
    if (std::abs(cx) + radiusX > IntegerPixelLimit || std::abs(cy) + radiusY > IntegerPixelLimit) {
        return false;
    }
    const model::Window16 window = DrawingWindow();
    // Most arcs are drawn solid without marks: their segments inside the window go straight to
    // the buffer.
    const bool plain = IsDrawing() && !dashed && !m_collectCutPath;
    const double pixelRadius = std::max(radiusX, radiusY);
    if (plain && !DrawsEndArrows() && pixelRadius < SubPixelRadius) {
        const auto x = static_cast<int16_t>(cx);
        const auto y = static_cast<int16_t>(cy);
        if (Inside(window, x, y)) {
            SetSegment(m_line, {x, y, x, y});
            AddLineToPolyline(m_line);
        }
        return true;
    }
    const ArcStep step = IntegerArcStep(std::max(pixelRadius, SubPixelRadius));
    const Turns& turns = Turns::Instance();
    const Turn rotation = turns.At(cache.rotation);
    // The point at angle a is the centre plus this matrix times (cos a, sin a).
    const double xx = cache.ra * rotation.cos * scaleX;
    const double xy = -cache.rb * rotation.sin * scaleX;
    const double yx = cache.ra * rotation.sin * scaleY;
    const double yy = cache.rb * rotation.cos * scaleY;
    const auto pointAt = [&](const Turn& at) {
        const auto x = static_cast<int>(cx + xx * at.cos + xy * at.sin);
        const auto y = static_cast<int>(cy + yx * at.cos + yy * at.sin);
        return ArcPixel{static_cast<int16_t>(x), static_cast<int16_t>(y), Inside(window, x, y)};
    };
    const int32_t start = cache.start;
    const int32_t end = cache.start + cache.sweep;
    const bool backwards = end < start;
    ScreenLine line = m_line;
    Turn at = turns.At(start);
    ArcPixel previous = pointAt(at);
    const auto segmentTo = [&](const ArcPixel& next) {
        model::Segment16 segment{previous.x, previous.y, next.x, next.y};
        const bool inside = previous.inside && next.inside;
        previous = next;
        if (plain && inside) {
            SetSegment(line, segment);
            AddLineToPolyline(line);
            return;
        }
        const int result = inside ? 0 : model::ClipSegment16(segment, window);
        OutputArcSegment(line, segment, result, dashed);
    };
    // Each point is the one before turned by the step: a few multiplications a point.
    const int32_t stepHundredths = backwards ? -step.hundredths : step.hundredths;
    const Turn turn{step.turn.cos, backwards ? -step.turn.sin : step.turn.sin};
    for (int32_t a = start + stepHundredths; backwards ? a > end : a < end; a += stepHundredths) {
        at = at.Then(turn);
        segmentTo(pointAt(at));
    }
    segmentTo(pointAt(turns.At(end)));
    m_line = line;
    if (DrawsEndArrows()) {
        DrawEndArrow(m_line, Element(), DrawingWindow(), m_penMode);
    }
    FinishArcMarks();
    return true;
}

void ElementWalk::DrawArcWorld(bool dashed) {
    const model::ElementRecord& arc = Element();
    const model::ArcTail& tail = arc.arc;
    const double scaleX = m_pixel.width / m_view.windowWidth;
    const double scaleY = m_pixel.height / m_view.windowHeight;
    const double cx = MapWorldX(tail.cx);
    const double cy = MapWorldY(tail.cy);
    const double radius =
        std::max(std::max(tail.ra, tail.rb) * scaleX, static_cast<double>(MinArcPixelRadius));
    double step = std::acos((radius - 1) / radius) * DegreesPerRadian;
    if (!(step > MinWorldArcStep)) {
        step = MinWorldArcStep;
    }
    const double cosRotation = std::cos(tail.rotation * RadiansPerDegree);
    const double sinRotation = std::sin(tail.rotation * RadiansPerDegree);
    const auto pointAt = [&](double angle) {
        const double u = tail.ra * std::cos(angle * RadiansPerDegree);
        const double v = tail.rb * std::sin(angle * RadiansPerDegree);
        if (tail.rotation == 0) {
            return std::pair<double, double>(cx + u * scaleX, cy + v * scaleY);
        }
        return std::pair<double, double>(cx + (u * cosRotation - v * sinRotation) * scaleX,
                                         cy + (u * sinRotation + v * cosRotation) * scaleY);
    };
    const double start = tail.start;
    const double end = tail.start + tail.sweep;
    const bool backwards = end < start;
    const bool searchesLabel = SearchesCutLabel();
    // Drawing skips what cannot reach the window (searches see every segment, inside or not).
    const bool culls = IsDrawing() && !searchesLabel;
    const model::WindowRect seen = Widened(m_pixel.Rect(), ArcWindowMargin);
    const ScreenArc screenArc{cx, cy, tail.ra, tail.rb, tail.rotation, scaleX, scaleY};
    if (culls && (!ArcBoxMeetsWindow(screenArc, seen) || WindowInsideArc(screenArc, seen))) {
        return;
    }
    const ArcAngleRange visible = culls ? VisibleArcAngles(screenArc, seen) : ArcAngleRange();
    auto previous = pointAt(start);
    model::ElementRecord last;
    const auto segmentTo = [&](std::pair<double, double> next) {
        last = LineRecord(previous.first, previous.second, next.first, next.second);
        const int result = model::ClipLineToWindow(m_pixel.Rect(), last);
        const model::Segment16 segment = TruncatedSegment(last);
        if (searchesLabel) {
            ScreenLine collected;
            SetSegment(collected, segment);
            m_cutPath.AddSegment(collected, [&] { m_searchHit |= CursorOnCutLabel() ? 1 : 0; });
        } else {
            OutputArcSegment(m_line, segment, result, dashed);
        }
        previous = next;
    };
    for (double a = start + (backwards ? -step : step); backwards ? a > end : a < end;
         a += backwards ? -step : step) {
        if (!visible.Near(a, step)) {
            // Moves on to where the window can be seen, without drawing the way there.
            a = visible.NextNear(a, step, backwards);
            a = backwards ? std::max(a, end) : std::min(a, end);
            previous = pointAt(a);
            continue;
        }
        segmentTo(pointAt(a));
    }
    segmentTo(pointAt(end));
    if (searchesLabel) {
        m_searchHit |= CursorOnCutLabel() ? 1 : 0;
        return;
    }
    if (DrawsEndArrows()) {
        DrawEndArrowPrecise(last, arc, m_pixel.Rect(), m_penMode);
    }
    FinishArcMarks();
}

void ElementWalk::FinishArcMarks() {
    if (m_collectCutPath && m_cutPath.Count() > 0) {
        DrawCutMarksOfRun();
    }
}

} // namespace display
