// The ENTITIES section of a DXF R12 file: lines, runs of joined lines drawn as one piece
// (POLYLINE), circles and arcs, ellipses as polylines of arc segments, texts and auxiliary lines.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/element_list.h"
#include "engine/model/text_metrics.h"
#include "exchange/dxf12/dxf_r12_write_context.h"
#include "exchange/text/exchange_text_converter.h"
#include "platform/angle_units.h"

namespace exchange {
namespace {

using platform::RadiansPerDegree;
// Scales the width factor of narrow horizontal text. For narrow vertical text it scales the height
// and divides the width factor, so height times factor still gives the full cell width.
constexpr double NarrowWidthFactor = 0.82;
constexpr int AuxiliaryColour = 99;
// Step markers of these kinds (boundaries and group separators) end a run of lines; the
// reference markers do not.
constexpr uint16_t StepBoundaryKindLimit = 10;

// Where a line stands in a run of joined lines. Kept beside the records, by element number, for
// one write.
enum ChainMark : uint8_t {
    // Lines outside a run of two or more keep this mark, and WriteLine gives them an entity of
    // their own.
    NotChained = 0,
    // A square drawn as elements 10 to 13 is marked 1, 2, 2, 3; with its fourth side missing,
    // elements 10 to 12 are marked 4, 2, 5. The closed and open forms differ because a closed
    // polyline must not repeat its first point as a last vertex.
    ClosedFirst = 1,
    Following = 2,
    ClosedLast = 3,
    OpenFirst = 4,
    OpenLast = 5,
};

// The tolerance is absolute, in drawing units, and applies to x and y separately. Where lines join
// within it, WriteLine keeps the end of the earlier line and drops the start of the later one.
bool PointsMeet(double x1, double y1, double x2, double y2) {
    constexpr double Tolerance = 1e-7;
    return std::fabs(x1 - x2) < Tolerance && std::fabs(y1 - y2) < Tolerance;
}

// Finds the runs of lines that a polyline command left in one step: after a step boundary,
// lines of one pen, line type and layer, each starting where the one before ended.
class ChainPass {
public:
    explicit ChainPass(std::vector<uint8_t>& marks) : m_marks(marks) {}

    // Elements must come in ascending list order. A record of pen 0 arms the search, the next line
    // opens a run, and lines before the first such record stay unchained. Marks other than
    // Following are set when the run ends, because only then is it known which line was last and
    // whether the run closed.
    void Visit(int32_t n, const model::ElementRecord& r) {
        bool line = r.type == model::ElementType::Line;
        // A boundary that ends one run also arms the next, so two polylines drawn in consecutive
        // steps are both found. Pen 0 records with a layer of 10 or more fall through to the pen
        // test below, which leaves a run in progress untouched.
        if (r.pen == 0 && r.layer < StepBoundaryKindLimit && m_state == State::InChain) {
            FlushClosedTest();
            m_state = State::Armed;
            return;
        }
        // This does not disarm on a marker: a pen 0 record that is no line drops to Idle here and
        // is armed again just below. A drawn arc or text does disarm, so lines after it wait for
        // the next boundary.
        if (!line && m_state == State::Armed) {
            m_state = State::Idle;
        }
        if (r.pen == 0) {
            if (m_state == State::Idle) {
                m_state = State::Armed;
            }
            return;
        }
        // A run in progress is dropped without Flush. Its first line keeps NotChained, so
        // WriteLine finds no polyline open for the lines marked Following and writes them singly.
        if (!line) {
            m_state = State::Idle;
            return;
        }
        VisitLine(n, r);
    }

    // Needed after the last element, since a run that reaches the end of the list has no boundary
    // behind it to set its first and last marks.
    void Finish() {
        if (m_state == State::InChain) {
            FlushClosedTest();
        }
    }

private:
    // Idle waits for a pen 0 record, Armed for the first line after it, and InChain compares
    // further lines with the run's end and attributes.
    enum class State { Idle, Armed, InChain };

