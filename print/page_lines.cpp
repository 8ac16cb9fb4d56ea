/*
 * Turns the segments of page elements into clipped, joined polylines on the print device or in the
 * PDF content. Callers set the segment and element in the one shared PageState;
 * AddPageDashedSegment cuts a segment into dashes and passes each to AddPageLineSegment, which
 * clips it, changes the pen and queues its points until a flush writes them. CreatePagePens must
 * come before the drawing and EndPageRendering after it. PreparePageDashPattern must have returned
 * 0 before a dashed segment is added.
 */
#include "print/page_lines.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/display/truncation.h"
#include "print/page_geometry.h"
#include "print/page_pens.h"
#include "print/pdf_document.h"
#include "print/pdf_number.h"

namespace print {

namespace {

// Where each dashed line type keeps its weights in the dash table, and its pitch in paper
// millimetres when the stored one is too small.
struct DashSlots {
    int first = 0;
    int count = 0;
    double defaultPitch = 0;
};
// Indexed by line type, with type 0 having no dashes. The counts are even because weights
// alternate between dash and gap, and AddPageDashedSegment steps through them in pairs.
constexpr std::array<DashSlots, 8> LineTypeDashSlots = {{
    {0, 0, 0},
    {4, 2, 1},
    {6, 4, 5},
    {10, 6, 5},
    {16, 2, 3},
    {18, 2, 3},
    {20, 4, 15},
    {24, 6, 15},
}};

// A segment that would be cut into more pieces than this is drawn solid: a pitch far below a
// pixel shows as a solid line anyway, and cutting it would take one step per piece.
constexpr double MaxDashPieces = 1e6;

// The flip is done in 64 bits and clamped: vertRes 1000 with y at INT32_MIN gives 2147484647,
// which becomes INT32_MAX instead of wrapping.
platform::DevicePoint RowPoint(const PageRenderState& state, int32_t x, int32_t y) {
    const int64_t row = static_cast<int64_t>(state.job->vertRes) - y - 1;
    return {x, static_cast<int>(std::clamp<int64_t>(row, INT32_MIN, INT32_MAX))};
}

PageClipRect TileRect(const PageRenderState& state) {
    const PrintDeviceRect& tile = state.print->tileDeviceRect;
    return {tile.x0, tile.y0, tile.x1, tile.y1};
}

// For PDF, pens above the range share the last slot, so pdfPenTexts needs PagePenCount + 1
// entries. On a device an out-of-range pen selects nothing but is still recorded as current.
void SelectPagePen(PageRenderState& state, int pen) {
    if (state.pdf != nullptr) {
        // A page changes pens often and every change writes the same lines again.
        const size_t slot = static_cast<size_t>(std::clamp(pen, 0, PagePenCount));
        std::string& text = state.pdfPenTexts[slot];
        if (text.empty()) {
            text = PdfStrokePenText(*state.print, pen);
        }
        state.pdf->WriteContentLine(text);
    } else if (state.job->printDC != nullptr && pen >= 0 && pen < PagePenCount) {
        state.job->printDC->SelectPen(state.pens[static_cast<size_t>(pen)]);
    }
    state.currentPen = static_cast<int16_t>(pen);
}

// "x y" of the point in PDF coordinates.
void AppendPdfPoint(std::string& out, const PageRenderState& state,
                    const platform::DevicePoint& point) {
    const double y = static_cast<double>(state.job->vertRes) - point.y - 1;
    AppendPdfFixed4(out, PdfXOf(state, point.x));
    out += ' ';
    AppendPdfFixed4(out, PdfYOf(state, y));
}

const DashSlots& SlotsOf(int lineType) {
    return LineTypeDashSlots[static_cast<size_t>(lineType)];
}

// A reference, so that a default pitch is written back into the element itself.
double& StoredPitch(model::ElementRecord& element) {
    return element.type == model::ElementType::Arc ? element.arc.pitch : element.line.pitch;
}

// Hands one piece of a dashed segment on as a segment of its own.
void AddDashPiece(PageRenderState& state, double x1, double y1, double x2, double y2) {
    state.segment = {display::TruncToInt(x1), display::TruncToInt(y1), display::TruncToInt(x2),
                     display::TruncToInt(y2)};
    AddPageLineSegment();
}

// How much the first dash of a fresh pattern is shortened so that the segment starts and ends
// with equal partial dashes; negative when the whole segment is one dash.
double CentringShift(double b0, double pitch, double length) {
    double shift = 0;
    if (length <= b0) {
        if (length <= pitch - b0) {
            return -1;
        }
        shift = b0 - (length - (pitch - b0)) / 2;
    } else {
        const double rest = length - pitch * std::trunc(length / pitch);
        shift = b0 >= rest ? (b0 - rest) / 2 : (pitch - rest + b0) / 2;
    }
    // A shift beyond the first dash means the segment would end in a gap, so the pattern then
    // starts with its full dash.
    return shift > b0 ? 0 : shift;
}

} // namespace

PageRenderState& PageState() {
    static PageRenderState state;
    return state;
}

void CreatePagePens() {
    PageRenderState& state = PageState();
    for (int pen = 0; pen < PagePenCount; ++pen) {
        state.pens[static_cast<size_t>(pen)] = PagePen(*state.print, *state.job, pen);
    }
    state.pensCreated = true;
    state.pdfPenTexts = {};
    state.points.clear();
    state.points.reserve(PolylineCapacity);
    // Matches no pen from 0 up, so the first segment selects its pen.
    state.currentPen = -1;
    if (platform::DrawDevice* dc = state.job->printDC) {
        dc->MoveTo(0, 0);
        dc->SelectBrush({platform::BrushStyle::Null, platform::White});
    }
}

void EndPageRendering() {
    PageRenderState& state = PageState();
    // Flushed before the plain pen is selected, or the last polyline would be drawn with that pen.
    FlushPendingPolyline();
    state.points.clear();
    if (platform::DrawDevice* dc = state.job->printDC) {
        dc->SelectPen({platform::PenStyle::Solid, 0, platform::Black});
    }
    state.pensCreated = false;
}

void FlushPendingPolyline() {
    PageRenderState& state = PageState();
    if (!state.points.empty()) {
        FlushPagePolyline(state.job->printDC, state.points);
        state.points.clear();
    }
}

// A PDF takes precedence over the device. Its path starts with "m", goes on with "l" and is
// stroked by "S". Returns 1 only when the device's Polyline was called.
int FlushPagePolyline(platform::DrawDevice* dc, std::span<const platform::DevicePoint> points) {
    PageRenderState& state = PageState();
    if (state.pdf != nullptr) {
        // One write for the whole path, in a buffer kept from path to path.
        std::string& path = state.pathText;
        path.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            AppendPdfPoint(path, state, points[i]);
            path += i == 0 ? " m\n" : " l\n";
        }
        path += 'S';
        state.pdf->WriteContentLine(path);
        return 0;
    }
    if (dc == nullptr) {
        return 0;
    }
    dc->Polyline(points);
    return 1;
}

