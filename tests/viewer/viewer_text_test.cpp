/*
 * Checks how a text record becomes screen output: first the lengths of its runs, then the choice
 * between stroke glyphs, a plain box and a TrueType font. The drawing tests build a record, put it
 * in a job with the frame of the current view, and run the job while the polyline buffer is open.
 * Two recorders give the answers: the fake font engine lists the fonts that were created, and the
 * fixture's device keeps the draw calls. Both add up over several draws, so a test clears them
 * before it counts again.
 */
#include "viewer/viewer_text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/display/display_layer.h"
#include "engine/model/font_slots.h"
#include "platform/font_engine.h"
#include "tests/support/element_records.h"
#include "tests/support/fake_font_engine.h"
#include "tests/viewer/viewer_render_fixture.h"

namespace viewer {
namespace {

using platform::DevicePoint;
using testing::ViewerRenderFixture;

// "あ" in code page 932.
constexpr const char* Hiragana = "\x82\xa0";

// A text of the pen 2 at (100, 100).
model::ElementRecord TextRecord(const std::string& text, double w, double h, double s,
                                uint16_t font = 0, bool vertical = false) {
    return test_support::TextRecord(
        {.x = 100, .y = 100, .width = w, .height = h, .spacing = s, .font = font, .string = text},
        {.pen = 2,
         .lineType = vertical ? model::TextVerticalFlag : uint8_t{0},
         .layer = test_support::ElementLayer});
}

TEST(MeasureTextRuns, SingleByteCharactersAreHalfAsWide) {
    struct Case {
        std::string text;
        double along;
        double down;
    };
    // Across, a single-byte letter takes 10 / 2 = 5, so AB is 5 + 5 plus one gap of 2. Downwards
    // every character takes the full height of 6. Gaps lie only between characters, so an empty
    // text has length 0 and not minus one gap.
    const Case cases[] = {
        {"AB", 10 + 2, 2 * 6 + 2},
        {Hiragana, 10, 6},
        {std::string(Hiragana) + "AB", 10 + 10 + 2 * 2, 3 * 6 + 2 * 2},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        const TextRunLengths runs = MeasureTextRuns(TextRecord(c.text, 10, 6, 2), 10, 6, 2, 2);
        EXPECT_DOUBLE_EQ(runs.along, c.along) << c.text;
        EXPECT_DOUBLE_EQ(runs.down, c.down) << c.text;
    }
}

class ViewerTextTest : public ViewerRenderFixture {
protected:
    void SetUp() override {
        ViewerRenderFixture::SetUp();
        platform::InstallFontEngine(&m_fonts);
        m_fonts.m_glyphs['A'] = {{0, 30, 0}, test_support::RectangleOutline(0, 0, 20, 30)};
        // Font word 1 takes its face from slot 0, which is why the fitted text below expects this
        // name.
        State().document.header.fontSlots.faces[0].Set("Face");
    }
    void TearDown() override {
        // The installed pointer refers to a member of this fixture, so it is withdrawn before the
        // member goes.
        platform::InstallFontEngine(nullptr);
        ViewerRenderFixture::TearDown();
    }

    // Runs one stroke-text job from opening to closing the buffer. A failed ASSERT here leaves
    // only this helper; the calling test goes on.
    void DrawText(const model::ElementRecord& text, uint8_t flags = 0) {
        ViewerTextJob job;
        ASSERT_TRUE(MakeDeviceFrame(display::CurrentView(), job.frame));
        job.text = &text;
        job.requestFlags = flags;
        job.line.color = 2;
        job.line.width = 2;
        display::BeginPolylineBuffer();
        display::SelectPolylinePen(job.line);
        ViewerDrawStrokeText(job);
        display::EndPolylineBuffer();
    }