    void VisitLine(int32_t n, const model::ElementRecord& r) {
        const model::LineTail& l = r.line;
        if (m_state == State::Armed) {
            m_first = m_last = n;
            m_pen = r.pen;
            m_lineType = r.lineType;
            m_layer = r.layer;
            m_startX = l.x1;
            m_startY = l.y1;
            m_endX = l.x2;
            m_endY = l.y2;
            m_state = State::InChain;
            return;
        }
        // A line of another pen, line type or layer is passed over without ending the run. It
        // stays NotChained, and the run's end point still waits for a matching line.
        if (m_state != State::InChain || r.pen != m_pen || r.lineType != m_lineType ||
            r.layer != m_layer) {
            return;
        }
        if (PointsMeet(l.x1, l.y1, m_endX, m_endY)) {
            m_marks[n] = Following;
            m_last = n;
            m_endX = l.x2;
            m_endY = l.y2;
            return;
        }
        // The line that fails to join starts no run of its own, because a new run needs a boundary
        // first.
        Flush(false);
        m_state = State::Idle;
    }

    void FlushClosedTest() { Flush(PointsMeet(m_endX, m_endY, m_startX, m_startY)); }

    // A run of one line gets no marks. In a longer run the last line was already marked Following,
    // and that mark is overwritten here, so a run of two has a first and a last and nothing
    // between.
    void Flush(bool closed) {
        if (m_last == m_first) {
            return;
        }
        m_marks[m_first] = closed ? ClosedFirst : OpenFirst;
        m_marks[m_last] = closed ? ClosedLast : OpenLast;
    }

    std::vector<uint8_t>& m_marks;
    State m_state = State::Idle;
    int32_t m_first = 0;
    int32_t m_last = 0;
    uint8_t m_pen = 0;
    uint8_t m_lineType = 0;
    uint16_t m_layer = 0;
    double m_startX = 0;
    double m_startY = 0;
    double m_endX = 0;
    double m_endY = 0;
};

struct EllipsePoint {
    double x;
    double y;
};

// An ellipse or elliptic arc by its parameter angle (degrees).
class EllipseCurve {
public:
    // Keeps a reference to the arc, so the record must outlive the curve.
    explicit EllipseCurve(const model::ArcTail& a)
        : m_arc(a), m_cos(std::cos(a.rotation * RadiansPerDegree)),
          m_sin(std::sin(a.rotation * RadiansPerDegree)) {}

    // The angle is the ellipse's parameter, not the direction from the centre. With radii 2 and 1,
    // no rotation and centre (0, 0), 45 degrees gives (1.414, 0.707), which lies in the direction
    // of about 26.6 degrees.
    EllipsePoint At(double degrees) const {
        double u = m_arc.ra * std::cos(degrees * RadiansPerDegree);
        double v = m_arc.rb * std::sin(degrees * RadiansPerDegree);
        return {m_arc.cx + u * m_cos - v * m_sin, m_arc.cy + u * m_sin + v * m_cos};
    }

private:
    const model::ArcTail& m_arc;
    double m_cos;
    double m_sin;
};

double DirectionDegrees(const EllipsePoint& from, const EllipsePoint& to) {
    double length = 0;
    double angle = 0;
    ExchangeTextConverter::VectorAngleDegrees(from.x, from.y, to.x, to.y, length, angle);
    return angle;
}

// Writes the selected elements in list order. FindChains must run before WriteAll, because
// WriteLine looks up the mark of each line by its element number. The state carried from one
// element to the next is whether a polyline of joined lines is still open.
class EntityWriter {
public:
    explicit EntityWriter(DxfR12WriteContext& context) : m_context(context) {
        for (int layer = 0; layer < model::LayerCount; ++layer) {
            m_layerGroups[layer] = LayerGroupName(layer);
        }
        // The number in a name is the entry's index in the context's line-type table, the same
        // index FindLineType returns. The table must therefore be complete before the writer is
        // made.
        for (size_t n = 0; n < m_context.lineTypes.size(); ++n) {
            m_lineTypeNames.push_back(m_context.lineTypes[n].lineType == 0
                                          ? std::string("CONTINUOUS")
                                          : "LTYPE" + std::to_string(n));
        }
    }