void AddPageLineSegment() {
    PageRenderState& state = PageState();
    // Clipping works on a copy, so state.segment keeps its full length.
    PageSegment segment = state.segment;
    if (ClipPageSegment(segment, TileRect(state)) == 2) {
        return;
    }
    if (state.job->countOnly) {
        state.job->tileHasContent = 1;
        return;
    }
    if (state.element.pen != state.currentPen) {
        // Queued points belong to the old pen and must be drawn before it is replaced.
        FlushPendingPolyline();
        SelectPagePen(state, state.element.pen);
    }
    const platform::DevicePoint first = RowPoint(state, segment.x1, segment.y1);
    const platform::DevicePoint second = RowPoint(state, segment.x2, segment.y2);
    std::vector<platform::DevicePoint>& points = state.points;
    // A segment sharing either end with the queue's last point adds just its other end: after
    // (10,5), the segment (20,5)-(10,5) adds (20,5). A full queue is flushed and restarted with
    // both points, so the line has no break.
    if (!points.empty() && points.size() < PolylineCapacity) {
        if (points.back() == first) {
            points.push_back(second);
            return;
        }
        if (points.back() == second) {
            points.push_back(first);
            return;
        }
    }
    FlushPendingPolyline();
    points.push_back(first);
    points.push_back(second);
}

