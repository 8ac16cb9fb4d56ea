// The 3-D loop of the viewer: path records projected onto the active view's drawing plane.

#include <array>

#include "engine/display/display_layer.h"
#include "engine/display/line_types.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"
#include "engine/model/element_list_context.h"
#include "viewer/path_elements.h"
#include "viewer/path_renderer.h"
#include "viewer/render_frame.h"
#include "viewer/viewer_draw_state.h"
#include "viewer/viewer_screen_lines.h"

namespace viewer {

namespace {

constexpr double LabelSize = 5;
constexpr double LabelAxisLength = 10;

struct LabelOffset {
    bool drawn = false;
    double du = 0;
    double dv = 0;
};

// "X", "Y" and "Z" by eye point: drawn at the projection of the negative axis end plus an offset
// that keeps the letter clear of its line.
struct EyeLabels {
    EyePoint eye;
    std::array<LabelOffset, 3> labels;
};

constexpr LabelOffset At(double du, double dv) {
    return {true, du, dv};
}
constexpr LabelOffset None{};

constexpr std::array<EyeLabels, 10> LabelTable{{
    {EyePoint::FrontRight, {At(-2.5, 0), At(-2.5, 0), At(-1.25, -5)}},
    {EyePoint::BackRight, {At(0, 0), At(0, 0), At(-1.25, -5)}},
    {EyePoint::BackLeft, {At(0, 0), At(0, 0), At(-1.25, -5)}},
    {EyePoint::FrontLeft, {At(-2.5, 0), At(0, 0), At(-1.25, -5)}},
    {EyePoint::Top, {At(0, 0), At(0, 0), None}},
    {EyePoint::Bottom, {At(0, 0), At(0, 0), None}},
    {EyePoint::Front, {At(0, 0), None, At(0, 0)}},
    {EyePoint::Back, {At(0, 0), None, At(0, 0)}},
    {EyePoint::Right, {None, At(0, 0), At(0, 0)}},
    {EyePoint::Left, {None, At(0, 0), At(0, 0)}},
}};

struct DevicePointD {
    double x = 0;
    double y = 0;
};

class PathWalk {
public:
    explicit PathWalk(const model::DrawRequest& request)
        : m_request(request), m_state(model::GlobalDrawingState()),
          m_direction(ViewerState().direction) {}

    int32_t Run(const model::ElementList& list, int32_t first, int32_t last);

private:
    bool Drawing() const { return m_request.searchMode == 0; }
    void DrawLabels() const;
    // True when the search has found the record.
    bool Handle(const model::ElementRecord& record, bool segments);
    bool ChooseDash(const model::ElementRecord& record);
    DevicePointD Map(double x, double y, double z) const;
    bool Considered(const model::ElementRecord& record, uint8_t lineType) const;
    void Vertex(const model::ElementRecord& record, bool segments);
    void AxisPoint(const model::ElementRecord& record, bool segments);
    void Arc(const model::ElementRecord& record, bool segments);
    void FlatLine(const model::ElementRecord& record, bool segments);
    // Clips the segment; draws it (or tests it in a search) unless wholly outside.
    void Segment(DevicePointD from, DevicePointD to, bool lineTypeDashes);
    void ApplySearch(int clip);

