// The 2-D loop of the viewer: the records an undo or redo has just brought back, drawn on the
// plane as the engine draws a drawing, without projection.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "engine/display/dib_decoder.h"
#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"
#include "engine/display/truncation.h"
#include "engine/display/view_transform.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"
#include "engine/model/element_list_context.h"
#include "engine/model/element_side_tables.h"
#include "viewer/path_elements.h"
#include "viewer/path_renderer.h"
#include "viewer/render_frame.h"
#include "viewer/viewer_draw_state.h"
#include "viewer/viewer_screen_lines.h"
#include "viewer/viewer_text.h"
#include "viewer/walk_core.h"

namespace viewer {

namespace {

// Line type of auxiliary records that are neither drawn nor searched.
constexpr uint8_t HiddenAuxiliary = 1;
// Point mark sizes from this value up suppress the cross altogether.
constexpr int16_t NoCrossMarkSize = 500;
// Device rectangles of the device's own circle and arc calls stay inside this.
constexpr double DeviceArcLimit = 16000;
// Degrees; a sweep of this size or more, in either direction, is drawn as a whole ellipse.
constexpr double FullCircle = 360;
constexpr double HalfCircle = 180;
// Integer pixels beyond this size are left to the doubles.
constexpr int64_t IntegerPixelLimit = 16000;
// Texts narrower than this (quarter pixels) take the small-text path.
constexpr int32_t SmallTextWidth = 24;

// Display caches (logical units) to drawing-window pixels, truncating.
struct CacheMapping {
    const display::ViewTransform& view;

    // Guards the divisions below, so it has to be asked before any of the mapping methods is
    // called.
    bool Usable() const { return view.logicalWidth != 0 && view.logicalHeight != 0; }
    // Multiplies in 64 bits before dividing, so that small lengths survive: over 1000 logical
    // units on 800 pixels, 5 gives 4000 / 1000 = 4, while 1 gives 0.
    int64_t ScaleX(int64_t v) const { return v * view.pixelWidth / view.logicalWidth; }
    int64_t ScaleY(int64_t v) const { return v * view.pixelHeight / view.logicalHeight; }
    int64_t X(int64_t lx) const { return ScaleX(lx - view.logicalX0) + view.pixelLeft; }
    int64_t Y(int64_t ly) const { return ScaleY(ly - view.logicalY0) + view.pixelBottom; }
};

// Walks a range of an element list and either draws each record or tests it against the search of
// the request. Run brackets the loop with Begin and End; Handle filters a record, decodes it and
// passes it to the method for its type. Those methods share m_line, the current line style, and
// m_found, the hit of the current record.
class IncrementalWalk : public WalkCore {
public:
    explicit IncrementalWalk(const model::DrawRequest& request) : WalkCore(request, true) {}

