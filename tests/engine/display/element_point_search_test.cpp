/*
 * Checks the search for an element's own points inside the view window: ends of lines and arcs,
 * arc centres, insertion points of texts, corners of bitmaps and auxiliary points. A test fills
 * the element list, moves a small window to a place with Around and compares the index and
 * coordinates that come back. Around has to run before the search, which works on the view it
 * sets. Each test runs once per entry of Paths, so both mappings must agree.
 */
#include "engine/display/element_point_search.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/display/view_transform.h"
#include "engine/model/element_side_tables.h"
#include "tests/engine/display/dib_blocks.h"
#include "tests/engine/display/renderer_test_fixture.h"

namespace display {
namespace {

using test_support::Arc;
using test_support::Auxiliary;
using test_support::Line;

// A default Hit stands for a miss, so comparing with Hit{} also requires x and y to be 0 after a
// failed search.
struct Hit {
    int32_t element = -1;
    double x = 0;
    double y = 0;

    bool operator==(const Hit&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Hit& hit) {
    return out << hit.element << " at " << hit.x << "," << hit.y;
}

// Both mapping paths: a search square of 6 mm is a zoom of 50 (the display cache), one of 2 mm a
// zoom of 150 (the records' doubles).
struct Path {
    const char* name;
    double half;
    bool direct;
};
const Path Paths[] = {{"integer path", 3, false}, {"world path", 1, true}};

class ElementPointSearchTest : public test_support::RendererFixture,
                               public testing::WithParamInterface<Path> {
protected:
    // Narrows the world window to a square around (x, y).
    void Around(double x, double y) {
        const double half = GetParam().half;
        Show(x - half, y - half, x + half, y + half, 60, 60);
        // Over 60 pixels the squares give 10 or 30 pixels a millimetre. Checking the mapping here
        // keeps both parameters from silently running through the same path.
        ASSERT_EQ(UsesDirectMapping(m_view), GetParam().direct);
    }
    Hit Find(int16_t mode, int32_t start = 0) {
        Hit hit;
        hit.element =
            FindElementPointInWindow(List(), hit.x, hit.y, start, State().defaultDrawRequest, mode);
        return hit;
    }
    Hit FindAuxiliary(int32_t start = 0) {
        Hit hit;
        hit.element =
            FindAuxiliaryPointInWindow(List(), hit.x, hit.y, start, State().defaultDrawRequest);
        return hit;
    }
};

TEST_P(ElementPointSearchTest, LinesAreFoundByTheirEndsOnly) {
    Add(Line(50, 50, 100, 50));
    Add(Line(100, 50, 100, 80));
    Around(100, 50);
    EXPECT_EQ(Find(PointSearchEnds), (Hit{0, 100, 50}));
    EXPECT_EQ(Find(PointSearchEnds, 1), (Hit{1, 100, 50}));
    EXPECT_EQ(Find(PointSearchEnds, 2), Hit{});
    EXPECT_EQ(Find(PointSearchCentres), Hit{});
    EXPECT_EQ(Find(7), (Hit{0, 100, 50}));
    Around(75, 50);
    EXPECT_EQ(Find(PointSearchEnds), Hit{});
    Around(50.5, 50.5);
    // The point reported is the line's exact end, not the window's centre.
    EXPECT_EQ(Find(PointSearchEnds), (Hit{0, 50, 50}));
}

TEST_P(ElementPointSearchTest, ArcsAreFoundByTheirEndsOrTheirCentre) {
    Add(Arc(150, 100, 20, 0, 90));
    Add(Arc(200, 100, 20, 0, 360));
    Around(150, 120);
    EXPECT_EQ(Find(PointSearchEnds).element, 0);
    // The end comes from the cosine and sine of 90 degrees, which need not give exactly 0 and 1,
    // hence the tolerance.
    EXPECT_NEAR(Find(PointSearchEnds).x, 150, 1e-9);
    EXPECT_NEAR(Find(PointSearchEnds).y, 120, 1e-9);
    EXPECT_EQ(Find(2), Hit{});
    // The centre is found although the curve lies outside the window.
    Around(150, 100);
    EXPECT_EQ(Find(PointSearchCentres), (Hit{0, 150, 100}));
    EXPECT_EQ(Find(PointSearchEnds), Hit{});
    // A full circle by its start point, where it also ends.
    Around(220, 100);
    EXPECT_EQ(Find(PointSearchEnds), (Hit{1, 220, 100}));
}

TEST_P(ElementPointSearchTest, TextsAreFoundByTheirInsertionPoint) {
    model::ElementRecord text;
    text.type = model::ElementType::Text;
    text.pen = 2;
    text.layer = test_support::ElementLayer;
    text.text.x = 30;
    text.text.y = 50;
    text.text.width = 10;
    text.text.height = 10;
    text.text.string = "ABCD";
    Add(text);
    Around(30, 50);
    EXPECT_EQ(Find(PointSearchEnds), (Hit{0, 30, 50}));
    EXPECT_EQ(Find(PointSearchCentres), Hit{});
    Around(45, 55);
    EXPECT_EQ(Find(PointSearchEnds), Hit{});
}

TEST_P(ElementPointSearchTest, BitmapsAreFoundByTheCornerInTheWindow) {
    Add(test_support::Bitmap(100, 50, 120, 60,
                             model::GlobalBitmapBlocks().Add(test_support::Checker24().Bytes())));
    // In the 2 mm window, 120 to 122 by 60 to 62, the corner lies exactly on the edge and must
    // still count.
    Around(121, 61);
    EXPECT_EQ(Find(PointSearchEnds), (Hit{0, 120, 60}));
    Around(99, 61);
    EXPECT_EQ(Find(PointSearchEnds), (Hit{0, 100, 60}));
    Around(110, 55);
    EXPECT_EQ(Find(PointSearchEnds), Hit{});
}

TEST_P(ElementPointSearchTest, HiddenDeletedAndOtherLayerElementsAreNotFound) {
    model::ElementRecord deleted = Line(50, 50, 60, 50);
    deleted.state = model::StateDeleted;
    Add(deleted);
    model::ElementRecord otherLayer = Line(50, 50, 60, 50);
    otherLayer.layer = 3;
    Add(otherLayer);
    Add(Line(50, 50, 60, 50, 5));
    model::ElementRecord hiddenAux = Auxiliary(50, 50, 60, 50);
    hiddenAux.lineType = 1;
    Add(hiddenAux);
    Add(Line(50, 50, 60, 50, 6));
    model::LayerDisplayTable& table = State().document.layerDisplay;
    table.layerFlags[3] = model::LayerEditable;
    // Pens count from 1 and the table from 0. Element 2 drops out by its pen, leaving 4 as the
    // only match.
    table.penFlags[5 - 1] = 0;
    Around(50, 50);
    EXPECT_EQ(Find(PointSearchEnds).element, 4);
    EXPECT_EQ(Find(PointSearchEnds, 5), Hit{});
    // A start outside the list, on either side, finds nothing instead of being moved into range.
    EXPECT_EQ(Find(PointSearchEnds, -1), Hit{});
}

TEST_P(ElementPointSearchTest, AuxiliaryPointsAreAuxiliaryElementsOfNoLength) {
    Add(Line(40, 40, 40, 40));
    Add(Auxiliary(40, 40, 50, 40));
    model::ElementRecord hidden = Auxiliary(40, 40, 40, 40);
    hidden.lineType = 1;
    Add(hidden);
    Add(Auxiliary(40, 40, 40, 40));
    Around(40, 40);
    // All four elements touch (40, 40): 0 is not auxiliary, 1 has a length, 2 is hidden.
    EXPECT_EQ(FindAuxiliary(), (Hit{3, 40, 40}));
    EXPECT_EQ(FindAuxiliary(4), Hit{});
    Around(45, 40);
    EXPECT_EQ(FindAuxiliary(), Hit{});
}

INSTANTIATE_TEST_SUITE_P(BothPaths, ElementPointSearchTest, testing::ValuesIn(Paths),
                         [](const testing::TestParamInfo<Path>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // entries' own names with their spaces cannot serve.
                             return std::string(info.param.direct ? "World" : "Integer");
                         });

} // namespace
} // namespace display
