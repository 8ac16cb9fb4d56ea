// Elements the export build turns into LINE, POINT, ARC, CIRCLE and ELLIPSE entities come back
// from the conversion as they were drawn: geometry, direction of travel, pen, layer, line type
// and pitch.

#include "engine/model/element_record.h"
#include "exchange/dwg/database/dwg_database.h"
#include "tests/support/element_records.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using model::ElementRecord;
using model::ElementType;
using test_support::ArcRecord;
using test_support::LineRecord;

// Draws elements into a database through the export build, reads them back through the import
// conversion and compares the two lists index by index. ConvertedBack does both halves on one
// database: patterns, default objects and the layer come first, then the elements, and FinishBuild
// precedes the reading. The comparison by index holds because one drawn element must come back as
// exactly one element, in the same order.
constexpr std::array<double, 30> DashPatterns = {0,  3, 15, 15, 60, 40, 70, 10, 10, 10,
                                                 75, 5, 5,  5,  5,  5,  5,  95, 80, 20,
                                                 85, 5, 5,  5,  90, 2,  2,  2,  2,  2};

std::vector<ElementRecord> ConvertedBack(const std::vector<ElementRecord>& drawn) {
    dwg::CDwgDatabase database;
    database.SetExportDashPatterns(DashPatterns);
    database.CreateDefaultObjects();
    database.AddLayerForDrawingLayer(1, "cut", -1);
    // The loop copies each element because the build takes a pointer to a mutable record; the
    // caller's list stays unchanged for the comparison.
    for (ElementRecord element : drawn) {
        database.AddDrawingElement(&element, 1, 1);
    }
    database.AddDrawingElement(nullptr, 0, 0);
    EXPECT_EQ(database.FinishBuild(), 0);
    std::vector<ElementRecord> converted;
    ElementRecord record;
    // A negative code ends the reading. Code 1 is expected throughout, as none of these entities
    // may split into a chain.
    for (int code = database.FirstEntityToDrawing(&record); code >= 0;
         code = database.NextEntityToDrawing(&record)) {
        EXPECT_EQ(code, 1);
        converted.push_back(record);
        // Starts the next entity from a blank record, so a value it fails to set cannot be carried
        // over and pass the comparison.
        record = ElementRecord();
    }
    return converted;
}

void ExpectSameElement(const ElementRecord& back, const ElementRecord& drawn) {
    EXPECT_EQ(back.type, drawn.type);
    EXPECT_EQ(back.pen, drawn.pen);
    EXPECT_EQ(back.layer, drawn.layer);
    EXPECT_EQ(back.lineType, drawn.lineType);
    // Arcs keep geometry and pitch in their own part of the record; the remaining types, auxiliary
    // lines included, are compared through the line part.
    if (drawn.type == ElementType::Arc) {
        EXPECT_NEAR(back.arc.cx, drawn.arc.cx, 1e-9);
        EXPECT_NEAR(back.arc.cy, drawn.arc.cy, 1e-9);
        EXPECT_NEAR(back.arc.ra, drawn.arc.ra, 1e-9);
        EXPECT_NEAR(back.arc.rb, drawn.arc.rb, 1e-9);
        EXPECT_NEAR(back.arc.start, drawn.arc.start, 1e-9);
        EXPECT_NEAR(back.arc.sweep, drawn.arc.sweep, 1e-9);
        EXPECT_NEAR(back.arc.rotation, drawn.arc.rotation, 1e-9);
        EXPECT_NEAR(back.arc.pitch, drawn.arc.pitch, 1e-9);
        return;
    }
    EXPECT_NEAR(back.line.x1, drawn.line.x1, 1e-9);
    EXPECT_NEAR(back.line.y1, drawn.line.y1, 1e-9);
    EXPECT_NEAR(back.line.x2, drawn.line.x2, 1e-9);
    EXPECT_NEAR(back.line.y2, drawn.line.y2, 1e-9);
    EXPECT_NEAR(back.line.pitch, drawn.line.pitch, 1e-9);
}

TEST(ConversionRoundTrip, BuiltEntitiesConvertBackIntoTheElementsDrawn) {
    ElementRecord auxiliary = LineRecord(0, 0, 30, 30, {.pen = 1});
    auxiliary.type = ElementType::Auxiliary;
    // The cases include a line of zero length at (7, 7), an arc with a sweep of -90, which must
    // not come back reversed, and a full ellipse with radii 6 and 3 turned by 30 degrees.
    const std::vector<ElementRecord> drawn = {
        LineRecord(0, 0, 10, 0, {.pen = 3, .lineType = 2, .layer = 1, .pitch = 5}),
        LineRecord(7, 7, 7, 7, {.pen = 4}),
        ArcRecord(50, 0, 5, 5, 90, -90, 0, {.pen = 2, .layer = 1}),
        ArcRecord(80, 0, 5, 5, 30, 120, 0, {.pen = 5, .lineType = 1, .pitch = 8}),
        test_support::CircleRecord(20, 20, 4, {.pen = 12}),
        ArcRecord(40, 40, 6, 3, 0, 360, 30, {.pen = 6}),
        auxiliary,
    };
    const std::vector<ElementRecord> back = ConvertedBack(drawn);
    // Must stop the test on a mismatch, since the loop indexes both lists by the size of one.
    ASSERT_EQ(back.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectSameElement(back[i], drawn[i]);
    }
}

} // namespace
