/*
 * Turns an aperture's shape and values into a list of lines and arcs around a flash point and
 * hands that list out as element records. A call with a real point rebuilds the list and gives its
 * first element; each call with the marker position moves a shared index one further. Sizes stay
 * in the file's unit until they are multiplied by unitScale, so the scale must be set before the
 * flash. A macro builds each part around its own origin first, then turns it and moves it to the
 * flash point.
 */
#include "exchange/gerber/gerber_aperture.h"
#include "platform/angle_units.h"

#include <cmath>
#include <numbers>

namespace exchange {
namespace {

constexpr int32_t OutlineLine = 1;
constexpr int32_t OutlineArc = 2;
using platform::DegreesPerRadian;
using platform::RadiansPerDegree;

double PointX(double cx, double radius, double degrees) {
    return cx + radius * std::cos(degrees * RadiansPerDegree);
}

double PointY(double cy, double radius, double degrees) {
    return cy + radius * std::sin(degrees * RadiansPerDegree);
}

// Half the angle that a gap of the given width cuts out of a circle of the given diameter, in
// degrees; 0 unless the diameter exceeds the gap and the gap is positive.
double HalfGapAngle(double diameter, double gap) {
    // Written as a negated test so that a NaN also gives 0, which AddThermal takes as no usable
    // gap.
    if (!(diameter > gap && gap > 0)) {
        return 0;
    }
    // Half the gap over the radius is the sine of the angle: diameter 2 and gap 1 give asin(0.5),
    // 30 degrees. As a ratio it needs no unit scale.
    return std::asin((gap / 2) / (diameter / 2)) * DegreesPerRadian;
}

} // namespace

const model::ElementRecord* CGerberAperture::NextFlashElement(double x, double y) {
    // One coordinate that differs from the marker is enough to start a new flash; both must equal
    // it exactly to go on with the old one.
    if (x != NextFlashPosition || y != NextFlashPosition) {
        m_outline.clear();
        m_next = 0;
        BuildOutline(x + offsetX, y + offsetY);
        if (m_outline.empty()) {
            return nullptr;
        }
    }
    // The index stays at the end, so further calls for the next element keep returning null until
    // a new flash starts.
    if (m_next >= m_outline.size()) {
        return nullptr;
    }
    FillElement(m_outline[m_next++]);
    return &m_element;
}

void CGerberAperture::AddOutlineLine(double x1, double y1, double x2, double y2) {
    m_outline.push_back({OutlineLine, x1, y1, x2, y2, 0});
}

void CGerberAperture::AddOutlineArc(double cx, double cy, double radius, double start,
                                    double sweep) {
    m_outline.push_back({OutlineArc, cx, cy, radius, start, sweep});
}

void CGerberAperture::AddOutlineRectangle(double cx, double cy, double width, double height,
                                          double rotation) {
    // (ux, uy) points along the width and (vx, vy) along the height, a quarter turn
    // counter-clockwise from it. A 4 by 2 rectangle around the origin, rotated by 90, starts at
    // (1, -2) and goes to (1, 2), then (-1, 2).
    double ux = std::cos(rotation * RadiansPerDegree);
    double uy = std::sin(rotation * RadiansPerDegree);
    double vx = -uy;
    double vy = ux;
    double x0 = cx - width / 2 * ux - height / 2 * vx;
    double y0 = cy - width / 2 * uy - height / 2 * vy;
    double x1 = x0 + width * ux;
    double y1 = y0 + width * uy;
    double x2 = x1 + height * vx;
    double y2 = y1 + height * vy;
    double x3 = x2 - width * ux;
    double y3 = y2 - width * uy;
    AddOutlineLine(x0, y0, x1, y1);
    AddOutlineLine(x1, y1, x2, y2);
    AddOutlineLine(x2, y2, x3, y3);
    AddOutlineLine(x3, y3, x0, y0);
}

void CGerberAperture::BuildOutline(double px, double py) {
    const auto& p = values;
    double k = unitScale;
    // Comes before the size tests because a macro keeps its sizes in its parts, not in its own
    // values.
    if (shape == ApertureMacro) {
        AddMacroParts(px, py);
        return;
    }
    // A size of exactly zero still leaves a mark, a line of no length at the flash point.
    if (p[0] == 0) {
        AddOutlineLine(px, py, px, py);
        return;
    }
    // A negative or NaN size leaves the outline empty, and NextFlashElement then returns null.
    if (!(p[0] > 0)) {
        return;
    }
    switch (shape) {
    case ApertureCircle:
        AddCircle(px, py, p[0] * k);
        AddHole(px, py, p[1], p[2]);
        break;
    case ApertureRectangle:
        if (p[1] > 0) {
            AddOutlineRectangle(px, py, p[0] * k, p[1] * k, 0);
            AddHole(px, py, p[2], p[3]);
        } else {
            AddOutlineRectangle(px, py, p[0] * k, p[0] * k, 0);
        }
        break;
    case ApertureObround:
        AddObround(px, py);
        break;
    case AperturePolygon:
        AddPolygon(px, py);
        break;
    case ApertureMoire:
        AddMoire(px, py);
        break;
    case ApertureThermal:
        AddThermal(px, py);
        break;
    default:
        break;
    }
}

void CGerberAperture::AddCircle(double px, double py, double diameter) {
    AddOutlineArc(px, py, diameter / 2, 0, 360);
}

void CGerberAperture::AddHole(double px, double py, double h1, double h2) {
    // h1 and h2 are in the file's unit and scaled here, while AddCircle expects millimetres. With
    // h2 the hole is a rectangle, without it a circle of diameter h1.
    if (!(h1 > 0)) {
        return;
    }
    if (h2 > 0) {
        AddOutlineRectangle(px, py, h1 * unitScale, h2 * unitScale, 0);
    } else {
        AddCircle(px, py, h1 * unitScale);
    }
}

// Two half circles joined by two straight sides, lying along the longer of width and height.
void CGerberAperture::AddObround(double px, double py) {
    double p0 = values[0];
    double p1 = values[1];
    double k = unitScale;
    if (!(p1 > 0)) {
        AddCircle(px, py, p0 * k);
        return;
    }
    if (p0 > p1) {
        // s is the distance between the centres of the half circles and h their diameter. A width
        // of 3 and a height of 1 give centres 1 left and right of the point and a radius of 0.5,
        // so 3 in all. Each element starts where the one before it ends, counter-clockwise.
        double s = (p0 - p1) * k;
        double h = p1 * k;
        AddOutlineLine(px - s / 2, py - h / 2, px + s / 2, py - h / 2);
        AddOutlineArc(px + s / 2, py, h / 2, 270, 180);
        AddOutlineLine(px + s / 2, py + h / 2, px - s / 2, py + h / 2);
        AddOutlineArc(px - s / 2, py, h / 2, 90, 180);
    } else if (p1 > p0) {
        double s = (p1 - p0) * k;
        double w = p0 * k;
        AddOutlineArc(px, py - s / 2, w / 2, 180, 180);
        AddOutlineLine(px + w / 2, py - s / 2, px + w / 2, py + s / 2);
        AddOutlineArc(px, py + s / 2, w / 2, 0, 180);
        AddOutlineLine(px - w / 2, py + s / 2, px - w / 2, py - s / 2);
    } else {
        AddCircle(px, py, p0 * k);
    }
    AddHole(px, py, values[2], values[3]);
}

void CGerberAperture::AddPolygon(double px, double py) {
    double vertices = values[1];
    double radius = values[0] * unitScale / 2;
    // The upper bound also keeps the cast to int below in range, and a NaN fails the first test.
    if (!(vertices > 2) || !(vertices <= MaxPolygonVertices)) {
        AddCircle(px, py, values[0] * unitScale);
        return;
    }
    int last = static_cast<int>(vertices);
    double step = 360 / vertices;
    double previousX = PointX(px, radius, values[2]);
    double previousY = PointY(py, radius, values[2]);
    for (int i = 1; i <= last; ++i) {
        // values[2] is the angle of the first vertex. Six vertices from 30 degrees lie at 90, 150
        // and so on up to 390, which is the first one again and closes the outline.
        double angle = values[2] + i * step;
        double x = PointX(px, radius, angle);
        double y = PointY(py, radius, angle);
        AddOutlineLine(previousX, previousY, x, y);
        previousX = x;
        previousY = y;
    }
    AddHole(px, py, values[3], values[4]);
}

// Rings that shrink by the ring thickness and the gap, then the cross hair as two rectangles.
void CGerberAperture::AddMoire(double px, double py) {
    const auto& p = values;
    double k = unitScale;
    double d = p[0] * k;
    // The count is bounded before the cast, which a huge value would overflow; a fraction is cut
    // off, and a NaN or less than 1 gives no rings.
    int repeats = p[3] >= 1 ? static_cast<int>(std::fmin(p[3], MaxMoireRepeats)) : 0;
    // Thickness and gap come off the diameter twice, once for each side. With diameter 10,
    // thickness 1, gap 0.5 and two repeats the circles are 10, 8, 7 and 5.
    for (int i = 0; i < repeats && d > 0; ++i) {
        AddCircle(px, py, d);
        if (p[1] > 0) {
            d -= 2 * p[1] * k;
        }
        if (!(d > 0)) {
            break;
        }
        AddCircle(px, py, d);
        if (p[2] > 0) {
            d -= 2 * p[2] * k;
        }
    }
    if (p[4] > 0 && p[5] > 0) {
        AddOutlineRectangle(px, py, p[5] * k, p[4] * k, p[6]);
        AddOutlineRectangle(px, py, p[5] * k, p[4] * k, p[6] + 90);
    }
}

// Four outer quarter arcs cut by the gaps; where the gap is narrower than the inner diameter,
// the gap sides and the inner arcs close each quarter.
void CGerberAperture::AddThermal(double px, double py) {
    const auto& p = values;
    double k = unitScale;
    double a = HalfGapAngle(p[0], p[2]);
    double b = HalfGapAngle(p[1], p[2]);
    // From 45 degrees on, neighbouring gaps meet and the outer arc, 90 - 2 * a, has nothing left,
    // so a full circle is drawn.
    if (!(p[1] > 0 && a > 0 && a < 45)) {
        AddCircle(px, py, p[0] * k);
        return;
    }
    double outer = p[0] * k / 2;
    double inner = p[1] * k / 2;
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        double q = p[3] + 90.0 * quadrant;
        AddOutlineArc(px, py, outer, q + a, 90 - 2 * a);
        if (b > 0 && b < 45) {
            AddOutlineLine(PointX(px, outer, q + 90 - a), PointY(py, outer, q + 90 - a),
                           PointX(px, inner, q + 90 - b), PointY(py, inner, q + 90 - b));
            // The negative sweep runs back clockwise, so that outer arc, side, inner arc and side
            // form one closed path.
            AddOutlineArc(px, py, inner, q + 90 - b, -(90 - 2 * b));
            AddOutlineLine(PointX(px, inner, q + b), PointY(py, inner, q + b),
                           PointX(px, outer, q + a), PointY(py, outer, q + a));
        }
    }
}

