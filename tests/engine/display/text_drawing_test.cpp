/*
 * Runs the fast and the precise text drawing over a tiny stroke font and a fake font engine, and
 * compares the resulting strokes, pixels, fonts or search hits. Stroke tests build a context with
 * Text, adjust its settings and pass it to Fast or Precise, which wrap the drawing in a polyline
 * buffer and turn the recorded calls into segments. Drawing state, stroke font and font engine are
 * global, so the fixture installs them before a test and removes them after it. Stroke glyph
 * points lie on a cell of 128 units.
 */
#include "engine/display/text_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/display/display_pens.h"
#include "engine/display/screen_line.h"
#include "engine/model/drawing_state.h"
#include "engine/model/stroke_font.h"
#include "platform/raster_device.h"
#include "platform/recording_device.h"
#include "tests/engine/display/display_test_fixture.h"
#include "tests/support/fake_font_engine.h"
#include "tests/support/synthetic_stroke_font.h"

namespace display {
namespace {

using test_support::DrawWord;
using test_support::MoveWord;

constexpr int16_t BlackPen = 4;
// Single-byte and double-byte letters share one glyph code, so the two differ in cell width, not
// in strokes.
constexpr uint16_t BarCode = 0x2349;  // 'I' and 'Ｉ'
constexpr uint16_t ArcCode = 0x2343;  // 'C' and 'Ｃ'
constexpr uint16_t FootCode = 0x234C; // 'L'
// "Ｉ" in code page 932: the bar as a double-byte character.
const std::string FullWidthBar = "\x82\x68";

// One stroke in window pixels. Equality is needed to compare vectors, and the stream operator lets
// a failed comparison print coordinates.
struct Segment {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    bool operator==(const Segment&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Segment& s) {
    return out << "(" << s.x0 << "," << s.y0 << ")-(" << s.x1 << "," << s.y1 << ")";
}

// The drawing window is 300 x 200 pixels over the 300 x 200 mm paper: one pixel per millimetre,
// so world and pixel values of a text are the same numbers.
class TextDrawingTest : public test_support::DisplayLayerTest {
protected:
    void SetUp() override {
        DisplayLayerTest::SetUp();
        model::ResetDrawingState();
        // The bar has no width, which isolates the spacing in the placement tests. The third
        // argument of DrawWord marks the middle point of an arc that ends at the next word's
        // point.
        test_support::InstallStrokeFont({
            {BarCode, {MoveWord(64, 0), DrawWord(64, 100)}},
            {ArcCode, {MoveWord(0, 0), DrawWord(64, 64, true), DrawWord(127, 0)}},
            {FootCode, {MoveWord(0, 100), DrawWord(0, 0), DrawWord(64, 0)}},
        });
        model::GlobalDrawingState().document.header.fontSlots.faces[0].Set("IPAGothic");
        m_fonts.m_metrics = {10, 8, 2, 0, 5};
        // Side spaces of 1 around an ink width of 3 make 'A' advance 5 pixels, so two of them
        // measure 10.
        m_fonts.m_glyphs['A'] = {{1, 3, 1}, test_support::RectangleOutline(1, 0, 4, 6)};
        platform::InstallFontEngine(&m_fonts);
    }
    void TearDown() override {
        // The engine pointer refers to a member of this fixture, so it has to be cleared before
        // the fixture is destroyed.
        platform::InstallFontEngine(nullptr);
        model::FreeStrokeFont();
        model::ResetDrawingState();
        DisplayLayerTest::TearDown();
    }

    // A text at (100, 50) with its fast metrics for one pixel per millimetre.
    static TextDrawContext Text(std::string string, double width, double height,
                                double spacing = 0) {
        TextDrawContext context;
        context.text.type = model::ElementType::Text;
        context.text.text = {100, 50, width, height, spacing, 0, 0, 0, 0, std::move(string)};
        // Sizes and spacing are in quarter pixels here while the position is in whole ones: a
        // width of 10 is stored as 40. These values repeat those in text.text, so a test that
        // changes the geometry has to change the copy its drawing method reads, or both.
        context.fast = {100,
                        50,
                        static_cast<int32_t>(width * 4),
                        static_cast<int32_t>(height * 4),
                        static_cast<int32_t>(spacing * 4),
                        static_cast<int32_t>(spacing * 4),
                        0,
                        0};
        context.line = {0, 0, 0, 0, BlackPen, 0, SolidDash, BlackPen};
        return context;
    }

