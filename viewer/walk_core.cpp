/*
 * Takes one request from set-up to output. Begin fixes the device frame that clipping needs,
 * StartRecord chooses the pen and dashes for the segments after it, and each segment is clipped,
 * then drawn or noted in m_found. A search takes the same clipping path but leaves the polyline
 * buffer and the pen handover alone.
 */
#include "viewer/walk_core.h"

#include "engine/display/display_layer.h"
#include "engine/display/line_types.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_list_context.h"
#include "viewer/viewer_screen_lines.h"

namespace viewer {

WalkCore::WalkCore(const model::DrawRequest& request, bool incremental)
    : m_request(request), m_state(model::GlobalDrawingState()), m_incremental(incremental) {}

bool WalkCore::Begin() {
    if (!model::ActiveElementListContext().ElementListReady() ||
        !MakeDeviceFrame(display::CurrentView(), m_frame)) {
        // The buffer is not open yet, so End must not follow a false result.
        return false;
    }
    m_pen = RequestPen(m_request.penMode, m_incremental);
    display::Layer().penMode = m_pen.penSet;
    m_line.color = m_pen.color;
    m_line.width = m_pen.width;
    m_line.rop = m_pen.rop;
    m_line.dash = display::SolidDash;
    if (Drawing()) {
        display::BeginPolylineBuffer();
    }
    return true;
}

void WalkCore::End() {
    if (Drawing()) {
        display::EndPolylineBuffer();
    }
}

void WalkCore::StartRecord(const model::ElementRecord& record) {
    m_pen = ElementPen(m_request.penMode, record.pen, m_line.dash, m_incremental);
    if (Drawing()) {
        m_handover.Apply(m_line, m_pen);
    }
    // The preparation gets a copy, so the caller's record stays unchanged.
    model::ElementRecord dashed = record;
    m_dashPattern = display::PrepareLineTypeDashes(dashed) == 0;
}

void WalkCore::Segment(double x0, double y0, double x1, double y1, bool lineTypeDashes) {
    // Copied for each segment, so clipping leaves the shared style in m_line untouched.
    display::ScreenLine line = m_line;
    const int clip = ClipToScreenLine(m_frame.Rect(), x0, y0, x1, y1, line);
    if (!Drawing()) {
        ApplySearch(clip);
    } else if (clip != 2 && lineTypeDashes && m_dashPattern) {
        display::DrawDashedScreenLine(line);
    } else if (clip != 2) {
        ViewerAddLineToPolyline(line);
    }
}

void WalkCore::SegmentAsIs(const display::ScreenLine& style, double x0, double y0, double x1,
                           double y1) {
    display::ScreenLine line = style;
    const int clip = ClipToScreenLine(m_frame.Rect(), x0, y0, x1, y1, line);
    if (!Drawing()) {
        ApplySearch(clip);
    } else if (clip != 2) {
        ViewerAddLineToPolyline(line);
    }
}

void WalkCore::ApplySearch(int clip) {
    // One segment is enough to set the flag. With clip codes 0 and 2 in a record, mode 1 sets it
    // at the 0 and is met; mode 2 sets it at the 2 and fails.
    if ((m_request.searchMode == 1 && clip != 2) || (m_request.searchMode == 2 && clip != 0)) {
        m_found = true;
    }
}

bool WalkCore::MeetsSearch() const {
    switch (m_request.searchMode) {
    case 1:
        return m_found;
    case 2:
        return !m_found;
    default:
        return false;
    }
}

} // namespace viewer