    model::DrawRequest m_request;
    model::DrawingState& m_state;
    ViewDirection m_direction;
    DeviceFrame m_frame;
    display::ScreenLine m_line;
    LinePen m_pen;
    PenHandover m_handover;
    bool m_dashPattern = false;
    model::ElementRecord m_dashElement;
    bool m_hasVertex = false;
    DevicePointD m_vertex;
    bool m_hasAxisPoint = false;
    DevicePointD m_axisPoint;
    bool m_found = false;
};

int32_t PathWalk::Run(const model::ElementList& list, int32_t first, int32_t last) {
    if (!model::ActiveElementListContext().ElementListReady() ||
        !MakeDeviceFrame(display::CurrentView(), m_frame)) {
        return -1;
    }
    m_pen = RequestPen(m_request.penMode, false);
    display::Layer().penMode = m_pen.penSet;
    m_line.color = m_pen.color;
    m_line.width = m_pen.width;
    m_line.rop = m_pen.rop;
    if (Drawing()) {
        m_line.dash = display::SolidDash;
        display::BeginPolylineBuffer();
        DrawLabels();
        m_handover.Apply(m_line, m_pen);
    }
    const bool single = first == last;
    const bool backwards = (m_request.flags & model::DrawRequestBackwards) != 0;
    const int32_t from = single ? 0 : first;
    const int32_t step = backwards && !single ? -1 : 1;
    const model::CElementIterator iterator(list);
    int32_t found = -1;
    model::ElementRecord record;
    for (int32_t i = step < 0 ? last : from; step < 0 ? i >= from : i <= last; i += step) {
        m_found = false;
        if (i < 0 || i >= list.recordCount) {
            break;
        }
        iterator.GetRecord(i).ReadRecord(record);
        if (Handle(record, !single || i == last) && (!single || i == last)) {
            found = i;
            break;
        }
    }
    if (Drawing()) {
        display::EndPolylineBuffer();
    }
    return found;
}

void PathWalk::DrawLabels() const {
    for (const AxisLabel& label : AxisLabelsFor(m_direction)) {
        ViewerDrawAxisLabel(label.at.u, label.at.v, LabelSize, LabelSize,
                            std::string_view(&label.letter, 1));
    }
}

bool PathWalk::Handle(const model::ElementRecord& record, bool segments) {
    if (record.pen == 0 || (record.state & model::StateDeletedBit) != 0 ||
        !LayerPassesMask(record.layer, m_request.layerMask) || !HasFiniteGeometry(record)) {
        return false;
    }
    const model::ElementType type = record.type;
    if (type != model::ElementType::Auxiliary && type != model::ElementType::Line &&
        type != model::ElementType::Arc) {
        return false;
    }
    if (!ChooseDash(record)) {
        return false;
    }
    m_pen = ElementPen(m_request.penMode, record.pen, m_line.dash, false);
    if (Drawing()) {
        m_handover.Apply(m_line, m_pen);
    }
    m_dashElement = record;
    m_dashPattern = display::PrepareLineTypeDashes(m_dashElement) == 0;
    if (type == model::ElementType::Arc) {
        Arc(record, segments);
    } else if (!IsPathRecord(record)) {
        FlatLine(record, segments);
    } else if (type == model::ElementType::Auxiliary) {
        AxisPoint(record, segments);
    } else {
        Vertex(record, segments);
    }
    switch (m_request.searchMode) {
    case 1:
        return m_found;
    case 2:
        return !m_found;
    default:
        return false;
    }
}

bool PathWalk::ChooseDash(const model::ElementRecord& record) {
    switch (record.type) {
    case model::ElementType::Auxiliary:
        if (display::Layer().outputKind != display::OutputScreen) {
            return false;
        }
        m_line.dash = AuxiliaryDash;
        return true;
    case model::ElementType::Line:
        m_line.dash = record.lineType != FeedMoveLineType ? RapidMoveDash : display::SolidDash;
        return true;
    default:
        return true;
    }
}

DevicePointD PathWalk::Map(double x, double y, double z) const {
    const PlanePoint p = ProjectPoint(m_direction, x, y, z);
    return {m_frame.MapX(p.u), m_frame.MapY(p.v)};
}

bool PathWalk::Considered(const model::ElementRecord& record, uint8_t lineType) const {
    if (lineType == FeedMoveLineType) {
        return m_state.document.layerDisplay.IsPenShown(record.pen);
    }
    return lineType == RapidMoveLineType && ViewerState().rapidMovesHidden == 0;
}

void PathWalk::Vertex(const model::ElementRecord& record, bool segments) {
    const DevicePointD point = Map(record.line.x1, record.line.y1, record.line.x2);
    if (m_hasVertex && segments && Considered(record, record.lineType)) {
        if (record.lineType == RapidMoveLineType) {
            m_line.color = RapidMoveColor;
            display::ScreenLine rapid = m_line;
            const int clip = ClipToScreenLine(m_frame.Rect(), m_vertex.x, m_vertex.y, point.x,
                                              point.y, rapid);
            if (!Drawing()) {
                ApplySearch(clip);
            } else if (clip != 2) {
                ViewerAddLineToPolyline(rapid);
            }
        } else {
            Segment(m_vertex, point, true);
        }
    }
    m_vertex = point;
    m_hasVertex = true;
}

void PathWalk::AxisPoint(const model::ElementRecord& record, bool segments) {
    const DevicePointD point = Map(record.line.x1, record.line.y1, record.line.x2);
    if (m_hasAxisPoint && segments && record.lineType == AxisEndLineType) {
        const display::ScreenLine kept = m_line;
        // The axes take their own colour of the viewer's set, drawn with the normal pens.
        display::Layer().penMode = display::PenModeNormal;
        m_line.color = AxisColor;
        m_line.width = AxisColor;
        m_line.dash = AxisLineDash;
        Segment(m_axisPoint, point, false);
        m_line = kept;
    }
    m_axisPoint = point;
    m_hasAxisPoint = true;
}

void PathWalk::Arc(const model::ElementRecord& record, bool segments) {
    const model::ArcTail& arc = record.arc;
    const double z = FlatRecordHeight(record);
    const double radius = m_frame.ScaleX(std::max(arc.ra, arc.rb));
    const bool drawn = segments && Considered(record, record.lineType);
    bool first = true;
    DevicePointD previous;
    StepArcAngles(radius, arc.start, arc.sweep, true, [&](double angle) {
        const ArcPoint p = ArcPointAt(arc, angle);
        const DevicePointD point = Map(p.x, p.y, z);
        if (!first && drawn) {
            display::ScreenLine chord = m_line;
            const int clip =
                ClipToScreenLine(m_frame.Rect(), previous.x, previous.y, point.x, point.y, chord);
            if (!Drawing()) {
                ApplySearch(clip);
            } else if (clip != 2) {
                ViewerAddLineToPolyline(chord);
            }
        }
        previous = point;
        first = false;
    });
    if (IsPathRecord(record)) {
        m_vertex = previous;
        m_hasVertex = true;
    }
}

void PathWalk::FlatLine(const model::ElementRecord& record, bool segments) {
    if (!segments || !m_state.document.layerDisplay.IsPenShown(record.pen)) {
        return;
    }
    const double z = FlatRecordHeight(record);
    Segment(Map(record.line.x1, record.line.y1, z), Map(record.line.x2, record.line.y2, z), true);
}

void PathWalk::Segment(DevicePointD from, DevicePointD to, bool lineTypeDashes) {
    display::ScreenLine line = m_line;
    const int clip = ClipToScreenLine(m_frame.Rect(), from.x, from.y, to.x, to.y, line);
    if (!Drawing()) {
        ApplySearch(clip);
        return;
    }
    if (clip == 2) {
        return;
    }
    if (lineTypeDashes && m_dashPattern) {
        display::DrawDashedScreenLine(line);
    } else {
        ViewerAddLineToPolyline(line);
    }
}

void PathWalk::ApplySearch(int clip) {
    if ((m_request.searchMode == 1 && clip != 2) || (m_request.searchMode == 2 && clip != 0)) {
        m_found = true;
    }
}

} // namespace

std::vector<AxisLabel> AxisLabelsFor(const ViewDirection& direction) {
    std::vector<AxisLabel> labels;
    const EyePoint eye = ClassifyEyePoint(direction);
    for (const EyeLabels& entry : LabelTable) {
        if (entry.eye != eye) {
            continue;
        }
        for (size_t axis = 0; axis < entry.labels.size(); ++axis) {
            const LabelOffset& offset = entry.labels[axis];
            if (!offset.drawn) {
                continue;
            }
            std::array<double, 3> end{};
            end[axis] = -LabelAxisLength;
            const PlanePoint p = ProjectPoint(direction, end[0], end[1], end[2]);
            labels.push_back({static_cast<char>('X' + axis), {p.u + offset.du, p.v + offset.dv}});
        }
    }
    return labels;
}

PlanePoint ViewerProjectPoint(double x, double y, double z) {
    return ProjectPoint(ViewerState().direction, x, y, z);
}

int32_t ViewerDrawElements(const model::ElementList& list, int32_t first, int32_t last,
                           const model::DrawRequest& request) {
    PathWalk walk(request);
    return walk.Run(list, first, last);
}

} // namespace viewer