    // The segments drawn, in drawing-window pixels (y up).
    template <class Draw> std::vector<Segment> Segments(Draw&& draw) {
        platform::RecordingDevice device;
        UseDevice(device);
        BeginPolylineBuffer();
        draw();
        EndPolylineBuffer();
        std::vector<Segment> segments;
        // Polylines alone are collected, so output made with LineTo does not appear here. A
        // polyline of n points gives n - 1 segments, and 200 - y turns device rows, which count
        // down, back into window height.
        for (const platform::DrawCall& call : device.CallsOf(platform::DrawCallKind::Polyline)) {
            for (size_t i = 0; i + 1 < call.points.size(); ++i) {
                segments.push_back({call.points[i].x, 200 - call.points[i].y, call.points[i + 1].x,
                                    200 - call.points[i + 1].y});
            }
        }
        return segments;
    }
    std::vector<Segment> Fast(TextDrawContext& context) {
        return Segments([&] { DrawTextFast(context); });
    }
    std::vector<Segment> Precise(TextDrawContext& context) {
        return Segments([&] { DrawTextPrecise(context); });
    }
    // Drawing writes searchHit into the context and so takes a mutable reference; these overloads
    // accept a temporary. Inside them the named parameter is an lvalue, which selects the overload
    // above instead of recursing.
    std::vector<Segment> Fast(TextDrawContext&& context) { return Fast(context); }
    std::vector<Segment> Precise(TextDrawContext&& context) { return Precise(context); }