int PageOutcode(int32_t x, int32_t y, const PageClipRect& rect) {
    int code = 0;
    if (x < rect.x0) {
        code |= 1;
    } else if (x > rect.x1) {
        code |= 2;
    }
    if (y < rect.y0) {
        code |= 4;
    } else if (y > rect.y1) {
        code |= 8;
    }
    return code;
}

// The products are formed in 64 bits: two far points of a page tile multiply beyond 32 bits.
int32_t PageSegmentXAtY(const PageSegment& segment, int32_t y) {
    if (segment.y2 == segment.y1) {
        return segment.x1;
    }
    const int64_t dx = static_cast<int64_t>(segment.x2) - segment.x1;
    const int64_t dy = static_cast<int64_t>(segment.y2) - segment.y1;
    // Multiplying before dividing keeps the precision of whole pixels: on (0,0)-(10,3), y 1 gives
    // 10 * 1 / 3 = 3.
    return static_cast<int32_t>(segment.x1 + dx * (static_cast<int64_t>(y) - segment.y1) / dy);
}

int32_t PageSegmentYAtX(const PageSegment& segment, int32_t x) {
    if (segment.x2 == segment.x1) {
        return segment.y1;
    }
    const int64_t dx = static_cast<int64_t>(segment.x2) - segment.x1;
    const int64_t dy = static_cast<int64_t>(segment.y2) - segment.y1;
    return static_cast<int32_t>(segment.y1 + dy * (static_cast<int64_t>(x) - segment.x1) / dx);
}

// Each pass moves one outside end onto one edge, then finds its code again, as it may still be
// outside on the other axis. In a rectangle from 0 to 100, (-10,50)-(50,110) has codes 1 and 8;
// the first end moves to (0,60), the second to (40,100), and the result is 1. It is 0 when nothing
// moved and 2 when both ends lie beyond the same edge.
int ClipPageSegment(PageSegment& segment, const PageClipRect& rect) {
    int code1 = PageOutcode(segment.x1, segment.y1, rect);
    int code2 = PageOutcode(segment.x2, segment.y2, rect);
    int result = 0;
    while ((code1 | code2) != 0) {
        if ((code1 & code2) != 0) {
            return 2;
        }
        const bool moveFirst = code1 != 0;
        const int code = moveFirst ? code1 : code2;
        int32_t x = 0;
        int32_t y = 0;
        if (code & 1) {
            x = rect.x0;
            y = PageSegmentYAtX(segment, x);
        } else if (code & 2) {
            x = rect.x1;
            y = PageSegmentYAtX(segment, x);
        } else if (code & 4) {
            y = rect.y0;
            x = PageSegmentXAtY(segment, y);
        } else {
            y = rect.y1;
            x = PageSegmentXAtY(segment, y);
        }
        if (moveFirst) {
            segment.x1 = x;
            segment.y1 = y;
            code1 = PageOutcode(x, y, rect);
        } else {
            segment.x2 = x;
            segment.y2 = y;
            code2 = PageOutcode(x, y, rect);
        }
        result = 1;
    }
    return result;
}

