// Entities that become text elements: TEXT and ATTRIB (a drawn value), and ATTDEF (its tag).

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "engine/model/text_runs.h"
#include "exchange/dxf12/dxf_entity_handler.h"
#include "exchange/dxf12/dxf_tables.h"
#include "exchange/dxf12/dxf_text_decoding.h"
#include "platform/angle_units.h"

namespace exchange {
namespace {

using platform::RadiansPerDegree;
// The style a text without a style group takes.
constexpr std::string_view DefaultStyleName = "STANDARD";

// Angles run counter-clockwise from the x axis: from (10, 5), 90 degrees and length 2 give (10,
// 7).
DxfPoint Along(DxfPoint point, double degrees, double length) {
    return {point.x + length * std::cos(degrees * RadiansPerDegree),
            point.y + length * std::sin(degrees * RadiansPerDegree)};
}

enum class TextKind {
    Value, // TEXT and ATTRIB: the string of group 1, justified along the direction
    Tag,   // ATTDEF: the tag of group 2, justified on the drawing's axes
};

// Groups are only stored as they arrive, since justification, style and overrides depend on each
// other and on values that may come in any order. End then combines them: it justifies the point,
// lays the entity's own values over the style and emits one record. Begin clears the values and
// "seen" flags, so that an earlier entity's height, slant or string does not carry over.
class TextHandler : public DxfEntityHandler {
public:
    explicit TextHandler(TextKind kind) : m_kind(kind) {}

    void Begin(DxfEntityState&) override {
        m_direction = 0;
        m_style = DxfTextStyleValues{};
        m_widthFactor = 1.0;
        m_height = 0;
        m_heightSeen = false;
        m_slant = 0;
        m_slantSeen = false;
        m_spacing.reset();
        m_second = DxfPoint{};
        m_horizontal = 0;
        m_vertical = 0;
        m_invisible = false;
        m_styleSeen = false;
        m_string.clear();
    }

    void Group(DxfEntityState& state, const DxfGroup& group) override {
        switch (group.code) {
        case 10:
            m_position.x = group.real;
            break;
        case 20:
            m_position.y = group.real;
            break;
        case 11:
            m_second.x = group.real;
            break;
        case 21:
            m_second.y = group.real;
            break;
        case 30:
            // Elsewhere this is the elevation, which a flat drawing has no use for.
            if (state.Context().textSpacingInZ) {
                m_spacing = group.real;
            }
            break;
        case 40:
            m_height = group.real;
            m_heightSeen = true;
            break;
        case 41:
            m_widthFactor = group.real;
            break;
        case 50:
            m_direction = group.real;
            break;
        case 51:
            m_slant = group.real;
            m_slantSeen = true;
            break;
        case 72:
            m_horizontal = group.integer;
            break;
        case 73:
            m_vertical = group.integer;
            break;
        case 74:
            m_vertical = m_kind == TextKind::Value ? group.integer : m_vertical;
            break;
        case 1:
        case 2:
            // Each kind takes its string from one group and ignores the other, so the tag of an
            // ATTRIB (group 2) cannot overwrite its value (group 1).
            if (group.code == (m_kind == TextKind::Value ? 1 : 2)) {
                m_string = DecodeDxfText(group.text, state.Options().keepSingleByte);
            }
            break;
        case 7:
            ApplyDxfTextStyle(state.Context(), m_style, group.text);
            m_styleSeen = true;
            break;
        case 60:
            m_invisible = group.integer == 1;
            break;
        default:
            break;
        }
    }