    void FindChains() {
        // Sized for the whole list, not the selection, so that element numbers index it directly.
        m_marks.assign(static_cast<size_t>(m_context.list.recordCount), NotChained);
        ChainPass chains(m_marks);
        model::ElementRecord record;
        m_context.ForEachSelected([&](int32_t n, const model::StoredElementRecord& stored) {
            // The chains need the ends of lines; of any other record its head is enough.
            if (stored.Type() == model::ElementType::Line) {
                stored.ReadRecord(record);
            } else {
                record.type = stored.Type();
                record.pen = stored.Pen();
                record.layer = stored.Layer();
                record.lineType = stored.LineType();
            }
            // A line that is left out ends a chain as any other element.
            if (record.type == model::ElementType::Line &&
                !DxfR12ElementWritable(m_context, record)) {
                // Changes the local copy alone. The pen is kept, so a record of pen 0 still acts
                // as a marker.
                record.type = model::ElementType::Auxiliary;
            }
            chains.Visit(n, record);
        });
        chains.Finish();
    }

    bool WriteAll() {
        model::ElementRecord record;
        // No polyline is left open after the loop: Flush sets a last mark wherever it sets a first
        // one, and the line with the last mark closes the polyline.
        for (int32_t n = 0; n < m_context.list.recordCount; ++n) {
            // Elements that would not be written anyway are passed over before the size test
            // below, so they do not add to the count of unwritable ones.
            if (model::ReadElement(m_context.list, n, record) != model::ListDone ||
                !Writes(record)) {
                continue;
            }
            // No reader takes "inf" or "nan", and a size finer than the file's reals comes back
            // as 0: such an element is left out and counted instead.
            if (!DxfR12ElementWritable(m_context, record)) {
                ++m_context.unwritableElements;
                continue;
            }
            if (!WriteElement(n, record)) {
                return false;
            }
        }
        return true;
    }

private:
    std::string LayerGroupName(int layer) const {
        // Layer 0 keeps the name "0", which DXF reserves for its default layer. Any other layer
        // without a name is written by number, layer 5 as "5".
        if (m_context.settings.compatMapping || layer == 0 || m_context.layerNames[layer].empty()) {
            return std::to_string(layer);
        }
        return m_context.layerNames[layer];
    }

    bool Writes(const model::ElementRecord& r) const {
        // Pen 0 marks step boundaries and references, which have nothing to draw.
        if (!m_context.Selects(r) || r.pen == 0) {
            return false;
        }
        return r.type != model::ElementType::Auxiliary || m_context.document.auxiliaryDisplay == 0;
    }

    bool WriteElement(int32_t n, const model::ElementRecord& r) {
        switch (r.type) {
        case model::ElementType::Auxiliary:
            return WriteAuxiliary(r);
        case model::ElementType::Line:
            return WriteLine(m_marks[n], r);
        case model::ElementType::Arc:
            // The radii are compared exactly. Radii that differ in the last digit already give a
            // polyline instead of a CIRCLE or ARC.
            return r.arc.ra == r.arc.rb ? WriteCircle(r) : WriteEllipse(r);
        case model::ElementType::Text:
            return WriteText(r);
        case model::ElementType::Bitmap:
            // R12 has no raster image entity; the caller tells the user how many were left out.
            ++m_context.bitmapsLeftOut;
            return true;
        default:
            return true;
        }
    }

    // With the compatible mapping pens 1 to 6 become colours 3, 1, 6, 5, 4 and 2, so pen 2 is
    // written as colour 1. Pens from 7 up keep their number.
    int Colour(const model::ElementRecord& r) const {
        static constexpr std::array<int, 7> CompatColours = {0, 3, 1, 6, 5, 4, 2};
        return m_context.settings.compatMapping && r.pen < CompatColours.size()
                   ? CompatColours[r.pen]
                   : r.pen;
    }

    // The line-type name of a line or arc, empty when its line type was not entered.
    std::string_view LineTypeName(const model::ElementRecord& r) const {
        // The pitch is part of the key: two lines of one line type but different pitch can have
        // different names. The result is a view into m_lineTypeNames, which must not change while
        // it is in use.
        double pitch = r.type == model::ElementType::Line ? r.line.pitch : r.arc.pitch;
        int n = m_context.FindLineType(DxfR12LineTypeOf(r), pitch);
        return n < 0 ? std::string_view() : std::string_view(m_lineTypeNames[n]);
    }

