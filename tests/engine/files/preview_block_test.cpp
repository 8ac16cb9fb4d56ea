/*
 * Checks the preview block at the head of a drawing file, which holds a small and a large icon of
 * the drawing. MakePreviewBlock renders the current document with the global display layer, and
 * the tests decode the icons and count pixel values. The display layer and document are shared
 * state, so rendering has to put back what it changes. The file tests then write the block with a
 * drawing behind it and read both back.
 */
#include "engine/files/preview_block.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"
#include "engine/files/icon_drawing.h"
#include "platform/raster_device.h"
#include "tests/engine/files/drawing_file_test_support.h"

using namespace files;
using namespace files::testing;
using platform::Rgb;

namespace {

// The black-background screen colours of slots 0 to 13.
const std::array<platform::Color, display::ColorIndexCount> ScreenColours = {
    Rgb(0, 0, 0),     Rgb(0, 0, 255),   Rgb(255, 0, 0),     Rgb(255, 0, 255),   Rgb(0, 255, 0),
    Rgb(0, 255, 255), Rgb(255, 0, 255), Rgb(0, 255, 255),   Rgb(128, 128, 128), Rgb(255, 0, 255),
    Rgb(0, 255, 0),   Rgb(0, 255, 255), Rgb(255, 255, 255), Rgb(255, 255, 255)};

// How many pixels of each value the decoded icon has.
std::map<int, int> ValueCounts(std::span<const uint8_t> stored, const IconFormat& format) {
    std::vector<uint8_t> dib = DecodeIcon(stored, format);
    std::map<int, int> counts;
    for (size_t line = 0; line < format.height; ++line) {
        for (size_t x = 0; x < format.width; ++x) {
            // Two pixels share a byte, the left one in the high half: x = 5 is the low half of
            // byte 2. Lines are dibRowBytes apart, which need not equal half the width.
            uint8_t byte = dib[line * format.dibRowBytes + x / 2];
            ++counts[x % 2 == 0 ? byte >> 4 : byte & 0x0F];
        }
    }
    return counts;
}

// Sets the display layer up afresh for each test and clears it afterwards, so no colours or pens
// leak into other tests.
class PreviewBlockTest : public DrawingFileFixture {
protected:
    void SetUp() override {
        DrawingFileFixture::SetUp();
        display::Layer() = display::DisplayLayer{};
        display::Layer().screenColors = ScreenColours;
        // Has to follow the colour assignment, because the pens take their colours from that
        // table.
        display::CreateDisplayPens();
    }
    void TearDown() override {
        display::Layer() = display::DisplayLayer{};
        DrawingFileFixture::TearDown();
    }

    std::array<uint8_t, PreviewBlockBytes> Block() {
        std::optional<std::array<uint8_t, PreviewBlockBytes>> block = MakePreviewBlock();
        // A helper that returns a value cannot use a fatal assertion, so a missing block is
        // recorded as a failure and a zeroed one is returned to carry on with.
        EXPECT_TRUE(block.has_value());
        return block.value_or(std::array<uint8_t, PreviewBlockBytes>{});
    }
    // Small and Large return views into the caller's block, not copies, so the block must outlive
    // them.
    static std::span<const uint8_t> Small(const std::array<uint8_t, PreviewBlockBytes>& block) {
        return std::span(block).first(IconImageBytes);
    }
    static std::span<const uint8_t> Large(const std::array<uint8_t, PreviewBlockBytes>& block) {
        return std::span(block).subspan(IconImageBytes);
    }
};

} // namespace

