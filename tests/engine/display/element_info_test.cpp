/*
 * Checks the texts shown for a single element. DescribeElement turns a record into either a titled
 * table of label and value rows or the fields of the text dialog, reading units, layer names and
 * font faces from the drawing state. ShowElementInfo first looks for an element at the work point
 * and then hands its description to the host. The fixture fills in the names and units the
 * expected texts rely on.
 */
#include "engine/display/element_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/display/object_snap.h"
#include "tests/engine/display/fake_object_snap_host.h"
#include "tests/engine/display/renderer_test_fixture.h"

namespace display {
namespace {

using test_support::ArcRecord;
using test_support::LineRecord;
using Rows = std::vector<std::pair<std::string, std::string>>;

class ElementInfoTest : public test_support::RendererFixture {
protected:
    void SetUp() override {
        // The base sets up the drawing state first; the names and units are then written into it.
        RendererFixture::SetUp();
        State().document.header.unitName.Set("mm");
        State().document.unitFactor = 1;
        State().document.layerNames[2].Set("Parts");
        State().document.header.fontSlots.faces[2].Set("Gothic");
    }

    test_support::FakeObjectSnapHost m_host{&m_document};
};

// A layer other than 0 makes lines and arcs plain drawing elements with a line type row. On layer
// 0 the cases below expect the rows for machining instead.
constexpr test_support::RecordAttributes Drawing{.pen = 2, .layer = 2};

// Puts title and rows into one string. Empty rows still print their separator, so the number of
// rows is compared too.
std::string Table(const ElementInfo& info) {
    std::string text = info.table.title + "\n";
    for (const auto& [label, value] : info.table.rows) {
        text += "  " + label + " | " + value + "\n";
    }
    return text;
}

TEST_F(ElementInfoTest, TextsOfLinesArcsAndBitmaps) {
    struct Case {
        model::ElementRecord record;
        std::string expected;
    };
    // The pitch appears in the text only with a broken line type; the solid cases show the type
    // alone.
    test_support::RecordAttributes dashed = Drawing;
    dashed.lineType = 1;
    dashed.pitch = 3;
    // A depth of -1.5 is shown as 1.500mm, without its sign. Values left unset in the other
    // cutting cases read 標準 instead of a number.
    model::ElementRecord ownValues = LineRecord(0, 0, 10, 0, {.pen = 1, .layer = 0, .depth = -1.5});
    ownValues.line.cutSpeed = 20;
    ownValues.line.plungeSpeed = 5;
    model::ElementRecord bitmap = test_support::BitmapRecord(10, 20, 40, 35);
    // The bracketed angle is the opposite direction: 45 + 180 = 225. Angles that would reach 270
    // are shown from -90 instead, so the upright line has 90 and -90. The line of zero length gets
    // angle 0, but its perpendicular reads 0 and 180, not the 90 and -90 of a level line. For the
    // ellipse, 30 degrees fits asin(10 / 20). The arc with a sweep of -90 shows 90 and the length
    // 10 * pi / 2 = 15.708.
    const Case cases[] = {
        {LineRecord(0, 0, 10, 10, Drawing),
         "直線\n  線長 | 14.142mm\n  傾斜角度 | 45.000°: ( 225.000°)\n"
         "  直交角度 | 135.000°: -45.000°\n  線種 : ピッチ | 実線\n   | \n   | \n"},
        {LineRecord(0, 0, -10, 10, Drawing),
         "直線\n  線長 | 14.142mm\n  傾斜角度 | 135.000°: ( -45.000°)\n"
         "  直交角度 | 45.000°: 225.000°\n  線種 : ピッチ | 実線\n   | \n   | \n"},
        {LineRecord(0, 0, -10, -10, Drawing),
         "直線\n  線長 | 14.142mm\n  傾斜角度 | 225.000°: ( 45.000°)\n"
         "  直交角度 | 135.000°: -45.000°\n  線種 : ピッチ | 実線\n   | \n   | \n"},
        {LineRecord(0, 0, 10, -10, Drawing),
         "直線\n  線長 | 14.142mm\n  傾斜角度 | -45.000°: ( 135.000°)\n"
         "  直交角度 | 45.000°: 225.000°\n  線種 : ピッチ | 実線\n   | \n   | \n"},
        {LineRecord(5, 0, 5, 10, dashed),
         "直線\n  線長 | 10.000mm\n  傾斜角度 | 90.000°: ( -90.000°)\n"
         "  直交角度 | 0.000°: 180.000°\n  線種 : ピッチ | 破線 : 3.000(mm)\n   | \n   | \n"},
        {LineRecord(0, 0, 10, 0, {.pen = 1, .layer = 0}),
         "切削線\n  線長 | 10.000mm\n  傾斜角度 | 0.000°: ( 180.000°)\n"
         "  直交角度 | 90.000°: -90.000°\n  加工深さ | 標準\n  切削速度 | 標準\n"
         "  下降速度 | 標準\n"},
        {ownValues, "切削線\n  線長 | 10.000mm\n  傾斜角度 | 0.000°: ( 180.000°)\n"
                    "  直交角度 | 90.000°: -90.000°\n  加工深さ | 1.500mm\n  切削速度 | 20 mm/sec\n"
                    "  下降速度 | 5 mm/sec\n"},
        {LineRecord(0, 0, 0, 0, {.pen = 7, .layer = 0, .depth = 5}),
         "接続線\n  線長 | 0.000mm\n  傾斜角度 | 0.000°: ( 180.000°)\n"
         "  直交角度 | 0.000°: 180.000°\n  逃げ高さ | 5.000mm\n   | \n   | \n"},
        {ArcRecord(50, 60, 20, 10, 0, 90, 30, Drawing),
         "楕円弧\n  中心座標 | ( 50.000,60.000 )mm\n  投影角 | 30.000°\n  長径傾 | 30.000°\n"
         "  線種 : ピッチ | 実線\n   | \n   | \n"},
        {ArcRecord(50, 60, 10, 10, 0, 360, 0, Drawing),
         "円弧\n  中心座標 | (50.000:60.000)mm\n  半径 | 10.000mm\n  扇角 | 360.000°\n"
         "  弧長 | 62.832mm\n  線種 : ピッチ | 実線\n   | \n   | \n"},
        {ArcRecord(50, 60, 10, 10, 90, -90, 0, {.pen = 2, .layer = 0}),
         "切削線\n  中心座標 | (50.000:60.000)mm\n  半径 | 10.000mm\n  扇角 | 90.000°\n"
         "  弧長 | 15.708mm\n  加工深さ | 標準\n  切削速度 | 標準\n  下降速度 | 標準\n"},
        {bitmap, "画像データ\n  横の長さ | 30.000mm\n  縦の長さ | 15.000mm\n   | \n   | \n"},
    };
    for (const Case& c : cases) {
        const ElementInfo info = DescribeElement(State(), c.record);
        EXPECT_EQ(info.kind, ElementInfo::Kind::Table);
        EXPECT_EQ(Table(info), c.expected);
    }
}

TEST_F(ElementInfoTest, TextsShowTheirFaceOrTheStrokeFont) {
    struct Case {
        uint16_t font;
        const char* name;
    };
    // Slot 3 holds a face; slot 14 lies beyond the twelve of the table.
    const Case cases[] = {{0, "標準フォント"}, {0x13, "Gothic"}, {14, "標準フォント"}};
    for (const Case& c : cases) {
        const model::ElementRecord text = test_support::TextRecord({.x = 1,
                                                                    .y = 2,
                                                                    .width = 4,
                                                                    .height = 5,
                                                                    .spacing = 0.5,
                                                                    .direction = 90,
                                                                    .slant = 15,
                                                                    .font = c.font,
                                                                    .string = "AB"},
                                                                   {.pen = 3, .layer = 2});
        const ElementInfo info = DescribeElement(State(), text);
        ASSERT_EQ(info.kind, ElementInfo::Kind::Text);
        // The fields run height, width, spacing, slant, direction, pen, layer, font. Layer index 2
        // is shown as 3 because layers are numbered from 1 on screen, while the name still comes
        // from layerNames[2]; the pen number is shown unchanged.
        const TextInfoDialogModel expected{{"5.000(mm)", "4.000(mm)", "0.500(mm)", "15.000°",
                                            "90.000°", "3", "3 : Parts", c.name}};
        EXPECT_EQ(info.text, expected) << c.font;
    }
}

TEST_F(ElementInfoTest, ShowsTheElementUnderTheWorkPointHighlightedOrNothing) {
    // This line passes one unit below the work point, near enough to be found, yet an auxiliary
    // line brings up no table.
    Add(test_support::Auxiliary(90, 100, 110, 100));
    State().view.workPoint = {100, 101};
    ShowElementInfo(m_host);
    EXPECT_FALSE(m_host.shownTable);

    // The upright line at x = 100 runs through the work point. The auxiliary line is still in the
    // list and must not hide it.
    Add(test_support::Line(100, 90, 100, 110));
    ShowElementInfo(m_host);
    ASSERT_TRUE(m_host.shownTable);
    EXPECT_EQ(m_host.shownTable->title, "直線");
    // The highlight lasts no longer than the display: no mark is left in the selection afterwards.
    EXPECT_EQ(State().selectionMarks.count, 0);
}

} // namespace
} // namespace display
