// The 3-D loop of the viewer: path records projected onto the active view's drawing plane.

#include <algorithm>
#include <array>
#include <optional>

#include "engine/display/dib_decoder.h"
#include "engine/display/display_layer.h"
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
#include "viewer/walk_core.h"

namespace viewer {

namespace {

// Width and height of the letter's cell, in the units of the drawing plane.
constexpr double LabelSize = 5;
constexpr double LabelAxisLength = 10;

// What one axis gets in one view: whether its letter appears, and the shift added to the projected
// axis end. The shift is on the drawing plane, so it does not turn with the axis.
struct LabelOffset {
    bool drawn = false;
    double du = 0;
    double dv = 0;
};

// "X", "Y" and "Z" by eye point: drawn at the projection of the negative axis end plus an offset
// that keeps the letter clear of its line.
struct EyeLabels {
    // The labels stand in the order X, Y, Z; AxisLabelsFor derives both the letter and the axis
    // from the position.
    EyePoint eye;
    std::array<LabelOffset, 3> labels;
};

constexpr LabelOffset At(double du, double dv) {
    return {true, du, dv};
}
constexpr LabelOffset None{};

// A view straight along an axis shows that axis as a point, so it has no letter: Z from the top or
// bottom, Y from the front or back, X from the right or left. An eye point without an entry gets
// no letters at all.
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

// The part of a picture that the shown part of its box holds, rows counted from the top.
class CroppedImage final : public platform::ImageSource {
public:
    // The crop starts at the truncated pixel and ends at the one rounded up, so partly shown
    // pixels stay in. For an image 100 pixels wide in a box from 0 to 200, shown from 50 to 151,
    // the start is 25 and the end is int(0.999 + 75.5) = 76, so the crop is 51 wide. Only a
    // reference to the image is kept, so the image must outlive this object.
    CroppedImage(const platform::ImageSource& image, const model::WindowRect& box,
                 const model::WindowRect& shown)
        : m_image(image) {
        const double width = box.x1 - box.x0;
        const double height = box.y1 - box.y0;
        const auto column = [&](double x, double rounding) {
            return std::clamp(static_cast<int>(rounding + (x - box.x0) / width * image.Width()), 0,
                              image.Width());
        };
        // Box coordinates grow upwards while image rows grow downwards, so the distance is
        // measured from y1 and the shown top edge gives the first row.
        const auto row = [&](double y, double rounding) {
            return std::clamp(static_cast<int>(rounding + (box.y1 - y) / height * image.Height()),
                              0, image.Height());
        };
        m_x0 = width > 0 ? column(shown.x0, 0) : 0;
        m_y0 = height > 0 ? row(shown.y1, 0) : 0;
        // A box without width would divide by zero in column, so it takes the full image width
        // instead. The lower limit of 1 keeps a very thin crop from becoming empty.
        m_width = std::max(width > 0 ? column(shown.x1, 0.999) - m_x0 : image.Width(), 1);
        m_height = std::max(height > 0 ? row(shown.y0, 0.999) - m_y0 : image.Height(), 1);
    }
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    platform::Color Pixel(int x, int y) const override {
        // When the shown part begins at the far edge of the box, the start can equal the image
        // width while the crop is still 1 wide. The limit then reads the last column or row
        // instead of one past it.
        return m_image.Pixel(std::min(m_x0 + x, m_image.Width() - 1),
                             std::min(m_y0 + y, m_image.Height() - 1));
    }

private:
    const platform::ImageSource& m_image;
    int m_x0 = 0;
    int m_y0 = 0;
    int m_width = 1;
    int m_height = 1;
};

// A device position kept in floating point, with y growing upwards; Bitmap truncates and flips it
// for the device rectangle.
struct DevicePointD {
    double x = 0;
    double y = 0;
};

// One pass over a list that joins each path record's point to the one before it. The running
// points live in the object, so a walk serves one run, and the direction is copied at construction
// and stays fixed throughout.
class PathWalk : public WalkCore {
public:
    PathWalk(const model::DrawRequest& request, RecordWatch* watch = nullptr)
        : WalkCore(request, false), m_direction(ViewerState().direction), m_watch(watch) {}

    int32_t Run(const model::ElementList& list, int32_t first, int32_t last);

private:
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
    void Bitmap(const model::ElementRecord& record);

