/*
 * Collects the points where drawn elements cross and cuts lines and arcs at collected points.
 * MarkIntersectionPoints gets the crossings of the complete curves, trims them to both elements
 * and adds those the table does not hold yet. The two split functions read the same kind of table
 * as cut positions, append the pieces to the caller's list and leave the marks in the table. A
 * table can thus be filled over several calls before one split. Each piece copies the source
 * record, with only its geometry replaced.
 */
#include "engine/model/marked_points.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/model/geometry_kernel.h"
#include "engine/model/intersections.h"
#include "platform/angle_units.h"

namespace model {

namespace {


// A corrupt count never reads or writes outside the table.
int UsableCount(const MarkedPointTable& table) {
    return std::clamp<int>(table.count, 0, MarkedPointCapacity);
}

bool Near(double x, double y, double px, double py) {
    return std::fabs(x - px) < SamePointDistance && std::fabs(y - py) < SamePointDistance;
}

void FilterOnElement(const ElementRecord& element, IntersectionPoints& points) {
    if (element.type == ElementType::Arc) {
        KeepPointsOnArc(element, points);
    } else {
        KeepPointsOnLine(element, points);
    }
}

void AppendLinePiece(const ElementRecord& line, double x1, double y1, double x2, double y2,
                     ElementList& list) {
    if (!(std::hypot(x2 - x1, y2 - y1) > SamePointDistance)) {
        return;
    }
    ElementRecord piece = line;
    piece.line.x1 = x1;
    piece.line.y1 = y1;
    piece.line.x2 = x2;
    piece.line.y2 = y2;
    AppendElement(list, piece);
}

void AppendArcPiece(const ElementRecord& arc, double start, double sweep, ElementList& list) {
    if (!(std::fabs(sweep) > SamePointDistance)) {
        return;
    }
    ElementRecord piece = arc;
    piece.arc.start = start;
    piece.arc.sweep = sweep;
    AppendElement(list, piece);
}

} // namespace

bool IsMarkedPoint(const MarkedPointTable& table, double x, double y) {
    const int count = UsableCount(table);
    for (int i = 0; i < count; ++i) {
        if (Near(x, y, table.x[static_cast<size_t>(i)], table.y[static_cast<size_t>(i)])) {
            return true;
        }
    }
    return false;
}

int MarkIntersectionPoints(const ElementRecord& first, const ElementRecord& second,
                           MarkedPointTable& table) {
    IntersectionPoints points;
    if (IntersectElements(first, second, points) == 0) {
        return 0;
    }
    FilterOnElement(first, points);
    FilterOnElement(second, points);
    for (int i = 0; i < points.count; ++i) {
        const double x = points.x[static_cast<size_t>(i)];
        const double y = points.y[static_cast<size_t>(i)];
        // Of near-equal points in one result the last is kept: with A, A', B the first is skipped
        // and A' and B go on to the table test.
        bool repeatedLater = false;
        for (int j = i + 1; j < points.count && !repeatedLater; ++j) {
            repeatedLater =
                Near(x, y, points.x[static_cast<size_t>(j)], points.y[static_cast<size_t>(j)]);
        }
        if (repeatedLater || IsMarkedPoint(table, x, y)) {
            continue;
        }
        // Tested before the write as well as after it, so a table that arrives full is never
        // written past its end.
        if (UsableCount(table) != table.count || table.count >= MarkedPointCapacity) {
            return 1;
        }
        table.x[static_cast<size_t>(table.count)] = x;
        table.y[static_cast<size_t>(table.count)] = y;
        ++table.count;
        // Filling the last slot reports 1 at once, even when no further point was waiting.
        if (table.count >= MarkedPointCapacity) {
            return 1;
        }
    }
    return 0;
}

void SplitLineAtMarkedPoints(const ElementRecord& line, MarkedPointTable& table,
                             ElementList& list) {
    const int count = UsableCount(table);
    const LineTail& l = line.line;
    if (count == 0) {
        ElementRecord whole = line;
        AppendElement(list, whole);
        return;
    }
    // Reads the table at call time, so the distances stay right while the sort below swaps
    // entries.
    auto distance = [&](int i) {
        return std::hypot(table.x[static_cast<size_t>(i)] - l.x1,
                          table.y[static_cast<size_t>(i)] - l.y1);
    };
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            if (distance(j) < distance(i)) {
                std::swap(table.x[static_cast<size_t>(i)], table.x[static_cast<size_t>(j)]);
                std::swap(table.y[static_cast<size_t>(i)], table.y[static_cast<size_t>(j)]);
            }
        }
    }
    double fromX = l.x1;
    double fromY = l.y1;
    // Every mark becomes a joint of the chain, so the marks must lie on the line. From 0 to 10
    // with marks at 3 and 7 the pieces are 0-3, 3-7 and 7-10; a mark at the start makes an empty
    // piece, which AppendLinePiece drops.
    for (int i = 0; i < count; ++i) {
        const double x = table.x[static_cast<size_t>(i)];
        const double y = table.y[static_cast<size_t>(i)];
        AppendLinePiece(line, fromX, fromY, x, y, list);
        fromX = x;
        fromY = y;
    }
    AppendLinePiece(line, fromX, fromY, l.x2, l.y2, list);
}

