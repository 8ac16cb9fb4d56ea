// MULTILEADER: every leader line gets its arrowhead at its first vertex (the elements of the arrow
// block, turned to the line and scaled by the arrowhead size, or a drawn arrowhead of three
// lines) and runs through its vertices to its leader's landing point, from which the dogleg
// goes; then every line of the annotation becomes a text element, the lines stepping from the
// text location by the attachment. All elements are made on the first call, so the tip,
// direction and text position of one multileader never reach another one.

#include "engine/model/element_record.h"
#include "exchange/dwg/convert/block_walk.h"
#include "exchange/dwg/convert/text_layout.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dxf_only_objects.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/text_entities.h"
#include "exchange/text/exchange_text_converter.h"
#include "platform/angle_units.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace dwg {
namespace {

using exchange::ExchangeTextConverter;
using model::ElementRecord;

constexpr auto LeaderLineType = static_cast<uint8_t>(model::ElementType::Line);
constexpr auto LeaderTextType = static_cast<uint8_t>(model::ElementType::Text);
// Half the opening of a drawn arrowhead: 9.5 degrees.
constexpr double DrawnArrowHalfAngle = 0.1658062789394613;
// A text line's pitch per text height at line-spacing factor 1.
constexpr double TextLinePitch = 5.0 / 3.0;
constexpr int LowestByte = 0xFF;

// The direction of the vector in degrees (0 to 360; 0 for a vector shorter than 1e-7).
double AngleDegrees(double dx, double dy) {
    double length = 0.0;
    double angle = 0.0;
    ExchangeTextConverter::VectorAngleDegrees(0.0, 0.0, dx, dy, length, angle);
    return angle;
}

DwgMultiLeaderPoint Toward(DwgMultiLeaderPoint from, double distance, double degrees) {
    const double radians = degrees / platform::DegreesPerRadian;
    return {from.x + distance * std::cos(radians), from.y + distance * std::sin(radians)};
}

// Where an arrowhead points and which way (radians, from the line into the tip).
struct ArrowPlace {
    DwgMultiLeaderPoint tip;
    double angle = 0.0;
};

// A line's usable vertices: as many as both coordinate lists hold.
size_t VertexCount(const DwgMultiLeaderLine& line) {
    return std::min(line.x.size(), line.y.size());
}

// At the first vertex, turned away from the second vertex (or from the landing point for a
// line of one vertex); at the landing point turned to 180 degrees for a line without vertices.
ArrowPlace ArrowOf(const DwgMultiLeaderLine& line, const DwgMultiLeaderRoot& root) {
    const size_t count = VertexCount(line);
    if (count == 0) {
        return {{root.landingX, root.landingY}, std::numbers::pi};
    }
    const DwgMultiLeaderPoint tip{line.x[0], line.y[0]};
    const DwgMultiLeaderPoint next = count >= 2 ? DwgMultiLeaderPoint{line.x[1], line.y[1]}
                                                : DwgMultiLeaderPoint{root.landingX, root.landingY};
    const double degrees = AngleDegrees(next.x - tip.x, next.y - tip.y);
    return {tip, (degrees + 180.0) / platform::DegreesPerRadian};
}

// The elements the multileader makes, and what every one of them takes from it.
class MultiLeaderElements {
public:
    MultiLeaderElements(CDwgMultiLeader& leader, CDwgConvertContext& context,
                        std::vector<ElementRecord>& out)
        : m_leader(leader), m_context(context), m_out(out) {
        const int colour = leader.leaderLineColour & LowestByte;
        m_linePen = colour != 0 ? leader.GetPenNumberForColour(colour) : leader.GetPenNumber();
        const CDwgDatabase* database = leader.GetDatabase();
        const CDwgObject* arrow =
            database != nullptr ? database->FindByHandle(leader.arrowBlockRef) : nullptr;
        m_hasArrowBlock = arrow != nullptr && arrow->typeNumber == DwgTypeBlockHeader;
        m_widen = database != nullptr && database->dxfsave8Mode == 0;
    }

    void Make() {
        for (const DwgMultiLeaderRoot& root : m_leader.leaders) {
            AddLeader(root);
        }
        AddTexts();
    }

private:
    // A leader without lines still shows its arrowhead at the landing point.
    void AddLeader(const DwgMultiLeaderRoot& root) {
        static const std::vector<DwgMultiLeaderLine> NoLines(1);
        const std::vector<DwgMultiLeaderLine>& lines = root.lines.empty() ? NoLines : root.lines;
        for (const DwgMultiLeaderLine& line : lines) {
            AddLine(line, root);
        }
        const DwgMultiLeaderPoint landing{root.landingX, root.landingY};
        const double b = AngleDegrees(root.doglegDirectionX, root.doglegDirectionY);
        AddSegment(landing, Toward(landing, root.doglegLength, b));
    }