    test_support::FakeFontEngine m_fonts;
};

TEST_F(TextDrawingTest, SingleByteCharactersAdvanceHalfTheWidth) {
    // Half of width 10 makes a cell of 5 pixels: the bar at 64/128 falls on 102.5, cut to 102, and
    // the next on 107.5, cut to 107. Its height of 100/128 x 10 is 7.8, cut to 7.
    EXPECT_EQ(Fast(Text("II", 10, 10)),
              (std::vector<Segment>{{102, 50, 102, 57}, {107, 50, 107, 57}}));
    EXPECT_EQ(Fast(Text(FullWidthBar + FullWidthBar, 10, 10)),
              (std::vector<Segment>{{105, 50, 105, 57}, {115, 50, 115, 57}}));
    EXPECT_EQ(Precise(Text(FullWidthBar + FullWidthBar, 10, 10)),
              (std::vector<Segment>{{105, 50, 105, 57}, {115, 50, 115, 57}}));
}

TEST_F(TextDrawingTest, SmallTextShowsItsFrameUpToFivePixels) {
    TextDrawContext small = Text("I", 5, 5);
    small.requestFlags = SmallTextAsBoxFlag;
    small.settings.boxCharView = true;
    EXPECT_EQ(Fast(small),
              (std::vector<Segment>{
                  {100, 50, 100, 55}, {100, 55, 102, 55}, {102, 55, 102, 50}, {102, 50, 100, 50}}));
    TextDrawContext larger = Text("I", 6, 6);
    larger.requestFlags = SmallTextAsBoxFlag;
    larger.settings.boxCharView = true;
    EXPECT_EQ(Fast(larger).size(), 1u);
    small.settings.boxCharView = false;
    EXPECT_EQ(Fast(small).size(), 1u);
}

TEST_F(TextDrawingTest, PreciseFrameIsShownUpToSevenPixels) {
    TextDrawContext text = Text("II", 10, 7);
    text.requestFlags = SmallTextAsBoxFlag;
    text.settings.boxCharView = true;
    EXPECT_EQ(Precise(text).size(), 4u);
    // Precise drawing reads its size from text.text, so the fast metrics can keep the old height.
    text.text.text.height = 8;
    EXPECT_EQ(Precise(text).size(), 2u);
}

TEST_F(TextDrawingTest, MissingGlyphDrawsTheSquareInTheMiddleOfTheCell) {
    // The square spans units 48 to 80 of 128. In a cell of 32 x 64 pixels that is x 12 to 20 and y
    // 24 to 40.
    EXPECT_EQ(Fast(Text("J", 64, 64)),
              (std::vector<Segment>{
                  {112, 74, 120, 74}, {120, 74, 120, 90}, {120, 90, 112, 90}, {112, 90, 112, 74}}));
}

TEST_F(TextDrawingTest, ArcWordsFollowTheSimpleCharacterSwitch) {
    TextDrawContext text = Text("C", 64, 64);
    text.settings.simpleCharView = true;
    // Simple view joins the three points with straight lines: unit (64,64) becomes 16 across and
    // 32 up, and x 127 becomes 31.75, cut to 131.
    EXPECT_EQ(Fast(text), (std::vector<Segment>{{100, 50, 116, 82}, {116, 82, 131, 50}}));

    text.settings.simpleCharView = false;
    std::vector<Segment> arc = Fast(text);
    ASSERT_GT(arc.size(), 4u);
    EXPECT_EQ(arc.front().x0, 100);
    EXPECT_EQ(arc.back().x1, 131);
    EXPECT_EQ(arc.back().y1, 50);
    // The arc runs through its middle point and ends at the next word's point, which is not
    // drawn again.
    int top = 0;
    for (const Segment& s : arc) {
        top = std::max(top, s.y1);
        // A segment starting at the end point would mean that the closing word had been drawn a
        // second time.
        EXPECT_FALSE(s.x0 == 131 && s.y0 == 50) << s;
    }
    EXPECT_NEAR(top, 82, 1);
    EXPECT_EQ(Precise(text).back().x1, 131);
}

// In modes 3 to 8 an ink length of 2 leaves 10 of 12 free: all of it goes after the text (100),
// half before it (105) or all before it (110). In mode 2 the gap becomes 2 + 3 = 5 and each glyph
// gets 3.5, so the bars fall at 1.75 and 3.5 + 5 + 1.75 = 10.25.
TEST_F(TextDrawingTest, PlacementModesSetTheInkOfNeighbours) {
    struct Case {
        int mode;
        int first;
        int second;
    };
    // "II" 10 wide with spacing 2: nominal length 12, the bars have no width, so the ink is
    // the spacing long (modes 3 to 8) or spread over the whole length (mode 1).
    const Case cases[] = {
        {1, 100, 112},
        {3, 105, 107},
        {4, 100, 102},
        {5, 110, 112},
        {6, 105, 107},
        {7, 100, 102},
        {8, 110, 112},
        // Mode 2: 0.3 of the free 10 into the gap, the rest around each bar: 1.75 and 10.25.
        {2, 101, 110},
    };
    for (const Case& c : cases) {
        TextDrawContext text = Text("II", 10, 10, 2);
        text.settings.placementMode = c.mode;
        std::vector<Segment> fast = Fast(text);
        ASSERT_EQ(fast.size(), 2u) << "mode " << c.mode;
        EXPECT_EQ(fast[0].x0, c.first) << "mode " << c.mode;
        EXPECT_EQ(fast[1].x0, c.second) << "mode " << c.mode;
        std::vector<Segment> precise = Precise(text);
        ASSERT_EQ(precise.size(), 2u) << "mode " << c.mode;
        EXPECT_EQ(precise[0].x0, c.first) << "precise mode " << c.mode;
        EXPECT_EQ(precise[1].x0, c.second) << "precise mode " << c.mode;
    }
}

TEST_F(TextDrawingTest, ModeTwoWidensGlyphsWithInk) {
    TextDrawContext text = Text("LL", 10, 10, 2);
    text.settings.placementMode = 2;
    // Free length 12 - 5 - 2 = 5; each foot of 2.5 grows by 0.7 x 5 / 2 to 4.25.
    std::vector<Segment> segments = Precise(text);
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_NEAR(segments[1].x1 - segments[1].x0, 4.25, 1);
    EXPECT_NEAR(segments[3].x1 - segments[3].x0, 4.25, 1);
}

TEST_F(TextDrawingTest, WindowSearchTestsSegmentsWithoutDrawing) {
    struct Case {
        double x;
        uint8_t mode;
        int16_t hit;
    };
    // At 295 the bars stand at 297.5 and 302.5, and the window ends at 300.
    const Case cases[] = {
        {100, 1, 1}, // inside: touches
        {400, 1, 0}, // outside
        {100, 2, 0}, // wholly inside
        {295, 2, 1}, // the second bar leaves the window
    };
    for (const Case& c : cases) {
        TextDrawContext text = Text("II", 10, 10);
        text.text.text.x = c.x;
        // The position is held in both members, so both are moved for the two drawing methods.
        text.fast.x = static_cast<int32_t>(c.x);
        text.searchMode = c.mode;
        EXPECT_TRUE(Fast(text).empty());
        EXPECT_EQ(text.searchHit, c.hit) << "fast at " << c.x << " mode " << int{c.mode};
        // Cleared so that a hit from the fast pass cannot count as one from the precise pass.
        text.searchHit = 0;
        EXPECT_TRUE(Precise(text).empty());
        EXPECT_EQ(text.searchHit, c.hit) << "precise at " << c.x << " mode " << int{c.mode};
    }
}

TEST_F(TextDrawingTest, SmallTrueTypeTextUsesTheStrokeFont) {
    TextDrawContext text = Text("I", 4, 4);
    text.text.text.font = 1;
    EXPECT_EQ(Fast(text).size(), 1u);
    EXPECT_TRUE(m_fonts.m_created.empty());

    text = Text("A", 10, 10);
    // Value 1 selects the first face slot and 0x10 asks for bold. The angle below is in hundredths
    // of a degree and the font's escapement in tenths, so 4500 becomes 450.
    text.text.text.font = 1 | 0x10;
    text.fast.angle100 = 4500;
    platform::RecordingDevice device;
    UseDevice(device);
    DrawTextFast(text);
    ASSERT_EQ(m_fonts.m_created.size(), 1u);
    const platform::LogFont& font = m_fonts.m_created[0];
    EXPECT_EQ(font.faceName, "IPAGothic");
    EXPECT_EQ(font.height, 10);
    EXPECT_EQ(font.width, 5);
    EXPECT_EQ(font.escapement, 450);
    EXPECT_EQ(font.weight, platform::FontWeightBold);
    EXPECT_FALSE(device.CallsOf(platform::DrawCallKind::LineTo).empty());
}

TEST_F(TextDrawingTest, TrueTypeGlyphIsFilledBelowTheTopOfItsCell) {
    platform::RasterDevice device(300, 200);
    UseDevice(device);
    TextDrawContext text = Text("A", 10, 10);
    text.text.text.font = 1;
    DrawTextFast(text);
    // Cell top at y 60, baseline 8 below it; the outline from x 1 to 4 and 0 to 6 above the
    // baseline covers the pixel centres x 101..103 and device rows 142..147.
    int painted = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            if (device.Pixel(x, y) != platform::White) {
                EXPECT_TRUE(x >= 101 && x <= 103 && y >= 142 && y <= 147) << x << "," << y;
                ++painted;
            }
        }
    }
    // The cell top at y 60 is device row 140 and the baseline is row 148, so an outline 6 high
    // starts at row 142; 3 columns by 6 rows make 18 pixels.
    EXPECT_EQ(painted, 18);

