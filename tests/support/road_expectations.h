#pragma once
// What a G-code stream must cut for the road tests: the cutting elements of a drawing with the
// machining values given to them, written as the expectations file that
// tests/support/rs274_road_check.py reads.

#include <array>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

// The machining values typed for one element, and a drawing point that picks it.
struct GivenValues {
    double pickX;
    double pickY;
    double depth;  // mm
    double cut;    // mm/s
    double plunge; // mm/s
};

// A cutting element as the interpreter's moves must trace it.
struct ExpectedCut {
    bool arc;
    std::array<double, 4> geometry; // line: x1 y1 x2 y2; arc: cx cy radius (start, sweep below)
    double start = 0;
    double sweep = 0;
    GivenValues values{};
    int order = -1; // the place in the stream among the ordered cuts; -1 for any place
};

inline std::string RoadNumber(double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(17);
    out << value;
    return out.str();
}

// The G-code words carry millimetres per minute.
inline constexpr double FeedPerSecond = 60;

// end: where the tool must stop, or empty for anywhere.
inline std::string ExpectationsJson(const std::vector<ExpectedCut>& cuts,
                                    const std::vector<double>& end = {}) {
    std::string lines;
    std::string arcs;
    for (const ExpectedCut& c : cuts) {
        std::string values = "\"depth\": " + RoadNumber(c.values.depth) +
                             ", \"feed\": " + RoadNumber(c.values.cut * FeedPerSecond) +
                             ", \"plunge\": " + RoadNumber(c.values.plunge * FeedPerSecond);
        if (c.order >= 0) {
            values += ", \"order\": " + std::to_string(c.order);
        }
        const auto& g = c.geometry;
        if (c.arc) {
            arcs += std::string(arcs.empty() ? "" : ", ") + "{\"centre\": [" + RoadNumber(g[0]) +
                    ", " + RoadNumber(g[1]) + "], \"radius\": " + RoadNumber(g[2]) +
                    ", \"start\": " + RoadNumber(c.start) + ", \"sweep\": " + RoadNumber(c.sweep) +
                    ", " + values + "}";
        } else {
            lines += std::string(lines.empty() ? "" : ", ") + "{\"from\": [" + RoadNumber(g[0]) +
                     ", " + RoadNumber(g[1]) + "], \"to\": [" + RoadNumber(g[2]) + ", " +
                     RoadNumber(g[3]) + "], " + values + "}";
        }
    }
    std::string stop;
    if (end.size() == 2) {
        stop = ", \"end\": [" + RoadNumber(end[0]) + ", " + RoadNumber(end[1]) + "]";
    }
    return "{\"lines\": [" + lines + "], \"arcs\": [" + arcs + "]" + stop + "}";
}

} // namespace test_support