    // Groups 0, 8, 6 (when named) and 62.
    bool Head(std::string_view entity, const model::ElementRecord& r, std::string_view lineType) {
        // An empty line type leaves group 6 out, and DXF then takes the line type of the layer.
        return m_context.Groups({{0, entity}, {8, m_layerGroups[r.layer]}}) &&
               (lineType.empty() || m_context.Group(6, lineType)) && m_context.Group(62, Colour(r));
    }

    // DXF numbers the y and z of a point 10 and 20 above its x: code 11 gives groups 11, 21 and
    // 31.
    bool Point3(int code, double x, double y) {
        return m_context.Groups({{code, x}, {code + 10, y}, {code + 20, 0.0}});
    }

    bool WriteAuxiliary(const model::ElementRecord& r) {
        return m_context.Groups({{0, "LINE"}, {8, m_layerGroups[r.layer]}}) &&
               (m_context.settings.compatMapping || m_context.Group(62, AuxiliaryColour)) &&
               Point3(10, r.line.x1, r.line.y1) && Point3(11, r.line.x2, r.line.y2);
    }

    bool WriteVertex(const model::ElementRecord& r, double x, double y) {
        return Head("VERTEX", r, LineTypeName(r)) && Point3(10, x, y);
    }

    bool CloseChain() {
        m_polylineOpen = false;
        return m_context.Group(0, "SEQEND");
    }

    // An open run of three lines A-B, B-C, C-D becomes a POLYLINE with the vertices A, B, C, D:
    // the first line writes two, the others add their end. A mark other than a first one counts
    // only while a polyline is open; otherwise the line is written on its own.
    bool WriteLine(uint8_t mark, const model::ElementRecord& r) {
        const model::LineTail& l = r.line;
        if (!m_polylineOpen && (mark == ClosedFirst || mark == OpenFirst)) {
            m_polylineOpen = true;
            return Head("POLYLINE", r, LineTypeName(r)) && m_context.Group(66, 1) &&
                   (mark != ClosedFirst || m_context.Group(70, 1)) && WriteVertex(r, l.x1, l.y1) &&
                   WriteVertex(r, l.x2, l.y2);
        }
        if (m_polylineOpen && mark == Following) {
            return WriteVertex(r, l.x2, l.y2);
        }
        if (m_polylineOpen && mark == OpenLast) {
            return WriteVertex(r, l.x2, l.y2) && CloseChain();
        }
        // The end of this line is the first vertex again, and the closed flag (group 70) draws
        // this side, so no vertex is written.
        if (m_polylineOpen && mark == ClosedLast) {
            return CloseChain();
        }
        // A line passed over by the chain search can stand between the lines of a run. SEQEND must
        // come before it, and the rest of the run then follows as separate lines.
        if (m_polylineOpen && !CloseChain()) {
            return false;
        }
        // A line of no length outside a polyline is written as a POINT. The comparison is exact,
        // without the tolerance of PointsMeet.
        if (l.x1 == l.x2 && l.y1 == l.y2) {
            return Head("POINT", r, LineTypeName(r)) && Point3(10, l.x1, l.y1);
        }
        return Head("LINE", r, LineTypeName(r)) && Point3(10, l.x1, l.y1) && Point3(11, l.x2, l.y2);
    }

    bool WriteCircle(const model::ElementRecord& r) {
        const model::ArcTail& a = r.arc;
        double sweep = a.sweep;
        // Rounding can leave a full turn just short of 360. Without this step a sweep of
        // 359.9999995 would become an ARC whose ends nearly coincide, not a CIRCLE.
        if (sweep > 359.999999 && sweep < 360.0000001) {
            sweep = 360;
        } else if (sweep < -359.999999 && sweep > -360.0000001) {
            sweep = -360;
        }
        bool circle = std::fabs(sweep) >= 360;
        if (!Head(circle ? "CIRCLE" : "ARC", r, LineTypeName(r)) || !Point3(10, a.cx, a.cy) ||
            !m_context.Group(40, a.ra)) {
            return false;
        }
        if (circle) {
            return true;
        }
        // A clockwise arc is written as the counter-clockwise arc over the same points.
        double from = a.start;
        double to = a.start + sweep;
        if (from > to) {
            std::swap(from, to);
        }
        // Start 30 with sweep -90 gives 30 and -60, swapped to -60 and 30, then raised to 300 and
        // 390. The loop below brings the end back to 30, so the arc is written from 300 to 30.
        while (from < 0) {
            from += 360;
            to += 360;
        }
        while (to >= 360) {
            to -= 360;
        }
        return m_context.Groups({{50, from}, {51, to}});
    }

