#pragma once
// What the viewer's two drawing loops share: the request and the mapping of one call, the line
// that is drawn with and its pen, and the output of a segment in device units, drawn or tested.
// Only the loops include this.

#include <cstdint>

#include "engine/display/screen_line.h"
#include "engine/model/draw_request.h"
#include "engine/model/element_record.h"
#include "viewer/render_frame.h"

namespace model {
struct DrawingState;
}

namespace viewer {

class WalkCore {
protected:
    WalkCore(const model::DrawRequest& request, bool incremental);

    // False when the list is not ready or the view has no usable window: nothing is drawn then.
    // A drawing call opens the polyline buffer with the request's pen.
    bool Begin();
    // A drawing call flushes and closes the buffer.
    void End();
    bool Drawing() const { return m_request.searchMode == 0; }

    // Starts a record: its pen (handed over when drawing) and its line-type dashes.
    void StartRecord(const model::ElementRecord& record);
    // Clips the segment; draws it (through the record's dash pattern when lineTypeDashes) unless
    // wholly outside, or tests it in a search.
    void Segment(double x0, double y0, double x1, double y1, bool lineTypeDashes);
    // The same with the line given, always through the viewer's polyline primitive.
    void SegmentAsIs(const display::ScreenLine& style, double x0, double y0, double x1, double y1);
    void ApplySearch(int clip);
    // After a record: search mode 1 meets a record found, mode 2 one not found.
    bool MeetsSearch() const;

    model::DrawRequest m_request;
    model::DrawingState& m_state;
    bool m_incremental;
    DeviceFrame m_frame;
    display::ScreenLine m_line;
    LinePen m_pen;
    PenHandover m_handover;
    bool m_dashPattern = false;
    bool m_found = false;
};

} // namespace viewer