    ViewDirection m_direction;
    // Null except for a print. Besides being able to end the walk, its presence lets Handle draw
    // bitmaps.
    RecordWatch* m_watch;
    // The end of the last accepted path move. Until the flag is set there is no start point, so
    // the first path point draws nothing.
    bool m_hasVertex = false;
    DevicePointD m_vertex;
    // The axes have their own running point, so that an axis is never joined to a tool move lying
    // between its records.
    bool m_hasAxisPoint = false;
    DevicePointD m_axisPoint;
};

// Returns the index of the record found, or -1. A walk whose Begin succeeded reaches End however
// the loop stops, while a refused Begin returns without it.
int32_t PathWalk::Run(const model::ElementList& list, int32_t first, int32_t last) {
    if (!Begin()) {
        return -1;
    }
    if (Drawing()) {
        DrawLabels();
        m_handover.Apply(m_line, m_pen);
    }
    // A single record is drawn with the vertices before it, which give its segment a start.
    const bool single = first == last;
    // A single record is walked forwards even if the request asks for backwards, because its
    // predecessors must have passed first. For first = last = 5 the walk runs from 0 to 5 and only
    // record 5 may draw.
    const bool backwards = (m_request.flags & model::DrawRequestBackwards) != 0 && !single;
    const int32_t from = single ? 0 : first;
    const int32_t step = backwards ? -1 : 1;
    const model::CElementIterator iterator(list);
    int32_t found = -1;
    model::ElementRecord record;
    for (int32_t i = backwards ? last : from; backwards ? i >= from : i <= last; i += step) {
        m_found = false;
        // The range is checked before the watch is asked, so the watch never hears of an index
        // outside the list. Either condition ends the whole walk and does not merely skip the
        // record.
        if (i < 0 || i >= list.recordCount || (m_watch != nullptr && !m_watch->BeforeRecord(i))) {
            break;
        }
        iterator.GetRecord(i).ReadRecord(record);
        const bool segments = !single || i == last;
        // The records that only lead up to a single one cannot be the result, even if they would
        // meet the search.
        if (Handle(record, segments) && segments) {
            found = i;
            break;
        }
    }
    End();
    return found;
}

void PathWalk::DrawLabels() const {
    for (const AxisLabel& label : AxisLabelsFor(m_direction)) {
        ViewerDrawAxisLabel(label.at.u, label.at.v, LabelSize, LabelSize,
                            std::string_view(&label.letter, 1));
    }
}

// Filters a record and passes it to the method for its shape. A record rejected here leaves the
// running points alone: if the second of three feed points is deleted, the third is joined
// directly to the first.
bool PathWalk::Handle(const model::ElementRecord& record, bool segments) {
    if (record.pen == 0 || (record.state & model::StateDeletedBit) != 0 ||
        !LayerPassesMask(record.layer, m_request.layerMask) || !HasFiniteGeometry(record)) {
        return false;
    }
    const model::ElementType type = record.type;
    // Bitmaps are drawn here only in a print, and report false so that they never count as found.
    if (type == model::ElementType::Bitmap && m_watch != nullptr && Drawing()) {
        Bitmap(record);
        return false;
    }
    if (type != model::ElementType::Auxiliary && type != model::ElementType::Line &&
        type != model::ElementType::Arc) {
        return false;
    }
    if (!ChooseDash(record)) {
        return false;
    }
    StartRecord(record);
    if (type == model::ElementType::Arc) {
        Arc(record, segments);
    } else if (!IsPathRecord(record)) {
        FlatLine(record, segments);
    } else if (type == model::ElementType::Auxiliary) {
        AxisPoint(record, segments);
    } else {
        Vertex(record, segments);
    }
    return MeetsSearch();
}

// Returns false for a record this output does not show, which leaves out auxiliary records
// anywhere but on screen. Every line type other than the feed move gets the rapid move's dash.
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

// Feed moves follow the visibility of their pen, rapid moves follow the viewer's own switch
// whatever their pen, and any other line type is not shown.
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
            SegmentAsIs(m_line, m_vertex.x, m_vertex.y, point.x, point.y);
        } else {
            Segment(m_vertex.x, m_vertex.y, point.x, point.y, true);
        }
    }
    // The point is kept even when its segment was not drawn. After a hidden rapid move to x = 10,
    // a feed move to x = 20 must start at 10 and not at the point before the rapid move.
    m_vertex = point;
    m_hasVertex = true;
}

// Only a record of the axis end type draws, from the auxiliary point before it; the others just
// set where the next axis starts.
void PathWalk::AxisPoint(const model::ElementRecord& record, bool segments) {
    const DevicePointD point = Map(record.line.x1, record.line.y1, record.line.x2);
    if (m_hasAxisPoint && segments && record.lineType == AxisEndLineType) {
        // The axes take their own colour of the viewer's set, drawn with the normal pens.
        display::Layer().penMode = display::PenModeNormal;
        // A copy takes the axis style, so the walk's own line style is not changed.
        display::ScreenLine axis = m_line;
        axis.color = AxisColor;
        axis.width = AxisColor;
        axis.dash = AxisLineDash;
        SegmentAsIs(axis, m_axisPoint.x, m_axisPoint.y, point.x, point.y);
    }
    m_axisPoint = point;
    m_hasAxisPoint = true;
}