    // The bulge of the arc segment from u to p whose middle point is m.
    static double Bulge(const EllipsePoint& u, const EllipsePoint& m, const EllipsePoint& p,
                        bool clockwise) {
        // A bulge is the tangent of a quarter of the segment's angle. The angle at u between the
        // directions to the middle and to the end is that quarter, as an inscribed angle over half
        // the arc. For the quarter circle from (1, 0) to (0, 1) the directions are 112.5 and 135
        // degrees, and tan 22.5 gives 0.414.
        double towardsMiddle = DirectionDegrees(u, m);
        double towardsEnd = DirectionDegrees(u, p);
        if (clockwise) {
            // Turns the end direction past the middle one in the sense of travel where the two lie
            // on either side of the zero direction. The difference, and with it the bulge, is then
            // negative for a clockwise arc.
            while (towardsEnd > towardsMiddle) {
                towardsEnd -= 360;
            }
        } else {
            while (towardsEnd < towardsMiddle) {
                towardsEnd += 360;
            }
        }
        return std::tan((towardsEnd - towardsMiddle) * RadiansPerDegree);
    }

    // In DXF a vertex's bulge shapes the segment that leaves it, so the start point u is written
    // with the bulge towards the next point.
    bool WriteBulgeVertex(const model::ElementRecord& r, std::string_view lineType,
                          const EllipsePoint& u, double bulge) {
        return Head("VERTEX", r, lineType) && Point3(10, u.x, u.y) && m_context.Group(42, bulge);
    }

    // The ellipse as a polyline of circular arcs through three of its points, one segment per
    // five degrees of its sweep.
    bool WriteEllipse(const model::ElementRecord& r) {
        const model::ArcTail& a = r.arc;
        std::string_view lineType = LineTypeName(r);
        bool whole = std::fabs(a.sweep) >= 360;
        if (!Head("POLYLINE", r, lineType) || !m_context.Group(66, 1) ||
            (whole && !m_context.Group(70, 1))) {
            return false;
        }
        EllipseCurve curve(a);
        double a0 = a.start;
        double a1 = a.start + a.sweep;
        bool clockwise = a1 < a0;
        // The count is rounded and at least 1: a sweep of 92 gives 18 segments of about 5.11
        // degrees, a sweep of 2 gives one, and a full ellipse 72.
        int segments = std::max(1, static_cast<int>(std::floor(std::fabs(a.sweep) * 0.2 + 0.5)));
        double step = (clockwise ? -std::fabs(a.sweep) : std::fabs(a.sweep)) / segments;
        EllipsePoint u = curve.At(a0);
        // Counted rather than summed, so that rounding cannot add a segment of no length.
        for (int k = 1; k <= segments; ++k) {
            // The last segment takes the exact end angle, so the curve ends where the element
            // does, whatever rounding the steps gathered.
            double t = k == segments ? a1 : a0 + k * step;
            EllipsePoint p = curve.At(t);
            if (!WriteBulgeVertex(r, lineType, u, Bulge(u, curve.At(t - step / 2), p, clockwise))) {
                return false;
            }
            u = p;
        }
        // An arc still needs its end point, as the loop writes the starts of segments. A whole
        // ellipse ends at its first vertex, and the closed flag joins them with the last bulge.
        if (!whole && !(Head("VERTEX", r, lineType) && Point3(10, u.x, u.y))) {
            return false;
        }
        return Head("SEQEND", r, lineType);
    }

    // The string as the text option and the settings say, and whether it held a double-byte
    // character.
    std::string ConvertText(std::string_view text, bool& hasDoubleByte) const {
        // Folded and Ascii settle the conversion by themselves; keepSingleByte matters for texts
        // written as drawn.
        switch (m_context.textOption) {
        case DxfTextOption::Folded:
            return ExchangeTextConverter::ToDxfTextFolded(text, &hasDoubleByte);
        case DxfTextOption::Ascii:
            return ExchangeTextConverter::ToDxfTextAscii(text, &hasDoubleByte);
        case DxfTextOption::AsDrawn:
            break;
        }
        if (m_context.settings.keepSingleByte) {
            return ExchangeTextConverter::ToDxfText(text, &hasDoubleByte);
        }
        return WidenDxfR12Text(text, hasDoubleByte);
    }