void SplitArcAtMarkedPoints(const ElementRecord& arc, const MarkedPointTable& table,
                            ElementList& list) {
    double s = arc.arc.start;
    double e = arc.arc.start + arc.arc.sweep;
    if (arc.arc.sweep < 0.0) {
        std::swap(s, e);
    }
    s = NormalizeDegrees(s);
    e = NormalizeDegrees(e);
    if (e == 0.0) {
        e = platform::FullTurnDegrees;
    }
    // Lifts the end so that s < e holds across the seam: start 350 with sweep 20 gives 350 and
    // 370, and a full turn from 90 gives 90 and 450.
    if (s >= e) {
        e += platform::FullTurnDegrees;
    }
    // Room for both ends and a full table of marks.
    std::array<double, MarkedPointCapacity + 2> angles{};
    int angleCount = 0;
    angles[static_cast<size_t>(angleCount++)] = s;
    angles[static_cast<size_t>(angleCount++)] = e;
    double xs = 0.0, ys = 0.0, xe = 0.0, ye = 0.0;
    ArcEndPoints(arc, xs, ys, xe, ye);
    const int count = UsableCount(table);
    for (int i = 0; i < count; ++i) {
        const double x = table.x[static_cast<size_t>(i)];
        const double y = table.y[static_cast<size_t>(i)];
        if (Near(x, y, xs, ys) || Near(x, y, xe, ye)) {
            continue;
        }
        double g = AngleOnArc(arc, x, y);
        // Brings the mark into the same rising range: with s = 350 and e = 370, 5 becomes 365 and
        // cuts the arc, while 100 becomes 460 and is skipped below.
        if (g < s) {
            g += platform::FullTurnDegrees;
        }
        // A point whose angle lies outside the arc would make a piece of the ellipse that the
        // arc never covered.
        if (g > e) {
            continue;
        }
        angles[static_cast<size_t>(angleCount++)] = g;
    }
    std::sort(angles.begin(), angles.begin() + angleCount);
    if (arc.arc.sweep >= 0.0) {
        for (int j = 0; j + 1 < angleCount; ++j) {
            const double a = angles[static_cast<size_t>(j)];
            AppendArcPiece(arc, a, angles[static_cast<size_t>(j) + 1] - a, list);
        }
    } else {
        // A negative sweep is walked from the high end down, which keeps the arc's direction:
        // start 10 with sweep -20 and a mark at 0 gives 370 with -10, then 360 with -10.
        for (int j = angleCount - 1; j > 0; --j) {
            const double a = angles[static_cast<size_t>(j)];
            AppendArcPiece(arc, a, angles[static_cast<size_t>(j) - 1] - a, list);
        }
    }
}

} // namespace model
