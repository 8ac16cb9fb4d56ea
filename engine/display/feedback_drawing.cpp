/*
 * Turns cursor positions, segments, rectangles and arcs into exclusive-or lines on the current
 * view. Pixel input goes through DrawClippedPixelLine and its 16-bit clip; input in drawing units
 * is mapped by ToPixel and clipped in doubles by ClipChord before it is narrowed. Single lines go
 * straight to DrawScreenLine, while an arc collects its chords between BeginPolylineBuffer and
 * EndPolylineBuffer. The view is read anew on each call, so repeating a call removes the shape
 * only while the view is unchanged.
 */
#include "engine/display/feedback_drawing.h"

#include <algorithm>
#include <cmath>

#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"
#include "engine/display/truncation.h"
#include "engine/model/integer_geometry.h"
#include "engine/model/window_clip.h"
#include "platform/angle_units.h"

namespace display {

namespace {

using platform::RadiansPerDegree;
// Keeps the argument of acos in FeedbackArcStep between 0.8 and 1, so even radius 0 gives a usable
// step, acos(0.8) = 36.87 degrees.
constexpr double MinimumArcPixels = 5;
// Takes over from the acos term at a radius of about 2918 pixels and limits a full turn to 240
// chords.
constexpr double MinimumArcStep = 1.5;
constexpr int SlantedReach = 5000; // half length of a slanted line of length 0

struct PixelD {
    double x = 0;
    double y = 0;
};

// The direct form of the view transform in doubles.
PixelD ToPixel(const ViewTransform& view, double x, double y) {
    return {(x - view.windowX0) * (view.pixelRight - view.pixelLeft) / view.windowWidth +
                view.pixelLeft,
            (y - view.windowY0) * (view.pixelTop - view.pixelBottom) / view.windowHeight +
                view.pixelBottom};
}

// ToPixel divides by both extents, so callers check this first.
bool CanMap(const ViewTransform& view) {
    return view.windowWidth != 0 && view.windowHeight != 0;
}

// The chord a-b clipped to the drawing window and truncated into the style's coordinates; false
// when it lies wholly outside.
bool ClipChord(const ViewTransform& view, PixelD a, PixelD b, ScreenLine& line) {
    // Clipping happens in doubles because a chord end far outside the window may not fit the
    // 16-bit coordinates it is truncated to below.
    const model::WindowRect window{
        static_cast<double>(view.pixelLeft), static_cast<double>(view.pixelBottom),
        static_cast<double>(view.pixelRight), static_cast<double>(view.pixelTop)};
    model::ElementRecord chord;
    chord.line.x1 = a.x;
    chord.line.y1 = a.y;
    chord.line.x2 = b.x;
    chord.line.y2 = b.y;
    if (model::ClipLineToWindow(window, chord) == 2) {
        return false;
    }
    line.x0 = TruncTo16(chord.line.x1);
    line.y0 = TruncTo16(chord.line.y1);
    line.x1 = TruncTo16(chord.line.x2);
    line.y1 = TruncTo16(chord.line.y2);
    return true;
}

bool IsFinite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

void DrawCrossLine(int x0, int y0, int x1, int y1) {
    DrawClippedPixelLine({0, 0, 0, 0, 0, 1, SolidDash, 0}, x0, y0, x1, y1);
}

void DrawSlantedLine(int16_t x, int16_t y, int16_t length, double angle) {
    // Dividing by 2.0 keeps the half pixel of an odd length: 21 gives 10.5. With length 20 and 45
    // degrees the ends lie 7.07 pixels from the centre in x and in y, before truncation.
    const double half = length == 0 ? SlantedReach : length / 2.0;
    const double c = std::cos(angle * RadiansPerDegree);
    const double s = std::sin(angle * RadiansPerDegree);
    DrawCrossLine(TruncToInt(x - half * c), TruncToInt(y - half * s), TruncToInt(x + half * c),
                  TruncToInt(y + half * s));
}

// The point of the arc at parameter angle t, in pixels.
PixelD ArcPixel(const ViewTransform& view, const model::ArcTail& arc, double t) {
    // t is the ellipse parameter, not the polar angle, when the radii differ. The point is built
    // on the unrotated axes, then turned about the centre, then mapped.
    double px = arc.ra * std::cos(t * RadiansPerDegree);
    double py = arc.rb * std::sin(t * RadiansPerDegree);
    if (arc.rotation != 0) {
        const double c = std::cos(arc.rotation * RadiansPerDegree);
        const double s = std::sin(arc.rotation * RadiansPerDegree);
        const double rx = px * c - py * s;
        py = px * s + py * c;
        px = rx;
    }
    return ToPixel(view, arc.cx + px, arc.cy + py);
}

} // namespace

CursorCrossShape& ProgramCursorCross() {
    static CursorCrossShape shape;
    return shape;
}

int16_t& ProgramCursorStyle() {
    static int16_t style = 0;
    return style;
}

void DrawCursorCross(int16_t x, int16_t y, int16_t style) {
    DisplayLayer& layer = Layer();
    CreateDisplayPens();
    const int16_t previous = layer.penMode;
    layer.penMode = PenModeXor;
    const ViewTransform& view = CurrentView();
    if (style == 0) {
        DrawCrossLine(x, view.pixelBottom, x, view.pixelTop);
        DrawCrossLine(view.pixelLeft, y, view.pixelRight, y);
    } else {
        const CursorCrossShape& shape = ProgramCursorCross();
        DrawSlantedLine(x, y, shape.firstLength, shape.firstAngle);
        // With equal angles the second line would run over the first and exclusive-or would wipe
        // out the shared pixels, so one line is drawn.
        if (shape.secondAngle != shape.firstAngle) {
            DrawSlantedLine(x, y, shape.secondLength, shape.secondAngle);
        }
    }
    // The pen mode belongs to the shared layer; later drawing would stay in exclusive-or if it
    // were not put back.
    layer.penMode = previous;
}

void DrawClippedPixelLine(const ScreenLine& style, int x0, int y0, int x1, int y1) {
    const ViewTransform& view = CurrentView();
    // The ends are narrowed before the clip. A slanted line reaching 5000 pixels fits 16 bits for
    // centres up to 27767.
    model::Segment16 segment{TruncTo16(x0), TruncTo16(y0), TruncTo16(x1), TruncTo16(y1)};
    const model::Window16 window{view.pixelLeft, view.pixelBottom, view.pixelRight, view.pixelTop};
    if (model::ClipSegment16(segment, window) == 2) {
        return;
    }
    ScreenLine line = style;
    line.x0 = segment.x1;
    line.y0 = segment.y1;
    line.x1 = segment.x2;
    line.y1 = segment.y2;
    DrawScreenLine(line);
}

void DrawFeedbackLine(const ScreenLine& style, double x0, double y0, double x1, double y1) {
    const ViewTransform& view = CurrentView();
    if (!IsFinite({x0, y0, x1, y1}) || !CanMap(view)) {
        return;
    }
    ScreenLine line = style;
    if (ClipChord(view, ToPixel(view, x0, y0), ToPixel(view, x1, y1), line)) {
        DrawScreenLine(line);
    }
}

void DrawFeedbackRectangle(double x0, double y0, double x1, double y1) {
    DrawFeedbackLine(FeedbackOutline, x0, y0, x0, y1);
    DrawFeedbackLine(FeedbackOutline, x1, y1, x0, y1);
    DrawFeedbackLine(FeedbackOutline, x1, y1, x1, y0);
    DrawFeedbackLine(FeedbackOutline, x1, y0, x0, y0);
}

double FeedbackArcStep(double radiusPixels) {
    // For 100 pixels the step is acos(0.99) = 8.11 degrees, which leaves the middle of a chord
    // about a quarter of a pixel off the arc.
    const double s = std::max(radiusPixels, MinimumArcPixels);
    return std::max(std::acos((s - 1) / s) * platform::DegreesPerRadian, MinimumArcStep);
}

void DrawFeedbackEllipticArc(model::ArcTail arc) {
    const ViewTransform& view = CurrentView();
    if (!IsFinite({arc.cx, arc.cy, arc.ra, arc.rb, arc.start, arc.sweep, arc.rotation}) ||
        !CanMap(view)) {
        return;
    }
    arc.sweep = std::clamp(arc.sweep, -platform::FullTurnDegrees, platform::FullTurnDegrees);
    // The larger radius is measured with the horizontal scale alone; the sign a negative window
    // width would bring is dropped when the step is taken.
    const double radiusPixels = std::max(std::abs(arc.ra), std::abs(arc.rb)) *
                                (view.pixelRight - view.pixelLeft) / view.windowWidth;
    const double step = FeedbackArcStep(std::abs(radiusPixels));
    const double end = arc.start + arc.sweep;
    const double direction = arc.sweep < 0 ? -1 : 1;
    // The checks that can return come before this line, so each buffer begun here is also ended.
    BeginPolylineBuffer();
    SelectPolylinePen(FeedbackOutline);
    PixelD previous = ArcPixel(view, arc, arc.start);
    auto chordTo = [&](PixelD next) {
        ScreenLine line = FeedbackOutline;
        if (ClipChord(view, previous, next, line)) {
            AddLineToPolyline(line);
        }
        // Moves on even when the chord was clipped away, so the next one starts at its true point
        // and the arc can re-enter the window.
        previous = next;
    };
    // Counted rather than accumulated, so the chords of one turn stay bounded.
    const int chords = static_cast<int>(std::abs(arc.sweep) / step);
    for (int i = 1; i <= chords; ++i) {
        const double t = arc.start + direction * step * i;
        // Stops a step that lands on the end: a sweep of 90 with step 1.5 counts 60 chords, and
        // the 60th would be followed by one of no length. With step 8.11 it counts 11 and the loop
        // stops at about 89.2 degrees.
        if (direction * (t - end) >= 0) {
            break;
        }
        chordTo(ArcPixel(view, arc, t));
    }
    // The last chord goes to the exact end angle, whatever remainder the steps left.
    chordTo(ArcPixel(view, arc, end));
    EndPolylineBuffer();
}

} // namespace display
