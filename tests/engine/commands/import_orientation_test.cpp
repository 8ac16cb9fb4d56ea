/*
 * Checks the model behind the choice of layers and orientation for an import, one property per
 * test: the framed window, the preselected layers, scrolling, turning and the rendered previews.
 * Import() appends records behind an unrelated element, holds the list's count at the first of
 * them and opens the model over that index range. The tests then question the model, and
 * Imported() reads records back that lie beyond the held count. The drawing's own count must still
 * be the held one afterwards.
 */
#include "engine/commands/import_orientation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "engine/model/editing_steps.h"
#include "tests/engine/model/drawing_test_support.h"

namespace commands {
namespace {

using model::ElementRecord;
using model::testing::MakeLine;

// The preview window as x0, y0, x1, y1, width, height.
std::array<double, 6> WindowOf(const ImportOrientationModel& model) {
    const model::WindowLimits& w = model.Window();
    return {w.x0, w.y0, w.x1, w.y1, w.width, w.height};
}

class ImportOrientationTest : public model::testing::DrawingStateFixture {
protected:
    // The model and the count scope were both built on List(), so they go before the base fixture
    // takes the drawing down, the model first because it was made last.
    void TearDown() override {
        m_model.reset();
        m_count.reset();
        DrawingStateFixture::TearDown();
    }
    // Lets one test run several imports, each on a fresh drawing with no model or held count left
    // from the one before.
    void Restart() {
        TearDown();
        SetUp();
    }
    // Appends the records after one element of the drawing that is not imported; the model
    // covers the appended ones, with the count held at the first as the import holds it.
    ImportOrientationModel& Import(const std::vector<ElementRecord>& records, int selectColor = 1) {
        ElementRecord before = MakeLine(-5, -5, -1, -1, 0);
        model::AppendElement(List(), before);
        m_first = List().recordCount;
        for (ElementRecord r : records) {
            model::AppendElement(List(), r);
        }
        // Has to be read before the count scope below sets the count back to m_first; afterwards
        // the range would look empty.
        m_end = List().recordCount;
        m_count.emplace(List(), m_first);
        m_model.emplace(List(), m_first, m_end, selectColor);
        m_model->Open();
        return *m_model;
    }
    // Record m_first + n lies past the held count, so a scope lifts the count to m_end for the
    // read. It ends with the function, and the count is m_first again.
    ElementRecord Imported(int n) {
        ElementCountScope walk(List(), m_end);
        ElementRecord r;
        EXPECT_EQ(model::ReadElement(List(), m_first + n, r), model::ListDone);
        return r;
    }