    // The arrowhead and the line from the tip to the landing point.
    void AddLine(const DwgMultiLeaderLine& line, const DwgMultiLeaderRoot& root) {
        const ArrowPlace arrow = ArrowOf(line, root);
        std::vector<DwgMultiLeaderPoint> points;
        if (m_hasArrowBlock) {
            AddArrowBlock(arrow);
        } else {
            const double size = m_leader.arrowheadSize;
            const double side = size / std::cos(DrawnArrowHalfAngle);
            const double d = arrow.angle + std::numbers::pi;
            const DwgMultiLeaderPoint tip = arrow.tip;
            points.push_back(tip);
            points.push_back({tip.x + side * std::cos(d - DrawnArrowHalfAngle),
                              tip.y + side * std::sin(d - DrawnArrowHalfAngle)});
            points.push_back({tip.x + side * std::cos(d + DrawnArrowHalfAngle),
                              tip.y + side * std::sin(d + DrawnArrowHalfAngle)});
        }
        for (size_t i = 0; i < VertexCount(line); ++i) {
            points.push_back({line.x[i], line.y[i]});
        }
        points.push_back({root.landingX, root.landingY});
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            AddSegment(points[i], points[i + 1]);
        }
    }

    void AddArrowBlock(const ArrowPlace& arrow) {
        const double size = m_leader.arrowheadSize;
        const BlockPlacement placement{arrow.tip.x, arrow.tip.y, size, size, arrow.angle};
        std::vector<ElementRecord> placed;
        ExpandOwnedBlock(m_leader, m_leader.arrowBlockRef, placement, DefaultExtrusion, m_context,
                         placed);
        m_out.insert(m_out.end(), placed.begin(), placed.end());
    }

    void AddSegment(DwgMultiLeaderPoint from, DwgMultiLeaderPoint to) {
        ElementRecord record;
        FillElementHead(m_leader, record, LeaderLineType);
        record.pen = static_cast<uint8_t>(m_linePen);
        record.lineType = 0;
        record.line.pitch = 0.0;
        record.line.x1 = from.x;
        record.line.y1 = from.y;
        record.line.x2 = to.x;
        record.line.y2 = to.y;
        m_out.push_back(record);
    }

    // The plain texts of the annotation's runs. The formatter stands outside the database, so the
    // widening of single-byte characters that a drawing without the keep-text option asks for is
    // done here, before the lines are measured.
    std::vector<std::string> AnnotationLines() const {
        std::vector<std::string> lines;
        CDwgMText formatter;
        formatter.FormatToLines(m_leader.textContents, lines);
        if (m_widen) {
            for (std::string& line : lines) {
                line = ExchangeTextConverter::Widen(line);
            }
        }
        return lines;
    }

    // One text element per line, stepping down (or right for vertical text) by the line pitch.
    // The style's oblique angle (radians) slants the texts; they run horizontally.
    void AddTexts() {
        const std::vector<std::string> lines = AnnotationLines();
        const CDwgTextStyleTableRecord* style = FindTextStyle(m_leader, m_leader.textStyleRef);
        const double w = style != nullptr ? style->widthFactor : 1.0;
        const int16_t vertical = style != nullptr ? style->vertical : int16_t{0};
        const double slant =
            style != nullptr ? style->obliqueAngle * platform::DegreesPerRadian : 0.0;
        const double h = m_leader.textHeight;
        const double pitch = m_leader.lineSpacingFactor * h * TextLinePitch;
        DwgMultiLeaderPoint position = m_leader.GetTextPosition(lines, w, 0.0, vertical);
        for (const std::string& line : lines) {
            ElementRecord record;
            FillElementHead(m_leader, record, LeaderTextType);
            record.lineType = vertical != 0 ? model::TextVerticalFlag : 0;
            model::TextTail& text = record.text;
            text.slant = slant;
            text.height = h;
            text.width = w * h;
            text.x = position.x;
            text.y = position.y;
            text.string = CutConvertedText(ExchangeTextConverter::FromDxfText(line, !m_widen));
            m_out.push_back(record);
            if (vertical != 0) {
                position.x += w * pitch;
            } else {
                position.y -= pitch;
            }
        }
    }

    CDwgMultiLeader& m_leader;
    CDwgConvertContext& m_context;
    std::vector<ElementRecord>& m_out;
    int m_linePen = 0;
    bool m_hasArrowBlock = false;
    bool m_widen = false;
};

} // namespace

DwgMultiLeaderPoint CDwgMultiLeader::GetTextPosition(const std::vector<std::string>& lines,
                                                     double widthFactor, double direction,
                                                     int16_t vertical) const {
    DwgMultiLeaderPoint position{textX, textY};
    if (lines.empty()) {
        return position;
    }
    const double h = textHeight;
    const double w = widthFactor;
    double shift = 0.0;
    if (vertical == 0) {
        for (const std::string& line : lines) {
            shift = std::max(shift, ElementTextLength(line, w * h, 0.0));
        }
    } else {
        const double pitch = lineSpacingFactor * h * w * TextLinePitch;
        const auto count = static_cast<double>(lines.size());
        shift = lines.size() == 1 ? w * h : count * pitch - (pitch - w * h);
    }
    if (textAttachment == 2) {
        position = Toward(position, shift / 2.0, direction + 180.0);
    } else if (textAttachment == 3) {
        position = Toward(position, shift, direction + 180.0);
    }
    if (vertical == 0 && textAttachment >= 1 && textAttachment <= 3) {
        position = Toward(position, h, direction - 90.0);
    }
    return position;
}

int CDwgMultiLeader::ConvertToDrawing(CDwgConvertContext& context) {
    return HandOutPlacedElements(
        *this, context, placedElements,
        [&](std::vector<ElementRecord>& out) { MultiLeaderElements(*this, context, out).Make(); },
        false);
}

} // namespace dwg