    // The alignment groups of a horizontal text: 72 and 73 when not 0, then the alignment point.
    bool WriteAlignment(const model::ElementRecord& r, bool hasDoubleByte) {
        struct Alignment {
            int horizontal; // group 72
            int vertical;   // group 73
        };
        // Indexed by the text position setting, which must lie in 0 to 8. In DXF, horizontal 0, 1,
        // 2 is left, centre, right, and vertical 0, 2, 3 is baseline, middle, top; entry 4 is
        // therefore centre and top.
        static constexpr std::array<Alignment, 9> Alignments = {
            {{0, 0}, {0, 3}, {2, 3}, {2, 0}, {1, 3}, {1, 0}, {0, 2}, {2, 2}, {1, 2}}};
        Alignment align = Alignments[hasDoubleByte ? m_context.settings.condition.textPosZ
                                                   : m_context.settings.condition.textPosH];
        if ((align.horizontal != 0 && !m_context.Group(72, align.horizontal)) ||
            (align.vertical != 0 && !m_context.Group(73, align.vertical))) {
            return false;
        }
        // Left on the baseline is the DXF default, placed by the insertion point alone.
        if (align.horizontal == 0 && align.vertical == 0) {
            return true;
        }
        static constexpr std::array<double, 3> Along = {0.0, 0.5, 1.0};
        double up = align.vertical == 3 ? 1.0 : align.vertical == 2 ? 0.5 : 0.0;
        const model::TextTail& t = r.text;
        double a = t.direction * RadiansPerDegree;
        double along = Along[align.horizontal] * model::HorizontalTextLength(r);
        // Goes along the text by a share of its length, then at a right angle by a share of its
        // height. A text at (10, 20) with direction 0, length 8 and height 2, aligned centre and
        // top, gets the point (14, 22).
        double x = t.x + along * std::cos(a) + up * t.height * std::cos(a + std::numbers::pi / 2);
        double y = t.y + along * std::sin(a) + up * t.height * std::sin(a + std::numbers::pi / 2);
        return Point3(11, x, y);
    }

    bool WriteText(const model::ElementRecord& r) {
        const model::TextTail& t = r.text;
        bool narrow = m_context.settings.narrowTextWidth;
        bool vertical = r.lineType == 1;
        bool hasDoubleByte = false;
        // Must come before the sizes, the style and the alignment, which all depend on the
        // hasDoubleByte it sets.
        std::string text = ConvertText(t.string, hasDoubleByte);
        const DxfR12TextSizes sizes = DxfR12TextEntitySizes(m_context, r, hasDoubleByte);
        double a = t.direction * RadiansPerDegree;
        // A vertical text is placed by the middle of its column, half a cell along the text
        // direction: width 4 and direction 0 move x from 10 to 12.
        double x = vertical ? t.x + std::cos(a) * t.width / 2 : t.x;
        double y = vertical ? t.y + std::sin(a) * t.width / 2 : t.y;
        // Without the narrow form the spacing travels in z, where our reader takes it back.
        if (!Head("TEXT", r, "CONTINUOUS") ||
            !m_context.Groups({{10, x},
                               {20, y},
                               {30, narrow ? 0.0 : t.spacing},
                               {40, sizes.height},
                               {1, text},
                               {50, r.lineType != 0 ? t.direction + t.slant : t.direction},
                               {41, sizes.widthFactor},
                               {51, t.slant}})) {
            return false;
        }
        if (vertical) {
            int style =
                m_context.FindStyle({hasDoubleByte, 1, t.width, t.height, t.spacing, t.slant});
            // A text whose style was not entered is written without group 7, and this does not
            // count as a failure.
            return style < 0 || m_context.Group(7, "KANJI" + std::to_string(style));
        }
        return r.lineType != 0 || WriteAlignment(r, hasDoubleByte);
    }