// Each part is drawn around the macro's origin, turned by its rotation about that origin and
// moved to the flash point. A part without size adds nothing.
void CGerberAperture::AddMacroParts(double px, double py) {
    for (const CGerberMacroPart& part : parts) {
        // Marks where this part begins, because the parts before it are already in place and must
        // not be turned or moved again.
        const size_t first = m_outline.size();
        if (part.shape == ApertureOutline) {
            AddOutlinePoints(part.points);
        } else if (part.values[0] > 0) {
            // A temporary aperture reuses the code of the standard shapes. Parts of size zero are
            // kept out here, as BuildOutline would draw them as a point.
            CGerberAperture piece;
            piece.shape = part.shape;
            piece.values = part.values;
            piece.unitScale = unitScale;
            // The centre goes in before the rotation and so swings around the macro's origin:
            // centre (1, 0) turned by 90 for a flash at (10, 10) ends at (10, 11).
            piece.BuildOutline(part.centreX * unitScale, part.centreY * unitScale);
            m_outline.insert(m_outline.end(), piece.m_outline.begin(), piece.m_outline.end());
        }
        PlaceOutline(first, part.rotation, px, py);
    }
}

// Lines from point to point, and back to the first when the points do not close.
void CGerberAperture::AddOutlinePoints(const std::vector<OutlinePoint>& points) {
    if (points.size() < 2) {
        return;
    }
    const double k = unitScale;
    for (size_t i = 1; i < points.size(); ++i) {
        AddOutlineLine(points[i - 1].x * k, points[i - 1].y * k, points[i].x * k,
                       points[i].y * k);
    }
    const OutlinePoint& last = points.back();
    if (last.x != points.front().x || last.y != points.front().y) {
        AddOutlineLine(last.x * k, last.y * k, points.front().x * k, points.front().y * k);
    }
}