    test_support::FakeFontEngine m_fonts;
};

TEST_F(ViewerTextTest, SmallTextShowsItsBoxAndAVerticalBoxRunsDown) {
    ViewerState().boxCharView = true;
    DrawText(TextRecord("AB", 4, 5, 1, 0, true), model::DrawRequestSmallTextAsBox);
    std::vector<DevicePoint> corners = Polylines().back();
    // From the insertion point across the cell and 2 x 5 + 1 down.
    EXPECT_EQ(corners,
              (std::vector<DevicePoint>{{100, 100}, {104, 100}, {104, 89}, {100, 89}, {100, 100}}));
    m_device.ClearCalls();
    DrawText(TextRecord("AB", 4, 5, 1), model::DrawRequestSmallTextAsBox);
    // Each letter takes half of the width 4 and one spacing lies between them, 2 + 2 + 1 = 5
    // across. The height of 5 goes up from the insertion point.
    EXPECT_EQ(Polylines().back(), (std::vector<DevicePoint>{
                                      {100, 100}, {100, 105}, {105, 105}, {105, 100}, {100, 100}}));
    // Without the request flag the same text is drawn with its glyphs, one run per character.
    m_device.ClearCalls();
    DrawText(TextRecord("AB", 4, 5, 1));
    EXPECT_EQ(Polylines().size(), 2u);
}

TEST_F(ViewerTextTest, FittedTrueTypeTextIsNarrowedAtMostTenTimes) {
    DrawText(TextRecord("AAAA", 20, 30, 0, 1 | 0x40));
    // One font for the first try and ten narrower ones, 1 + 10 = 11.
    ASSERT_EQ(m_fonts.m_created.size(), 11u);
    // Half of the cell width 20, as the letters are single-byte.
    EXPECT_EQ(m_fonts.m_created[0].width, 10);
    EXPECT_EQ(m_fonts.m_created[0].height, 30);
    EXPECT_EQ(m_fonts.m_created[0].faceName, "Face");
    for (size_t i = 1; i < m_fonts.m_created.size(); ++i) {
        EXPECT_LT(m_fonts.m_created[i].width, m_fonts.m_created[i - 1].width);
    }
}

TEST_F(ViewerTextTest, BoldOnlyFontWordIsDrawnWithTrueType) {
    DrawText(TextRecord("A", 20, 30, 0, model::FontBoldBit));
    ASSERT_EQ(m_fonts.m_created.size(), 1u);
    EXPECT_EQ(m_fonts.m_created[0].weight, platform::FontWeightBold);
    // The glyph is filled row by row in the pen's colour.
    const auto lines = m_device.CallsOf(platform::DrawCallKind::LineTo);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().pen.color, test_support::Red);
    // The stroke font draws a text without a font word.
    m_fonts.m_created.clear();
    DrawText(TextRecord("A", 20, 30, 0));
    EXPECT_TRUE(m_fonts.m_created.empty());
}

TEST_F(ViewerTextTest, PageTextBelowEightUnitsUsesTheStrokeFont) {
    struct Case {
        double height;
        bool countPass;
        size_t fontsMade;
    };
    // The fixture's frame maps a millimetre to a page unit.
    const Case cases[] = {{7, false, 0}, {8, false, 1}, {30, true, 0}};
    // A height of 7 stays with the stroke font and 8 itself already makes a font. The count pass
    // makes none even at 30, yet still sets hasContent.
    for (const Case& c : cases) {
        m_fonts.m_created.clear();
        const model::ElementRecord text = TextRecord("A", 20, c.height, 0, 1);
        ViewerPageTextJob job;
        ASSERT_TRUE(MakeDeviceFrame(display::CurrentView(), job.frame));
        job.text = &text;
        job.countPass = c.countPass;
        job.line.color = 2;
        display::BeginPolylineBuffer();
        ViewerDrawText(job);
        display::EndPolylineBuffer();
        EXPECT_EQ(m_fonts.m_created.size(), c.fontsMade) << c.height;
        EXPECT_TRUE(job.hasContent);
    }
}

TEST_F(ViewerTextTest, SmallTextTakesItsSizesFromTheCache) {
    const model::ElementRecord text = TextRecord("A", 20, 30, 0, 1);
    ViewerTextJob job;
    ASSERT_TRUE(MakeDeviceFrame(display::CurrentView(), job.frame));
    job.text = &text;
    job.line.color = 2;
    SmallTextMetrics metrics{100, 100, 80, 120, 0, 0, 9000, 0};
    display::BeginPolylineBuffer();
    ViewerDrawSmallText(job, metrics);
    ASSERT_EQ(m_fonts.m_created.size(), 1u);
    // The cached 120 and 80 fit quarter units: 120 / 4 = 30, and 80 / 4 = 20, halved to 10 for a
    // single-byte letter. The cached 9000 comes out as 900.
    EXPECT_EQ(m_fonts.m_created[0].height, 30);
    EXPECT_EQ(m_fonts.m_created[0].width, 10);
    EXPECT_EQ(m_fonts.m_created[0].escapement, 900);
    // Below a cached height of 20 the same text shows its box when the request asks.
    ViewerState().boxCharView = true;
    job.requestFlags = model::DrawRequestSmallTextAsBox;
    // The record keeps its height of 30; only the cached height changes, so the cache decides on
    // the box.
    metrics.h4 = 20;
    m_device.ClearCalls();
    ViewerDrawSmallText(job, metrics);
    display::EndPolylineBuffer();
    EXPECT_EQ(m_fonts.m_created.size(), 1u);
    ASSERT_EQ(Polylines().size(), 1u);
    // Four corners and the first one again to close the box.
    EXPECT_EQ(Polylines()[0].size(), 5u);
}

} // namespace
} // namespace viewer