    // The imported records have the indexes from m_first up to, but not including, m_end.
    int32_t m_first = 0;
    int32_t m_end = 0;
    std::optional<ElementCountScope> m_count;
    std::optional<ImportOrientationModel> m_model;
};

TEST_F(ImportOrientationTest, MovesTheDrawingToTheMarginAndFramesIt) {
    ElementRecord line = MakeLine(1000, 500, 1200, 600, 3);
    line.pen = 4;
    ImportOrientationModel& model = Import({line});
    // The box is 200 by 100 and the margin 5 % of its longer side, 10, which gives 220 by 120. The
    // line moves by -990 and -490, so that its lower left end lands on 10, 10.
    EXPECT_EQ(WindowOf(model), (std::array<double, 6>{0, 0, 220, 120, 220, 120}));
    const ElementRecord moved = Imported(0);
    EXPECT_DOUBLE_EQ(moved.line.x1, 10);
    EXPECT_DOUBLE_EQ(moved.line.y1, 10);
    EXPECT_DOUBLE_EQ(moved.line.x2, 210);
    EXPECT_DOUBLE_EQ(moved.line.y2, 110);
    EXPECT_EQ(moved.pen, 1);
    // The drawing's own element and its count stay as they were.
    EXPECT_EQ(List().recordCount, m_first);
    ElementRecord before;
    ASSERT_EQ(model::ReadElement(List(), 0, before), model::ListDone);
    EXPECT_DOUBLE_EQ(before.line.x1, -5);
}

TEST_F(ImportOrientationTest, FlatAndEmptyDrawingsGetAWindow) {
    struct Case {
        std::vector<ElementRecord> records;
        std::array<double, 6> window;
    };
    // Worked out: 50 + 50 + 2 * 7.5 = 115 wide and 50 + 100 + 2 * 7.5 = 165 high for the vertical
    // line, 40 + 2 * 2 = 44 both ways for the horizontal one. Without records the window is a
    // plain 100 by 100 with no margin added.
    const Case cases[] = {
        // A vertical line: 50 on every side, then the margin of 5 % of the 150 high box.
        {{MakeLine(30, 0, 30, 50, 2)}, {0, 0, 115, 165, 115, 165}},
        // A horizontal line of 40: half the width above and below, margin 2.
        {{MakeLine(0, 7, 40, 7, 2)}, {0, 0, 44, 44, 44, 44}},
        {{}, {0, 0, 100, 100, 100, 100}},
    };
    for (const Case& c : cases) {
        Restart();
        EXPECT_EQ(WindowOf(Import(c.records)), c.window);
    }
}

TEST_F(ImportOrientationTest, PreselectsOnlyADrawingOfTheMainLayer) {
    EXPECT_EQ(Import({MakeLine(0, 0, 10, 10, 0), MakeLine(0, 0, 5, 5, 0)}).LayerFlags()[0], 1);
    EXPECT_TRUE(m_model->PreviewChecked(0));
    Restart();
    // A single element on another layer, here 4, is enough to leave the flags of layers 0 to 127
    // unset, layer 0 included.
    const files::StockLayerSelection& flags =
        Import({MakeLine(0, 0, 10, 10, 0), MakeLine(0, 0, 5, 5, 4)}).LayerFlags();
    EXPECT_EQ(std::count(flags.begin(), flags.end(), 0), 128);
}

TEST_F(ImportOrientationTest, ScrollRowsReachTheLastLayers) {
    ImportOrientationModel& model = Import({MakeLine(0, 0, 10, 10, 127)});
    // The return value tells whether the position changed: -3 is limited to 0, where the model
    // already stands. A row holds three layers, so row 40 starts at layer 120. In the last row
    // preview 3 is layer 126, preview 4 is 127, and preview 5 would be 128, which does not exist.
    EXPECT_FALSE(model.ScrollTo(-3));
    EXPECT_TRUE(model.ScrollTo(40));
    EXPECT_EQ(model.LayerOfPreview(0), 120);
    EXPECT_EQ(model.LayerOfPreview(5), 125);
    EXPECT_TRUE(model.ScrollTo(99));
    EXPECT_EQ(model.ScrollPosition(), ImportScrollMax);
    EXPECT_EQ(model.LayerOfPreview(3), 126);
    EXPECT_EQ(model.LayerOfPreview(4), 127);
    EXPECT_FALSE(model.PreviewHasLayer(5));
    model.SetPreviewChecked(4, true);
    model.SetPreviewChecked(5, true);
    EXPECT_EQ(model.LayerFlags()[127], 1);
    EXPECT_FALSE(model.PreviewChecked(5));
    // Back at the top, preview 2 means layer 2 again: the flags belong to layers, not to preview
    // places.
    model.ScrollTo(0);
    model.SetPreviewChecked(2, true);
    EXPECT_EQ(model.LayerFlags()[2], 1);
}

TEST_F(ImportOrientationTest, TurnsAreTheStockCorners) {
    ImportOrientationModel& model = Import({MakeLine(0, 0, 10, 10, 2)});
    EXPECT_EQ(model.Corner(), files::StockCorner::LowerLeft);
    model.SetTurn(3);
    EXPECT_EQ(model.Corner(), files::StockCorner::LowerRight);
    model.SetTurn(7);
    EXPECT_EQ(model.Turn(), 3);
}

TEST_F(ImportOrientationTest, PreviewsKeepTheWindowsProportionInTheirBackground) {
    // 200 x 100 with margins: 220 x 120.
    ImportOrientationModel& model = Import({MakeLine(0, 0, 200, 100, 2)}, WhitePreviewColor);
    // A border of 2 leaves 220 by 220, so the scale is 1 and the height of 120 is centred at (224
    // - 120) / 2 = 52. In the next case 100 by 20 is left; the height decides with 20 / 120, the
    // width becomes 36.7, rounded to 37, and the left edge is 33.
    EXPECT_EQ(model.FitPreview(224, 224), (ImportPreviewViewport{2, 52, 220, 120}));
    EXPECT_EQ(model.FitPreview(104, 24), (ImportPreviewViewport{33, 2, 37, 20}));
    EXPECT_TRUE(model.WhiteBackground());

    const platform::RasterDevice drawn = model.RenderLayer(2, 220, 120);
    const platform::RasterDevice other = model.RenderLayer(3, 220, 120);
    EXPECT_EQ(other.Pixel(110, 60), platform::White);
    int marked = 0;
    for (int x = 0; x < 220; ++x) {
        for (int y = 0; y < 120; ++y) {
            marked += drawn.Pixel(x, y) != platform::White ? 1 : 0;
            EXPECT_EQ(other.Pixel(x, y), platform::White);
        }
    }
    // At scale 1 the line runs from 10, 10 to 210, 110 and covers about 200 pixels; 150 leaves
    // room for how the ends are drawn.
    EXPECT_GT(marked, 150);
    EXPECT_EQ(List().recordCount, m_first);
}

TEST_F(ImportOrientationTest, PointsAreNotDrawnAsCrosses) {
    // Black previews: a line of length 0 leaves the image empty.
    ImportOrientationModel& model =
        Import({MakeLine(0, 0, 100, 100, 2), MakeLine(50, 20, 50, 20, 5)});
    // 110 is the window's size with its margins of 5, so the scale is 1. Layer 5 holds only the
    // line of length 0; the long line is on layer 2 and must not show up either.
    const platform::RasterDevice image = model.RenderLayer(5, 110, 110);
    for (int x = 0; x < 110; ++x) {
        for (int y = 0; y < 110; ++y) {
            ASSERT_EQ(image.Pixel(x, y), platform::Black) << x << ", " << y;
        }
    }
}

} // namespace
} // namespace commands