    bool End(DxfEntityState& state) override {
        // Both justifications work from the entity's own height and width factor, not from
        // m_style, so they can run before the style is settled.
        DxfPoint position = m_kind == TextKind::Value ? Justified() : JustifiedOnAxes();
        if (!m_styleSeen) {
            ApplyDxfTextStyle(state.Context(), m_style, DefaultStyleName);
        }
        // The entity's height wins over the style's, even when group 7 came after group 40,
        // because it is applied only here. A height of 5 with a width factor of 0.8 gives a
        // character width of 4; without group 40 the style's height and width both stay.
        if (m_heightSeen) {
            m_style.height = m_height;
            m_style.width = m_height * m_widthFactor;
        }
        // The flag is needed because an explicit slant of 0 must still replace a slanted style's
        // angle.
        if (m_slantSeen) {
            m_style.slant = m_slant;
        }
        m_style.spacing = m_spacing.value_or(m_style.spacing);
        double direction = m_direction;
        // This has to follow the overrides above, as it uses the final slant and width. With
        // direction 270, slant 0 and width 4 the point moves 2 units towards 450 degrees, which is
        // straight up.
        if (m_style.flags == model::TextVerticalFlag) {
            // Vertical writing runs down from the top of the first character's centre line.
            direction -= m_style.slant;
            position = Along(position, direction + 180, m_style.width / 2);
        }
        // A hidden entity ends here with success and no record.
        if (m_invisible) {
            return true;
        }
        model::ElementRecord record = state.NewRecord(model::ElementType::Text);
        record.lineType = m_style.flags;
        DxfObjectAxes axes = state.Axes();
        // The justified point is still in the entity's own axes, so it goes through ToDrawing
        // first and FromFile takes the result.
        DxfPoint placed = state.FromFile(axes.ToDrawing(position.x, position.y));
        model::TextTail& text = record.text;
        text.x = placed.x;
        text.y = placed.y;
        text.width = m_style.width;
        text.height = m_style.height;
        text.spacing = m_style.spacing;
        // In the drawing plane the angle is passed on as it is; on other axes it is turned through
        // them and measured again in degrees.
        text.direction =
            axes.IsDrawingPlane() ? direction : DirectionDegrees(axes.Direction(direction));
        text.slant = m_style.slant;
        text.string = m_string;
        return state.EmitAndSeparate(record);
    }

private:
    // TEXT and ATTRIB: the first alignment point, or a point found from the second one along
    // the text's direction and down from it.
    DxfPoint Justified() const {
        double h = m_height;
        // The width is measured on the decoded string, so m_string must be complete before this is
        // called.
        double w = model::TextStringWidth(m_string, h * m_widthFactor, 0);
        double back = m_direction + 180;
        double down = m_direction - 90;
        DxfPoint p = m_second;
        // Code 4 centres the text on the second point both ways, whatever the vertical code says.
        // With direction 0, width 20, height 4 and second point (100, 50) the result is (90, 48).
        if (m_horizontal == 4) {
            return Along(Along(p, back, w / 2), down, h / 2);
        }
        // Left-justified text on the baseline or bottom is placed by its first point. So are the
        // aligned and fit forms (3 and 5) and codes out of range.
        if (m_horizontal < 0 || m_horizontal > 2 || m_vertical > 3 ||
            (m_horizontal == 0 && m_vertical <= 1)) {
            return m_position;
        }
        // Both shifts follow the text's direction. Right (2) and top (3) with direction 90, width
        // 20, height 4 and second point (100, 50) go back to (100, 30), then "down" to (104, 30).
        double backLength = m_horizontal == 1 ? w / 2 : m_horizontal == 2 ? w : 0;
        double downLength = m_vertical == 2 ? h / 2 : m_vertical == 3 ? h : 0;
        return Along(Along(p, back, backLength), down, downLength);
    }

    // ATTDEF: the first alignment point, moved on the drawing's axes.
    DxfPoint JustifiedOnAxes() const {
        double h = m_height;
        double w = model::TextStringWidth(m_string, h * m_widthFactor, 0);
        // Horizontal codes change only x and vertical codes only y, and the text's direction plays
        // no part. Codes 2 and 3 with width 20, height 4 and second point (100, 50) give (80, 46).
        DxfPoint p = m_position;
        if (m_horizontal == 1) {
            p.x -= w / 2;
        } else if (m_horizontal == 2) {
            p.x = m_second.x - w;
        }
        if (m_vertical == 2) {
            p.y = m_second.y - h / 2;
        } else if (m_vertical == 3) {
            p.y = m_second.y - h;
        }
        return p;
    }

    TextKind m_kind;
    DxfPoint m_position;
    DxfPoint m_second;
    DxfTextStyleValues m_style;
    double m_direction = 0;
    double m_widthFactor = 1.0;
    double m_height = 0;
    bool m_heightSeen = false;
    double m_slant = 0;
    bool m_slantSeen = false;
    // Empty until a group 30 is taken as spacing; End then keeps the style's spacing.
    std::optional<double> m_spacing;
    int16_t m_horizontal = 0;
    int16_t m_vertical = 0;
    bool m_invisible = false;
    bool m_styleSeen = false;
    std::string m_string;
};

} // namespace

std::unique_ptr<DxfEntityHandler> MakeDxfTextHandler() {
    return std::make_unique<TextHandler>(TextKind::Value);
}

std::unique_ptr<DxfEntityHandler> MakeDxfAttdefHandler() {
    return std::make_unique<TextHandler>(TextKind::Tag);
}

} // namespace exchange