    DxfR12WriteContext& m_context;
    std::array<std::string, model::LayerCount> m_layerGroups;
    std::vector<std::string> m_lineTypeNames;
    std::vector<uint8_t> m_marks;
    // True from a run's POLYLINE until its SEQEND. WriteEllipse leaves it alone, since it writes
    // its polyline complete in one call.
    bool m_polylineOpen = false;
};

} // namespace

// Without the narrow form a single-byte character is half a cell wide unless the single bytes are
// kept; with it the cells take 82 %, and a vertical text counts the spacing, spread over its
// characters, into its height.
DxfR12TextSizes DxfR12TextEntitySizes(const DxfR12WriteContext& context,
                                      const model::ElementRecord& r, bool hasDoubleByte) {
    const model::TextTail& t = r.text;
    const bool narrow = context.settings.narrowTextWidth;
    const bool vertical = r.lineType == 1;
    if (narrow && vertical) {
        // The string's bytes are counted in pairs, a double-byte character being one. Eight bytes
        // make 4 characters with 3 gaps, so a spacing of 1 adds 0.75 to each height. An empty
        // string with a spacing divides by zero, and DxfR12ElementWritable then rejects the sizes
        // as not finite.
        const double halfLength = static_cast<double>(t.string.size()) / 2;
        const double spacing = t.spacing != 0 ? (halfLength - 1) * t.spacing / halfLength : 0.0;
        const double full = hasDoubleByte ? t.width : t.width * 0.5;
        return {(spacing + t.height) * NarrowWidthFactor,
                full / (spacing + t.height) / NarrowWidthFactor};
    }
    const double width = context.settings.keepSingleByte || hasDoubleByte ? t.width : t.width * 0.5;
    // A single-byte text of width 4 and height 4 has the factor 0.5, or 0.41 in the narrow form.
    return {t.height, narrow ? width * NarrowWidthFactor / t.height : width / t.height};
}

// FindChains and WriteAll both ask this, and the answers must agree for one record: if a line
// marked last in its run were left out later, its polyline would not be closed there.
bool DxfR12ElementWritable(const DxfR12WriteContext& context, const model::ElementRecord& r) {
    if (!model::HasFiniteReach(r) || !model::HasSizesOfAtLeast(r, context.smallestSize)) {
        return false;
    }
    const auto numbers = [](const DxfR12TextSizes& sizes) {
        return std::isfinite(sizes.height) && std::isfinite(sizes.widthFactor);
    };
    switch (r.type) {
    case model::ElementType::Line:
    case model::ElementType::Arc: {
        const int16_t lineType = DxfR12LineTypeOf(r);
        // Line type 0 is continuous and has no dash pattern to compute.
        if (lineType == 0) {
            return true;
        }
        const double pitch = r.type == model::ElementType::Line ? r.line.pitch : r.arc.pitch;
        const DxfR12LinePattern pattern = DxfR12PatternOf(context, {lineType, pitch});
        // Just the first count entries belong to the pattern; the rest of the array is not looked
        // at.
        const auto lengths = std::span(pattern.lengths).first(static_cast<size_t>(pattern.count));
        return std::isfinite(pattern.length) &&
               std::all_of(lengths.begin(), lengths.end(),
                           [](double v) { return std::isfinite(v); });
    }
    case model::ElementType::Text: {
        const DxfR12StyleEntry style = DxfR12StyleOf(r);
        // A text depends on two sets of sizes, those of its style and those in its own groups, and
        // both must be finite.
        return numbers(DxfR12StyleSizes(context, style)) &&
               numbers(DxfR12TextEntitySizes(context, r, style.hasDoubleByte));
    }
    default:
        return true;
    }
}

// Ends with EOF, so the other sections must be written before it. Returns 0 on success and 1 as
// soon as a write fails, with the output then incomplete.
int WriteDxfR12Entities(DxfR12WriteContext& context) {
    EntityWriter writer(context);
    writer.FindChains();
    bool written = context.Groups({{0, "SECTION"}, {2, "ENTITIES"}}) && writer.WriteAll() &&
                   context.Groups({{0, "ENDSEC"}, {0, "EOF"}});
    return written ? 0 : 1;
}

} // namespace exchange
