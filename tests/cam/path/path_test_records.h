/*
 * Builds path records with one radius on both arc axes and pen 1 unless a test asks for another,
 * and checks where such a record begins and ends. The checks ask CToolPath for the point and
 * compare to within 1e-9, because an arc's ends come from centre, radius and angles and carry
 * rounding.
 */
#pragma once
// Line and arc records for the tests of path offsetting and gap closing, and checks of their
// ends.

#include <gtest/gtest.h>

#include <cstdint>

#include "cam/path/tool_path.h"
#include "tests/support/element_records.h"

namespace cam::testing {

inline model::ElementRecord Line(double x1, double y1, double x2, double y2, uint8_t pen = 1) {
    return test_support::LineRecord(x1, y1, x2, y2, {.pen = pen});
}

inline model::ElementRecord Arc(double cx, double cy, double r, double start, double sweep,
                                uint8_t pen = 1) {
    return test_support::ArcRecord(cx, cy, r, r, start, sweep, 0, {.pen = pen});
}

inline void ExpectStart(const model::ElementRecord& record, double x, double y) {
    double sx = 0;
    double sy = 0;
    CToolPath::GetStartPoint(record, sx, sy);
    EXPECT_NEAR(sx, x, 1e-9);
    EXPECT_NEAR(sy, y, 1e-9);
}

inline void ExpectEnd(const model::ElementRecord& record, double x, double y) {
    double ex = 0;
    double ey = 0;
    CToolPath::GetEndPoint(record, ex, ey);
    EXPECT_NEAR(ex, x, 1e-9);
    EXPECT_NEAR(ey, y, 1e-9);
}

} // namespace cam::testing