// The arc is drawn as chords between stepped angles, all at one height. Its radius is scaled to
// device units first, using the larger of the two radii, so the steps suit the size on the device.
void PathWalk::Arc(const model::ElementRecord& record, bool segments) {
    const model::ArcTail& arc = record.arc;
    const double z = FlatRecordHeight(record);
    const double radius = m_frame.ScaleX(std::max(arc.ra, arc.rb));
    // A path arc is a move of its line type; a flat arc (of a drawing) shows with its pen and
    // its line type's dashes.
    const bool path = IsPathRecord(record);
    const bool drawn = segments && (path ? Considered(record, record.lineType)
                                         : m_state.document.layerDisplay.IsPenShown(record.pen));
    bool first = true;
    DevicePointD previous;
    // The stepping runs even when nothing is drawn, because a path arc's last point is needed
    // below. The first point only sets the start of the first chord.
    StepArcAngles(radius, arc.start, arc.sweep, true, [&](double angle) {
        const ArcPoint p = ArcPointAt(arc, angle);
        const DevicePointD point = Map(p.x, p.y, z);
        if (!first && drawn && path) {
            SegmentAsIs(m_line, previous.x, previous.y, point.x, point.y);
        } else if (!first && drawn) {
            Segment(previous.x, previous.y, point.x, point.y, true);
        }
        previous = point;
        first = false;
    });
    // The next path move starts at the arc's end. A flat arc is no part of the path and must not
    // move the running point.
    if (path) {
        m_vertex = previous;
        m_hasVertex = true;
    }
}

// A flat line has both of its ends in the record, so it neither uses nor changes the running
// vertex.
void PathWalk::FlatLine(const model::ElementRecord& record, bool segments) {
    if (!segments || !m_state.document.layerDisplay.IsPenShown(record.pen)) {
        return;
    }
    const double z = FlatRecordHeight(record);
    const DevicePointD from = Map(record.line.x1, record.line.y1, z);
    const DevicePointD to = Map(record.line.x2, record.line.y2, z);
    Segment(from.x, from.y, to.x, to.y, true);
}

// A picture lies flat on the drawing plane at height 0: it fills the box of its projected
// corners, parallel to the page's edges.
void PathWalk::Bitmap(const model::ElementRecord& record) {
    const model::BitmapTail& b = record.bitmap;
    platform::DrawDevice* device = display::Layer().currentDrawDC;
    if (!m_state.document.layerDisplay.IsPenShown(record.pen) || device == nullptr) {
        return;
    }
    const DevicePointD a = Map(b.x1, b.y1, 0);
    const DevicePointD c = Map(b.x2, b.y2, 0);
    const model::WindowRect box{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x),
                                std::max(a.y, c.y)};
    const model::WindowRect rect = m_frame.Rect();
    // A picture wholly outside the tile is dropped before its data is decoded.
    if (box.x0 > rect.x1 || box.y0 > rect.y1 || box.x1 < rect.x0 || box.y1 < rect.y0) {
        return;
    }
    const std::optional<display::DibImage> image =
        display::DecodeDib(model::GlobalBitmapBlocks().Find(b.blockId));
    if (!image) {
        return;
    }
    // Only the part on the tile is stretched, so that a picture far larger than the page does
    // not make a device rectangle beyond its coordinates.
    const model::WindowRect shown{std::max(box.x0, rect.x0), std::max(box.y0, rect.y0),
                                  std::min(box.x1, rect.x1), std::min(box.y1, rect.y1)};
    // Lines still in the buffer go out first, so that the picture does not end up beneath lines
    // that came before it in the list.
    display::FlushPolylineBuffer();
    const int height = display::CurrentView().pixelHeight;
    // Device rows count down from the top: with a pixel height of 1000, a picture from y = 200 to
    // y = 600 gets top 400 and bottom 800.
    const platform::DeviceRect destination{
        display::TruncToInt(shown.x0), height - display::TruncToInt(shown.y1),
        display::TruncToInt(shown.x1), height - display::TruncToInt(shown.y0)};
    device->StretchImage(destination, CroppedImage(*image, box, shown));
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
            // Only this axis's coordinate is set, so for Y the projected point is (0, -10, 0).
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

// Each call starts with no running vertex. For records 3 to 7, record 3 only supplies a start
// point, and the first straight move drawn is the one to record 4.
int32_t ViewerDrawElements(const model::ElementList& list, int32_t first, int32_t last,
                           const model::DrawRequest& request) {
    PathWalk walk(request);
    return walk.Run(list, first, last);
}

void ViewerPrintElements(const model::ElementList& list, const model::DrawRequest& request,
                         RecordWatch& watch) {
    PathWalk walk(request, &watch);
    // An empty list gives a last index of -1, so the loop handles no record, though the axis
    // letters are still drawn.
    walk.Run(list, 0, list.recordCount - 1);
}

} // namespace viewer