void CGerberAperture::PlaceOutline(size_t first, double rotation, double px, double py) {
    const double c = std::cos(rotation * RadiansPerDegree);
    const double s = std::sin(rotation * RadiansPerDegree);
    auto place = [&](double& x, double& y) {
        // Both results are worked out before x or y is overwritten, since each needs the old pair.
        const double turnedX = x * c - y * s;
        const double turnedY = x * s + y * c;
        x = turnedX + px;
        y = turnedY + py;
    };
    for (size_t i = first; i < m_outline.size(); ++i) {
        OutlineElement& e = m_outline[i];
        place(e.first, e.second);
        // The third and fourth values of a line are its end point, but those of an arc are its
        // radius and start angle: the radius stays, the angle turns with the part.
        if (e.kind == OutlineLine) {
            place(e.third, e.fourth);
        } else {
            e.fourth += rotation;
        }
    }
}

// The records of the outline get the values of any new element: solid, not ordered, default
// depth and speeds.
void CGerberAperture::FillElement(const OutlineElement& outline) {
    // The one record serves every element, so it is reset to keep values of an arc out of a
    // following line.
    m_element = model::ElementRecord{};
    m_element.state = model::StateLive;
    m_element.lineType = 0;
    m_element.pen = 1;
    m_element.layer = 0;
    if (outline.kind == OutlineLine) {
        m_element.type = model::ElementType::Line;
        m_element.line.x1 = outline.first;
        m_element.line.y1 = outline.second;
        m_element.line.x2 = outline.third;
        m_element.line.y2 = outline.fourth;
        m_element.line.direction = 0;
        m_element.line.depth = HUGE_VAL;
        return;
    }
    m_element.type = model::ElementType::Arc;
    m_element.arc.cx = outline.first;
    m_element.arc.cy = outline.second;
    m_element.arc.ra = outline.third;
    m_element.arc.rb = outline.third;
    m_element.arc.start = outline.fourth;
    m_element.arc.sweep = outline.fifth;
    m_element.arc.rotation = 0;
    m_element.arc.direction = 0;
    m_element.arc.depth = HUGE_VAL;
}

} // namespace exchange