    // Feedback drawn twice in exclusive-or leaves the screen as it was.
    Layer().penMode = PenModeXor;
    text.line.rop = 1;
    text.line.color = 1;
    DrawTextPrecise(text);
    DrawTextPrecise(text);
    int after = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            after += device.Pixel(x, y) != platform::White ? 1 : 0;
        }
    }
    EXPECT_EQ(after, 18);
}

TEST_F(TextDrawingTest, ErasingTrueTypeTextAsksForARepaintWhenDispCleanIsOn) {
    for (bool dispClean : {true, false}) {
        // The flag is global, and the 1 from the first pass would otherwise carry over into the
        // second.
        model::GlobalDrawingState().repaintFlag = 0;
        TextDrawContext text = Text("A", 10, 10);
        text.text.text.font = 1;
        text.line.color = 0;
        text.settings.dispClean = dispClean;
        platform::RecordingDevice device;
        UseDevice(device);
        DrawTextFast(text);
        EXPECT_EQ(model::GlobalDrawingState().repaintFlag, dispClean ? 1 : 0);
    }
}

TEST_F(TextDrawingTest, WidthFittingStopsAfterTenFonts) {
    platform::RecordingDevice device;
    UseDevice(device);
    // Nominal 10 pixels against a measured 10: fitted at once, one more font to fill it.
    TextDrawContext fits = Text("AA", 10, 10);
    fits.text.text.font = 1 | FitTrueTypeWidthBit;
    DrawTextFast(fits);
    EXPECT_EQ(m_fonts.m_created.size(), 2u);
    // A nominal 4 pixels the fake font never narrows to.
    m_fonts.m_created.clear();
    // The fake's measure stays at 10 pixels whatever width is asked for, so fitting to 4 runs to
    // its limit. With a height of 10 the text still uses TrueType in spite of its narrow width.
    TextDrawContext tooNarrow = Text("AA", 4, 10);
    tooNarrow.text.text.font = 1 | FitTrueTypeWidthBit;
    DrawTextFast(tooNarrow);
    EXPECT_EQ(m_fonts.m_created.size(), 10u);
    m_fonts.m_created.clear();
    DrawTextPrecise(tooNarrow);
    EXPECT_EQ(m_fonts.m_created.size(), 10u);
}

TEST_F(TextDrawingTest, PlacedTrueTypeTextIsSearchedThroughItsStrokeGlyphs) {
    TextDrawContext text = Text("AA", 10, 10, 1);
    text.text.text.font = 1;
    text.settings.placementMode = 1;
    text.searchMode = 1;
    EXPECT_TRUE(Precise(text).empty());
    EXPECT_EQ(text.searchHit, 1);
    // The per-character measure was made with an unturned font.
    ASSERT_FALSE(m_fonts.m_created.empty());
    EXPECT_EQ(m_fonts.m_created.back().escapement, 0);
}

} // namespace
} // namespace display