// Returns 0 when the breaks are ready and 1 when there is no usable pattern, leaving the old
// breaks and phase in place. The negated comparisons also turn away a NaN.
int16_t PreparePageDashPattern() {
    PageRenderState& state = PageState();
    model::ElementRecord& element = state.element;
    const PrintState& print = *state.print;
    const int lineType = element.lineType;
    double& pitch = StoredPitch(element);
    if (lineType >= 1 && lineType <= 7 && pitch < 0.1 * print.scale) {
        pitch = SlotsOf(lineType).defaultPitch * print.scale;
    }
    const double v = state.logicalHeight != 0 && print.paperLimits.height != 0
                         ? pitch * (print.logicalExtentY / print.paperLimits.height) *
                               state.deviceHeight / state.logicalHeight
                         : 0;
    if (!(v > 0) || lineType < 1 || lineType > 7) {
        return 1;
    }
    const DashSlots& slots = SlotsOf(lineType);
    double total = 0;
    for (int i = 0; i < slots.count; ++i) {
        total += print.dashPatterns[static_cast<size_t>(slots.first + i)];
    }
    if (!(total > 0)) {
        return 1;
    }
    // The breaks are running totals, so the last one equals the pitch: weights 3 and 1 with v 20
    // give 15 and 20.
    double sum = 0;
    for (int i = 0; i < slots.count; ++i) {
        sum += print.dashPatterns[static_cast<size_t>(slots.first + i)];
        state.dashBreaks[static_cast<size_t>(i)] = sum / total * v;
    }
    state.dashCount = static_cast<int16_t>(slots.count);
    state.dashPhase = 0;
    return 0;
}

void AddPageDashedSegment() {
    PageRenderState& state = PageState();
    // Copied because every piece overwrites state.segment.
    const PageSegment segment = state.segment;
    double px = segment.x1;
    double py = segment.y1;
    const double dx = static_cast<double>(segment.x2) - segment.x1;
    const double dy = static_cast<double>(segment.y2) - segment.y1;
    double length = std::hypot(dx, dy);
    const double pitch = state.dashBreaks[static_cast<size_t>(state.dashCount - 1)];
    if (length == 0 || state.dashCount < 2 || length / pitch > MaxDashPieces) {
        AddPageLineSegment();
        return;
    }
    const double ux = dx / length;
    const double uy = dy / length;
    double shift = 0;
    // Only a segment that begins a fresh pattern is centred. Otherwise the phase left by the
    // previous segment carries on, so dashes run through the corners of a curve.
    bool centring = state.dashPhase == 0;
    if (centring) {
        shift = CentringShift(state.dashBreaks[0], pitch, length);
        if (shift < 0) {
            AddPageLineSegment();
            state.dashPhase = length;
            return;
        }
    }
    double& phase = state.dashPhase;
    for (;;) {
        for (int i = 0; i + 1 < state.dashCount; i += 2) {
            const double dashEnd = state.dashBreaks[static_cast<size_t>(i)];
            if (phase < dashEnd) {
                double piece = dashEnd - phase;
                // The first dash is cut by the shift while the phase still jumps to its end. With
                // breaks 6 and 10 and length 34, dashes cover 0-5, 9-15, 19-25 and 29-34, and a
                // phase of 5 is left for the next segment. CentringShift keeps this piece shorter
                // than the segment, so no length test is needed.
                if (centring) {
                    piece = dashEnd - shift - phase;
                    centring = false;
                } else if (phase + length <= dashEnd) {
                    AddDashPiece(state, px, py, px + length * ux, py + length * uy);
                    phase += length;
                    return;
                }
                AddDashPiece(state, px, py, px + piece * ux, py + piece * uy);
                px += piece * ux;
                py += piece * uy;
                length -= piece;
                phase = dashEnd;
                if (length <= 0) {
                    phase = phase >= pitch ? 0 : phase;
                    return;
                }
            }
            const double gapEnd = state.dashBreaks[static_cast<size_t>(i + 1)];
            if (phase < gapEnd) {
                if (phase + length <= gapEnd) {
                    phase += length;
                    // Ending exactly with the pattern resets the phase, so the next segment is
                    // centred afresh.
                    if (phase >= pitch) {
                        phase = 0;
                    }
                    return;
                }
                px += (gapEnd - phase) * ux;
                py += (gapEnd - phase) * uy;
                length -= gapEnd - phase;
                phase = gapEnd;
            }
        }
        phase = 0;
    }
}

} // namespace print