    int32_t Run(const model::ElementList& list, int32_t first, int32_t last);

private:
    bool Passes(const model::StoredElementRecord& stored) const;
    // True when the search has found the record.
    bool Handle(const model::StoredElementRecord& stored);
    void Line(const model::ElementRecord& record, const model::StoredElementRecord& stored);
    // The line's display cache in drawing-window pixels; false when the line is not wholly
    // inside its cache's window or a pixel would leave +-16000.
    bool MapLineCache(const model::StoredElementRecord& stored, int (&pixels)[4]) const;
    void Auxiliary(const model::ElementRecord& record);
    void Cross(const display::ScreenLine& at);
    void Arc(const model::ElementRecord& record, int16_t visibility);
    bool DeviceArc(const model::ElementRecord& record);
    void ArcChords(const model::ElementRecord& record);
    void Text(const model::ElementRecord& record, const model::StoredElementRecord& stored);
    // The display cache of a text mapped into drawing-window pixels, outside high zoom.
    SmallTextMetrics SmallMetrics(const model::TextDisplayCache& cache) const;
    void Bitmap(const model::ElementRecord& record);
    model::WindowRect WorldWindow() const {
        return {m_frame.wx0, m_frame.wy0, m_frame.wx0 + m_frame.ww, m_frame.wy0 + m_frame.wh};
    }
};

// Both ends of the range are included; backwards, 3 to 5 is visited as 5, 4, 3. Returns the index
// of the first record that meets the search, or -1 when none does or Begin refuses.
int32_t IncrementalWalk::Run(const model::ElementList& list, int32_t first, int32_t last) {
    if (!Begin()) {
        return -1;
    }
    if (Drawing()) {
        m_handover.Apply(m_line, m_pen);
    }
    const bool backwards = (m_request.flags & model::DrawRequestBackwards) != 0;
    const int32_t step = backwards ? -1 : 1;
    const model::CElementIterator iterator(list);
    int32_t found = -1;
    for (int32_t i = backwards ? last : first; backwards ? i >= first : i <= last; i += step) {
        // Cleared for every record, so that a hit is credited to the record that made it.
        m_found = false;
        // An index outside the list ends the walk instead of being skipped, so a backwards walk
        // visits nothing unless last is below recordCount.
        if (i < 0 || i >= list.recordCount) {
            break;
        }
        if (Handle(iterator.GetRecord(i))) {
            found = i;
            break;
        }
    }
    // Reached after a hit too, because the loop breaks rather than returns; only a refused Begin
    // skips it.
    End();
    return found;
}

// Works on the stored form alone, so rejected records are never decoded.
bool IncrementalWalk::Passes(const model::StoredElementRecord& stored) const {
    if (stored.State() != model::StateAdded || stored.VisibilityCode() == 2) {
        return false;
    }
    const model::ElementType type = stored.Type();
    if (type == model::ElementType::Auxiliary && stored.Pen() == 0) {
        return false;
    }
    if (!LayerPassesMask(stored.Layer(), m_request.layerMask)) {
        return false;
    }
    // Auxiliary records are exempt from the pen display switches; for them only pen 0, rejected
    // above, counts as hidden.
    return type == model::ElementType::Auxiliary ||
           m_state.document.layerDisplay.IsPenShown(stored.Pen());
}

// False covers a record that was filtered out as well as one that was handled without a hit, so
// Run goes on in both cases.
bool IncrementalWalk::Handle(const model::StoredElementRecord& stored) {
    if (!Passes(stored)) {
        return false;
    }
    model::ElementRecord record;
    stored.ReadRecord(record);
    // NaN or infinite coordinates must not reach the pixel mapping, where they would be converted
    // to integers.
    if (!HasFiniteGeometry(record)) {
        return false;
    }
    switch (record.type) {
    case model::ElementType::Line:
        Line(record, stored);
        break;
    case model::ElementType::Auxiliary:
        Auxiliary(record);
        break;
    case model::ElementType::Arc:
        Arc(record, stored.VisibilityCode());
        break;
    case model::ElementType::Text:
        Text(record, stored);
        break;
    case model::ElementType::Bitmap:
        Bitmap(record);
        break;
    default:
        return false;
    }
    return MeetsSearch();
}

// Prefers the integer pixels of the display cache and falls back to mapping the record's own
// coordinates as doubles.
void IncrementalWalk::Line(const model::ElementRecord& record,
                           const model::StoredElementRecord& stored) {
    // m_line outlives the record and Auxiliary puts its own dash there, so the solid style is set
    // again for each line.
    m_line.dash = display::SolidDash;
    StartRecord(record);
    int p[4] = {};
    if (MapLineCache(stored, p)) {
        Segment(p[0], p[1], p[2], p[3], true);
        return;
    }
    const model::LineTail& l = record.line;
    Segment(m_frame.MapX(l.x1), m_frame.MapY(l.y1), m_frame.MapX(l.x2), m_frame.MapY(l.y2), true);
}

// On false the array may be partly filled, as when only the third value is beyond the limit, so
// the caller must not use it. Exactly 16000 still passes.
bool IncrementalWalk::MapLineCache(const model::StoredElementRecord& stored,
                                   int (&pixels)[4]) const {
    const CacheMapping map{display::CurrentView()};
    if (m_frame.highZoom || stored.VisibilityCode() != 0 || !map.Usable()) {
        return false;
    }
    const model::LineDisplayCache cache = stored.LineCache();
    const int64_t mapped[4] = {map.X(cache.x1), map.Y(cache.y1), map.X(cache.x2), map.Y(cache.y2)};
    for (size_t i = 0; i < 4; ++i) {
        if (mapped[i] > IntegerPixelLimit || mapped[i] < -IntegerPixelLimit) {
            return false;
        }
        pixels[i] = static_cast<int>(mapped[i]);
    }
    return true;
}

void IncrementalWalk::Auxiliary(const model::ElementRecord& record) {
    if (record.lineType == HiddenAuxiliary) {
        return;
    }
    m_line.dash = RapidMoveDash;
    StartRecord(record);
    const model::LineTail& l = record.line;
    // Clipping changes the line it is given, so it works on a copy and m_line keeps the style
    // only.
    display::ScreenLine line = m_line;
    const int clip = ClipToScreenLine(m_frame.Rect(), m_frame.MapX(l.x1), m_frame.MapY(l.y1),
                                      m_frame.MapX(l.x2), m_frame.MapY(l.y2), line);
    // When the clipped ends fall on one pixel there is no length to show, and a cross marks the
    // spot. Clip result 2 means nothing lies in the window.
    if (Drawing() && clip != 2 && line.x0 == line.x1 && line.y0 == line.y1) {
        Cross(line);
        return;
    }
    SegmentAsIs(m_line, m_frame.MapX(l.x1), m_frame.MapY(l.y1), m_frame.MapX(l.x2),
                m_frame.MapY(l.y2));
}

// Draws two diagonals through the pixel. The mark size is added to pixel coordinates, so the cross
// keeps its size at every zoom: x 100 with size 3 runs from 97 to 104.
void IncrementalWalk::Cross(const display::ScreenLine& at) {
    const int m = m_state.document.pointMarkSize;
    if (m >= NoCrossMarkSize) {
        return;
    }
    display::ScreenLine stroke = m_line;
    // The dash of the auxiliary line would break up such short strokes; the change stays in the
    // copy.
    stroke.dash = display::SolidDash;
    m_handover.Apply(stroke, m_pen);
    const double x = at.x0;
    const double y = at.y0;
    for (const double sign : {1.0, -1.0}) {
        display::ScreenLine part = stroke;
        if (ClipToScreenLine(m_frame.Rect(), x - m, y - sign * m, x + m + 1, y + sign * (m + 1),
                             part) != 2) {
            ViewerAddLineToPolyline(part);
        }
    }
}

void IncrementalWalk::Arc(const model::ElementRecord& record, int16_t visibility) {
    if (model::ClassifyElementInWindow(record, WorldWindow()) == 2) {
        return;
    }
    StartRecord(record);
    // The device call takes an upright box and a plain pen, so rotated or dashed arcs, search
    // walks and arcs not wholly visible go through chords instead.
    const bool deviceArc = !m_frame.highZoom && visibility == 0 && record.arc.rotation == 0 &&
                           Drawing() && ViewerState().fastDraw2 && !m_dashPattern;
    if (!deviceArc || !DeviceArc(record)) {
        ArcChords(record);
    }
}

// False means that the arc has not been drawn and the caller has to draw it as chords.
bool IncrementalWalk::DeviceArc(const model::ElementRecord& record) {
    const model::ArcTail& arc = record.arc;
    const double cx = m_frame.MapX(arc.cx);
    const double cy = m_frame.MapY(arc.cy);
    const double rx = m_frame.ScaleX(arc.ra);
    const double ry = m_frame.ScaleY(arc.rb);
    const auto within = [](double v) { return std::fabs(v) <= DeviceArcLimit; };
    // Tests all four edges of the box, not just the centre, since a large radius can carry an edge
    // past the limit while the centre is on screen.
    if (!within(cx - rx) || !within(cx + rx) || !within(cy - ry) || !within(cy + ry)) {
        return false;
    }
    const ArcPoint s = ArcPointAt(arc, arc.start);
    const ArcPoint e = ArcPointAt(arc, arc.start + arc.sweep);
    const double sx = m_frame.MapX(s.x);
    const double sy = m_frame.MapY(s.y);
    const double ex = m_frame.MapX(e.x);
    const double ey = m_frame.MapY(e.y);
    // Ends this close may truncate to one device point, which cannot tell a tiny arc from a full
    // turn, so a segment stands in. The sweep test keeps out arcs such as 359 degrees, whose ends
    // also nearly meet.
    if (std::fabs(arc.sweep) < HalfCircle && std::fabs(sx - ex) <= 1 && std::fabs(sy - ey) <= 1) {
        Segment(sx, sy, ex, ey, true);
        return true;
    }
    display::DisplayLayer& layer = display::Layer();
    if (layer.currentDrawDC == nullptr || layer.polyline.dashed) {
        return false;
    }
    // Segments still waiting in the buffer belong to earlier records and must reach the device
    // first to keep the drawing order.
    display::FlushPolylineBuffer();
    const int height = display::CurrentView().pixelHeight;
    // Device y grows downwards, so the upper edge comes from cy + ry: with height 600, cy 200 and
    // ry 50 the box runs from 350 to 450.
    const platform::DeviceRect box{
        display::TruncToInt(cx - rx), height - display::TruncToInt(cy + ry),
        display::TruncToInt(cx + rx), height - display::TruncToInt(cy - ry)};
    if (std::fabs(arc.sweep) >= FullCircle) {
        return layer.currentDrawDC->Ellipse(box);
    }
    platform::DevicePoint from{display::TruncToInt(sx), height - display::TruncToInt(sy)};
    platform::DevicePoint to{display::TruncToInt(ex), height - display::TruncToInt(ey)};
    // The device runs its arcs counter-clockwise.
    if (arc.sweep < 0) {
        // A clockwise arc covers the same curve when run from its end: start 90 with sweep -90 is
        // drawn from 0 to 90.
        std::swap(from, to);
    }
    return layer.currentDrawDC->Arc(box, from, to);
}

void IncrementalWalk::ArcChords(const model::ElementRecord& record) {
    const model::ArcTail& arc = record.arc;
    bool first = true;
    double px = 0;
    double py = 0;
    // The larger radius in pixels sets the angle steps. The first angle only stores a point, and
    // each later one adds a chord from the point before.
    StepArcAngles(m_frame.ScaleX(std::max(arc.ra, arc.rb)), arc.start, arc.sweep, true,
                  [&](double angle) {
                      const ArcPoint p = ArcPointAt(arc, angle);
                      const double x = m_frame.MapX(p.x);
                      const double y = m_frame.MapY(p.y);
                      if (!first) {
                          Segment(px, py, x, y, true);
                      }
                      px = x;
                      py = y;
                      first = false;
                  });
}

void IncrementalWalk::Text(const model::ElementRecord& record,
                           const model::StoredElementRecord& stored) {
    const int visibility = model::ClassifyElementInWindow(record, WorldWindow());
    if (record.text.string.empty() || visibility == 2) {
        return;
    }
    StartRecord(record);
    ViewerTextJob job;
    job.text = &record;
    job.frame = m_frame;
    job.requestFlags = m_request.flags;
    job.searchMode = m_request.searchMode;
    job.line = m_line;
    // The stored code and the fresh window test must both be 0 before the cached metrics are used.
    const bool inside = !m_frame.highZoom && stored.VisibilityCode() == 0 && visibility == 0;
    const SmallTextMetrics metrics = inside ? SmallMetrics(stored.TextCache()) : SmallTextMetrics{};
    if (inside && metrics.w4 < SmallTextWidth) {
        ViewerDrawSmallText(job, metrics);
    } else {
        ViewerDrawStrokeText(job);
    }
    m_found = m_found || job.found;
}

SmallTextMetrics IncrementalWalk::SmallMetrics(const model::TextDisplayCache& cache) const {
    const CacheMapping map{display::CurrentView()};
    SmallTextMetrics m;
    if (!map.Usable()) {
        // Not below the limit Text compares with, so without a usable view the text is drawn as
        // strokes.
        m.w4 = SmallTextWidth;
        return m;
    }
    m.x = static_cast<int32_t>(map.X(cache.x));
    m.y = static_cast<int32_t>(map.Y(cache.y));
    m.w4 = static_cast<int32_t>(map.ScaleX(cache.width));
    m.h4 = static_cast<int32_t>(map.ScaleY(cache.height));
    m.sx4 = static_cast<int32_t>(map.ScaleX(cache.spacingX));
    m.sy4 = static_cast<int32_t>(map.ScaleY(cache.spacingY));
    m.angle100 = cache.direction;
    m.slant100 = cache.slant;
    return m;
}

void IncrementalWalk::Bitmap(const model::ElementRecord& record) {
    StartRecord(record);
    const model::BitmapTail& b = record.bitmap;
    const double x1 = m_frame.MapX(b.x1);
    const double y1 = m_frame.MapY(b.y1);
    const double x2 = m_frame.MapX(b.x2);
    const double y2 = m_frame.MapY(b.y2);
    const model::WindowRect rect = m_frame.Rect();
    // Assumes x1, y1 is the lower corner in both axes. A bitmap that only touches the window's
    // edge is not outside.
    const bool outside = x1 > rect.x1 || y1 > rect.y1 || x2 < rect.x0 || y2 < rect.y0;
    const bool inside = x1 >= rect.x0 && y1 >= rect.y0 && x2 <= rect.x1 && y2 <= rect.y1;
    if (!Drawing()) {
        // The search needs just the rectangle, so it is answered before the image is decoded: 2
        // outside, 0 wholly inside, 1 across the edge.
        ApplySearch(outside ? 2 : inside ? 0 : 1);
        return;
    }
    platform::DrawDevice* device = display::Layer().currentDrawDC;
    const std::optional<display::DibImage> image =
        display::DecodeDib(model::GlobalBitmapBlocks().Find(b.blockId));
    if (outside || device == nullptr || !image) {
        return;
    }
    display::FlushPolylineBuffer();
    const int height = display::CurrentView().pixelHeight;
    const int left = display::TruncToInt(x1);
    const int top = height - display::TruncToInt(y2);
    // Both corners are truncated before subtracting: x from 10.9 to 20.2 gives left 10 and right
    // 20. The top comes from y2, the upper edge in upward pixels.
    const platform::DeviceRect destination{
        left, top, left + std::abs(display::TruncToInt(x2) - left),
        top + std::abs(display::TruncToInt(y1) - display::TruncToInt(y2))};
    // Erasing covers the same rectangle with screen colour 0, and only when the image could be
    // decoded, as for drawing.
    if (m_request.penMode == model::PenModeErase) {
        device->StretchImage(destination, platform::SolidImage(display::ScreenColor(0)));
    } else {
        device->StretchImage(destination, *image);
    }
}

} // namespace

int32_t ViewerDrawElementRange(const model::ElementList& list, int32_t first, int32_t last,
                               const model::DrawRequest& request) {
    IncrementalWalk walk(request);
    return walk.Run(list, first, last);
}

} // namespace viewer