TEST(PreviewIconExtent, ThePaperKeepsItsProportionsInBothIcons) {
    struct Case {
        double width;
        double height;
        IconExtent small;
        IconExtent large;
    };
    // One side fills the icon and the other follows. 420 / 297 is 1.4141 and fills the height (59
    // and 118); 297 / 210 is 1.4143 and fills the width (84 and 168). The turning point lies
    // between these two nearly equal ratios.
    const Case cases[] = {
        {420, 297, {83, 59}, {167, 118}}, // just below the standard proportion
        {297, 210, {84, 58}, {168, 117}},
        {297, 420, {42, 59}, {84, 118}},
        {400, 200, {84, 41}, {168, 83}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        IconExtent small = PreviewIconExtent(c.width, c.height, SmallIcon);
        IconExtent large = PreviewIconExtent(c.width, c.height, LargeIcon);
        EXPECT_EQ(small.width, c.small.width);
        EXPECT_EQ(small.height, c.small.height);
        EXPECT_EQ(large.width, c.large.width);
        EXPECT_EQ(large.height, c.large.height);
    }
}

TEST_F(PreviewBlockTest, AnEmptyDrawingGetsBlackIcons) {
    std::array<uint8_t, PreviewBlockBytes> block = Block();
    EXPECT_EQ(ValueCounts(Small(block), SmallIcon), (std::map<int, int>{{0, 84 * 59}}));
    EXPECT_EQ(ValueCounts(Large(block), LargeIcon), (std::map<int, int>{{0, 168 * 118}}));
    // An icon image starts with its size, width at byte 0 and height at byte 2. The large icon
    // begins IconImageBytes further on with the same layout.
    EXPECT_EQ(block[0], 84);
    EXPECT_EQ(block[2], 59);
    EXPECT_EQ(block[IconImageBytes], 168);
    EXPECT_EQ(block[IconImageBytes + 2], 118);
}

TEST_F(PreviewBlockTest, ElementsShowAsTheNumberOfTheirScreenColour) {
    // Pen 1 draws in colour 4, pen 4 in colour 1, pen 2 in colour 2.
    struct Case {
        uint8_t pen;
        int value;
    };
    // Pen 6 must give value 6, although slots 3, 6 and 9 hold the same RGB colour. Looking the
    // number up from the pixel's colour could not tell them apart.
    for (Case c : {Case{1, 4}, Case{4, 1}, Case{2, 2}, Case{6, 6}}) {
        SCOPED_TRACE(int(c.pen));
        // Without a fresh drawing the lines of earlier rounds would stay and add their own values
        // to the counts.
        StartFreshDrawing();
        Append(MakeLine(c.pen, 1, 20, 100, 400, 100));
        std::array<uint8_t, PreviewBlockBytes> block = Block();
        std::map<int, int> small = ValueCounts(Small(block), SmallIcon);
        std::map<int, int> large = ValueCounts(Large(block), LargeIcon);
        // Two values means background and line. The size is checked before indexing, since
        // operator[] on a map adds a missing key and would change it.
        EXPECT_EQ(small.size(), 2u);
        EXPECT_GT(small[c.value], 60);
        EXPECT_EQ(large.size(), 2u);
        EXPECT_GT(large[c.value], 150);
    }
}

TEST_F(PreviewBlockTest, MarksAndDetailsStayOutAndTheDisplayIsPutBack) {
    Append(MakeLine(2, 1, 20, 100, 400, 100));
    Append(MakeLine(3, 1, 100, 20, 100, 280));
    // Rendered before marks and detail display are switched on, as the reference for the
    // comparison below.
    std::array<uint8_t, PreviewBlockBytes> plain = Block();

    model::SelectionMarkList& marks = State().selectionMarks;
    marks.elements.assign(model::SelectionMarkCapacity, 0);
    marks.arrowValues.assign(model::SelectionMarkCapacity, 0);
    marks.count = 1;
    marks.elements[0] = 1;
    State().document.pointMarkSize = 7;
    display::Layer().detailDisplay = 1;
    // Comparing the full block covers both icons at once: a single pixel from a mark would make it
    // differ.
    EXPECT_EQ(Block(), plain);

    // From here on the checks concern side effects: the settings that rendering had to ignore, and
    // the colours, pens and drawing target it used, must be as they were before.
    EXPECT_EQ(marks.count, 1);
    EXPECT_EQ(State().document.pointMarkSize, 7);
    EXPECT_EQ(display::Layer().detailDisplay, 1);
    EXPECT_EQ(display::Layer().screenColors, ScreenColours);
    EXPECT_EQ(display::Layer().pens[display::DisplayPenBase + 1].color, ScreenColours[1]);
    EXPECT_EQ(display::Layer().currentDrawDC, nullptr);
}

TEST_F(PreviewBlockTest, TheDrawingIsWrittenBehindItsIcons) {
    Append(MakeLine(2, 1, 20, 100, 400, 100));
    std::array<uint8_t, PreviewBlockBytes> block = Block();
    fs::path path = m_folder / "plan.vkt";
    ASSERT_EQ(WriteDrawingWithPreview(path, path, false, m_cam), DrawingWritten);
    std::vector<uint8_t> file = ReadBytes(path);
    // Guards the comparison below, which reads PreviewBlockBytes from the file, and shows that
    // something follows the icons.
    ASSERT_GT(file.size(), PreviewBlockBytes);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), file.begin()));

    // The background is a colour that is not in ScreenColours, so the red pixels counted below
    // must come from the icon drawn from the file.
    platform::RasterDevice device(84, 59, Rgb(9, 9, 9));
    ASSERT_EQ(DrawDrawingFileIcon(device, path, 0, 0), IconDrawn);
    int red = 0;
    for (int y = 0; y < 59; ++y) {
        for (int x = 0; x < 84; ++x) {
            red += device.Pixel(x, y) == ScreenColours[2];
        }
    }
    EXPECT_GT(red, 60);

    // Empties the document, so the single element found after reading comes from the file, whose
    // reader has to get past the icons.
    StartFreshDrawing();
    EXPECT_EQ(Read(path), DrawingReadComplete);
    EXPECT_EQ(Elements().size(), 1u);
}

TEST_F(PreviewBlockTest, DisplayedDataOnlyLeavesHiddenLayersOut) {
    Append(MakeLine(2, 1, 20, 100, 400, 100));
    Append(MakeLine(2, 2, 20, 200, 400, 200));
    // Clears the shown bit of layer 2 and leaves its other flags alone. The cast is needed because
    // ~ yields an int.
    State().document.layerDisplay.layerFlags[2] &= static_cast<uint8_t>(~model::LayerShown);
    fs::path path = m_folder / "plan.vkt";
    ASSERT_EQ(WriteDrawingWithPreview(path, path, true, m_cam), DrawingWritten);
    StartFreshDrawing();
    ASSERT_EQ(Read(path), DrawingReadComplete);
    ASSERT_EQ(Elements().size(), 1u);
    // The remaining element must be the one on layer 1; the count alone would also hold if the
    // hidden line had been kept instead.
    EXPECT_EQ(Elements()[0].layer, 1);
}
