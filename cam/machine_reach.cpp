#include "cam/machine_reach.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cam/cam_texts.h"
#include "engine/model/element_record.h"
#include "engine/model/geometry_kernel.h"
#include "platform/number_text.h"

namespace cam {
namespace {

// How many left-out elements the warning names one by one.
constexpr size_t NamedInWarning = 10;
// Coordinates this far out are shown in exponent form.
constexpr double FarCoordinate = 1e9;
// The sweep of an arc that reaches past the window is checked point by point at this step, in
// degrees; the ends of the sweep are always checked.
constexpr double ArcCheckStep = 0.25;

bool Inside(const model::WindowRect& w, double x, double y) {
    return std::isfinite(x) && std::isfinite(y) && x >= w.x0 && x <= w.x1 && y >= w.y0 && y <= w.y1;
}

bool BoxInside(const model::WindowRect& w, double cx, double cy, double rx, double ry) {
    return Inside(w, cx - rx, cy - ry) && Inside(w, cx + rx, cy + ry);
}

bool ArcWithin(const model::ArcTail& a, const model::WindowRect& w) {
    for (double v : {a.cx, a.cy, a.ra, a.rb, a.start, a.sweep, a.rotation}) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    // The whole ellipse inside settles it at once; its box does not depend on the parameters.
    const double r = a.rotation * std::numbers::pi / 180;
    const double halfX = std::hypot(a.ra * std::cos(r), a.rb * std::sin(r));
    const double halfY = std::hypot(a.ra * std::sin(r), a.rb * std::cos(r));
    if (BoxInside(w, a.cx, a.cy, halfX, halfY)) {
        return true;
    }
    if (!BoxInside(w, a.cx, a.cy, 0, 0) && std::fabs(a.sweep) >= 360) {
        return false;
    }
    const double span = std::min(std::fabs(a.sweep), 360.0);
    const double step = a.sweep < 0 ? -ArcCheckStep : ArcCheckStep;
    const int steps = static_cast<int>(span / ArcCheckStep);
    double x = 0;
    double y = 0;
    for (int k = 0; k <= steps; ++k) {
        model::ArcPointAt(a, a.start + k * step, x, y);
        if (!Inside(w, x, y)) {
            return false;
        }
    }
    model::ArcPointAt(a, a.start + a.sweep, x, y);
    return Inside(w, x, y);
}

// A circle around the reference point that holds every glyph of the text, however it is laid
// out: as many full-width cells as the text has bytes, one more for the layout's start offset.
bool TextWithin(const model::TextTail& t, const model::WindowRect& w) {
    const double cell = std::fabs(t.width) + std::fabs(t.spacing) + std::fabs(t.height);
    const double slantReach = std::fabs(t.height * std::tan(t.slant * std::numbers::pi / 180));
    const double reach =
        static_cast<double>(t.string.size() + 1) * cell + std::fabs(t.height) + slantReach;
    return std::isfinite(reach) && std::isfinite(t.direction) &&
           BoxInside(w, t.x, t.y, reach, reach);
}

// A coordinate as the warning shows it: up to three decimals, the far ones in exponent form, and
// what is no number said so.
std::string Coordinate(double value) {
    if (!std::isfinite(value)) {
        return "（数値でない）";
    }
    return std::fabs(value) < FarCoordinate ? platform::FormatRealTrimmed(value, 3)
                                            : platform::FormatRealShortest(value);
}

std::string Point(double x, double y) {
    return "X" + Coordinate(x) + " Y" + Coordinate(y);
}

// The element's kind and where it lies.
std::string Describe(const model::ElementRecord& record) {
    switch (record.type) {
    case model::ElementType::Line:
        return "線（" + Point(record.line.x1, record.line.y1) + "〜" +
               Point(record.line.x2, record.line.y2) + "）";
    case model::ElementType::Arc:
        return "円弧（中心 " + Point(record.arc.cx, record.arc.cy) + " 半径 " +
               Coordinate(record.arc.ra) + "）";
    case model::ElementType::Text:
        return "文字（" + Point(record.text.x, record.text.y) + "）";
    default:
        return "要素";
    }
}

} // namespace

model::WindowRect MachineReachWindow(double originX, double originY) {
    return {originX - MachineReach, originY - MachineReach, originX + MachineReach,
            originY + MachineReach};
}

bool ElementWithinWindow(const model::ElementRecord& record, const model::WindowRect& window) {
    switch (record.type) {
    case model::ElementType::Line:
        return Inside(window, record.line.x1, record.line.y1) &&
               Inside(window, record.line.x2, record.line.y2);
    case model::ElementType::Arc:
        return ArcWithin(record.arc, window);
    case model::ElementType::Text:
        return TextWithin(record.text, window);
    default:
        return true;
    }
}

void LeftOutElements::Add(const model::ElementRecord& record) {
    ++m_count;
    if (m_named.size() < NamedInWarning) {
        m_named.push_back(Describe(record));
    }
}

std::string LeftOutElements::Warning() const {
    if (m_count == 0) {
        return {};
    }
    std::string names;
    for (const std::string& name : m_named) {
        names += names.empty() ? "" : "、";
        names += name;
    }
    if (static_cast<size_t>(m_count) > m_named.size()) {
        names += "、" + FormatCamText(MoreLeftOutText, m_count - static_cast<int>(m_named.size()));
    }
    return FormatCamText(ElementsLeftOutText, m_count, names.c_str());
}

} // namespace cam
