/*
 * Tests the round trip of drawing elements through a byte image: BuildMemoryImage writes the
 * elements a window takes, and ReadMemoryImage appends them to the current drawing. An image
 * starts with a little-endian element count and the drawing header, followed by the element
 * records. Tests usually append elements, build the image, call StartFreshDrawing and read the
 * image back, so the build has to come before the fresh start. The drawing and the bitmap blocks
 * are shared state, reached through State(), List() and GlobalBitmapBlocks(). Further tests cover
 * line splitting, an older packed form and malformed input.
 */
#include "shell/memory_image.h"

#include <gtest/gtest.h>

#include "engine/files/packed_element_record.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_side_tables.h"
#include "platform/byte_order.h"
#include "shell/clipboard_image.h"
#include "tests/engine/files/drawing_file_test_support.h"
#include "tests/support/element_records.h"

namespace shell {
namespace {

using model::ElementRecord;
using model::ElementType;
using test_support::RecordAttributes;

constexpr RecordAttributes OnLayer1{.layer = 1, .depth = 0};

class MemoryImageTest : public files::testing::DrawingFileFixture {
protected:
    // The window and mode are set after CaptureDrawing, so the values passed here hold whatever
    // the capture put in those fields.
    static COLEArea Area(AreaMode mode, model::WindowRect window = {0, 0, 10, 10}) {
        COLEArea area;
        area.CaptureDrawing();
        area.window = window;
        area.mode = mode;
        return area;
    }

    // The count is the first four bytes of the image, so the image must hold at least that many.
    static uint32_t Count(const std::vector<uint8_t>& image) {
        return platform::LoadLe32(image.data());
    }

    // EXPECT is used because a gtest ASSERT cannot return from a function that yields a value. A
    // failed build is recorded as a test failure and gives an empty vector.
    std::vector<uint8_t> Build(const COLEArea& area) {
        std::optional<BuiltImage> built = BuildMemoryImage(area);
        EXPECT_TRUE(built.has_value());
        return built ? built->bytes : std::vector<uint8_t>{};
    }
};

// Auxiliary elements are left out of the image. With nothing else in the window the image is still
// valid: the bare head with a count of 0 and a header that decodes from byte 4.
TEST_F(MemoryImageTest, AuxiliaryElementsAloneGiveAnEmptyImage) {
    ElementRecord auxiliary = test_support::LineRecord(1, 1, 5, 5, OnLayer1);
    auxiliary.type = ElementType::Auxiliary;
    auxiliary.pen = 13;
    Append(auxiliary);
    std::vector<uint8_t> image = Build(Area(AreaMode::Touching));
    ASSERT_EQ(image.size(), MemoryImageHeadBytes);
    EXPECT_EQ(Count(image), 0u);
    model::DrawingHeader header;
    ASSERT_TRUE(model::DecodeDrawingHeader(std::span(image).subspan(4), header));
    EXPECT_EQ(header, State().document.header);
}

// The image is built under the wait cursor, which is down again once it is built.
TEST_F(MemoryImageTest, TheImageIsBuiltUnderTheWaitCursor) {
    Append(test_support::LineRecord(1, 1, 2, 2, OnLayer1));
    // Calls recorded up to here are dropped, so the comparison below sees those of the build
    // alone.
    m_views.m_calls.clear();
    EXPECT_EQ(Count(Build(Area(AreaMode::Touching))), 1u);
    EXPECT_EQ(m_views.m_calls, (std::vector<model::testing::ViewCall>{{"wait"}, {"restore"}}));
}

// The window is 0 to 10 on both axes. The fourth line runs along x + y = 25 and misses the corner
// at (10, 10), although its bounding box overlaps the window, so a box test alone would count it
// wrongly. The circle at x = 15 with radius 5 just reaches x = 10, which is enough for Touching.
TEST_F(MemoryImageTest, ModesTakeTouchingInsideOrClippedElements) {
    Append(test_support::LineRecord(-5, 5, 5, 5, OnLayer1));    // crosses the left edge
    Append(test_support::LineRecord(1, 1, 2, 2, OnLayer1));     // inside
    Append(test_support::LineRecord(20, 20, 30, 30, OnLayer1)); // outside
    Append(test_support::LineRecord(5, 20, 20, 5, OnLayer1));   // passes the corner outside
    Append(test_support::CircleRecord(15, 5, 5, OnLayer1));     // touches the right edge
    Append(test_support::CircleRecord(5, 5, 1, OnLayer1));      // inside
    struct Case {
        AreaMode mode;
        uint32_t count;
        size_t bytes;
    };
    // Touching takes two lines and two circles, Inside one of each, and ClippedLines two lines but
    // one circle. The byte sums tell which kinds were taken, which the count alone would not.
    for (const Case& c : {Case{AreaMode::Touching, 4, 2 * ImageLineBytes + 2 * ImageArcBytes},
                          Case{AreaMode::Inside, 2, ImageLineBytes + ImageArcBytes},
                          Case{AreaMode::ClippedLines, 3, 2 * ImageLineBytes + ImageArcBytes}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        std::vector<uint8_t> image = Build(Area(c.mode));
        EXPECT_EQ(Count(image), c.count);
        EXPECT_EQ(image.size(), MemoryImageHeadBytes + c.bytes);
    }
    // The first record after the head is the line from x = -5 to 5, cut at the left edge to run
    // from 0 to 5.
    std::vector<uint8_t> clipped = Build(Area(AreaMode::ClippedLines));
    ElementRecord first;
    ASSERT_TRUE(
        model::DecodeElementRecord(std::span(clipped).subspan(MemoryImageHeadBytes), first));
    EXPECT_EQ(first.state, model::StateAdded);
    EXPECT_DOUBLE_EQ(first.line.x1, 0);
    EXPECT_DOUBLE_EQ(first.line.x2, 5);
}

// The line from x = -5 to 15 gives 0 to 10 inside, and -5 to 0 and 10 to 15 outside, in the order
// of the line's direction.
TEST_F(MemoryImageTest, SplitLineGivesInsidePartAndOutsideEnds) {
    SplitLine split = SplitLineAtWindow(test_support::LineRecord(-5, 5, 15, 5), {0, 0, 10, 10});
    ASSERT_EQ(split.inside.size(), 1u);
    ASSERT_EQ(split.outside.size(), 2u);
    EXPECT_DOUBLE_EQ(split.inside[0].line.x1, 0);
    EXPECT_DOUBLE_EQ(split.inside[0].line.x2, 10);
    EXPECT_DOUBLE_EQ(split.outside[0].line.x1, -5);
    EXPECT_DOUBLE_EQ(split.outside[0].line.x2, 0);
    EXPECT_DOUBLE_EQ(split.outside[1].line.x1, 10);
    EXPECT_DOUBLE_EQ(split.outside[1].line.x2, 15);
    // This line starts exactly on the left edge, so only 10 to 15 lies outside and no zero-length
    // piece appears at x = 0.
    SplitLine touching = SplitLineAtWindow(test_support::LineRecord(0, 5, 15, 5), {0, 0, 10, 10});
    EXPECT_EQ(touching.outside.size(), 1u);
    // A circle is not split: both lists stay empty, even though it lies wholly inside the window.
    SplitLine arc = SplitLineAtWindow(test_support::CircleRecord(5, 5, 1), {0, 0, 10, 10});
    EXPECT_TRUE(arc.inside.empty() && arc.outside.empty());
}

// Building divides the pitch by the unit factor, 2 / 10 = 0.2, and reading multiplies it by the
// factor of the receiving drawing, 0.2 * 10 = 2. That is why the factor is set again after the
// fresh start.
TEST_F(MemoryImageTest, PitchTravelsInPaperMillimetres) {
    State().document.unitFactor = 10;
    Append(test_support::LineRecord(1, 1, 5, 5, {.lineType = 1, .layer = 1, .pitch = 2}));
    std::vector<uint8_t> image = Build(Area(AreaMode::Touching));
    ElementRecord stored;
    ASSERT_TRUE(model::DecodeElementRecord(std::span(image).subspan(MemoryImageHeadBytes), stored));
    EXPECT_DOUBLE_EQ(stored.line.pitch, 0.2);
    StartFreshDrawing();
    State().document.unitFactor = 10;
    ASSERT_EQ(ReadMemoryImage(image, {}), ImageReadResult::Read);
    std::vector<ElementRecord> read = Elements();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_DOUBLE_EQ(read[0].line.pitch, 2);
}

TEST_F(MemoryImageTest, WrittenImageReadsBackInOneStep) {
    Append(test_support::LineRecord(11, 12, 15, 18, OnLayer1));
    Append(test_support::ArcRecord(14, 14, 3, 2, 10, 90, 30, OnLayer1));
    Append(test_support::TextRecord({.x = 12, .y = 13, .width = 3, .height = 4, .string = "ABC"},
                                    OnLayer1));
    const std::vector<uint8_t> dib(60, 7);
    const uint32_t block = model::GlobalBitmapBlocks().Add(dib);
    Append(test_support::BitmapRecord(12, 12, 16, 16, block, OnLayer1));
    COLEArea area = Area(AreaMode::Touching, {10, 10, 20, 20});
    // Base point and read position are both (10, 10), so the shifts cancel and the elements return
    // to their old coordinates.
    area.baseX = 10;
    area.baseY = 10;
    std::vector<uint8_t> image = Build(area);
    EXPECT_EQ(Count(image), 4u);
    // The 4 is the string "ABC" with its closing zero, and the bitmap's own bytes follow its fixed
    // part.
    EXPECT_EQ(image.size(), MemoryImageHeadBytes + ImageLineBytes + ImageArcBytes + ImageTextBytes +
                                4 + ImageBitmapBytes + dib.size());
    // Copied before StartFreshDrawing, since the rotation is compared with it after the read.
    const std::vector<ElementRecord> written = Elements();

    StartFreshDrawing();
    ASSERT_EQ(ReadMemoryImage(image, {.x = 10, .y = 10}), ImageReadResult::Read);
    std::vector<ElementRecord> read = Elements();
    ASSERT_EQ(read.size(), 4u);
    for (const ElementRecord& r : read) {
        EXPECT_EQ(r.state, model::StateAdded);
    }
    EXPECT_DOUBLE_EQ(read[0].line.x1, 11);
    EXPECT_DOUBLE_EQ(read[0].line.y2, 18);
    EXPECT_DOUBLE_EQ(read[1].arc.cx, 14);
    EXPECT_DOUBLE_EQ(read[1].arc.rotation, written[1].arc.rotation);
    EXPECT_EQ(read[2].text.string, "ABC");
    EXPECT_DOUBLE_EQ(read[2].text.x, 12);
    EXPECT_DOUBLE_EQ(read[3].bitmap.x2, 16);
    std::span<const uint8_t> copied = model::GlobalBitmapBlocks().Find(read[3].bitmap.blockId);
    EXPECT_TRUE(std::equal(copied.begin(), copied.end(), dib.begin(), dib.end()));
    // One step: undo takes every pasted element away.
    model::UndoStep(List());
    // Undone elements stay in the list and carry the deleted bit, so the test checks the bit and
    // not an empty list.
    for (const ElementRecord& r : Elements()) {
        EXPECT_NE(r.state & model::StateDeletedBit, 0);
    }
}

// Scaling comes first, then the turn, then the shift: (1, 0) doubles to (2, 0), turns by 90
// degrees to (0, 2) and lands on (5, 7), while (2, 0) ends at (5, 9). The tolerance allows for
// rounding in the turn.
TEST_F(MemoryImageTest, PlacementScalesAndTurns) {
    Append(test_support::LineRecord(1, 0, 2, 0, OnLayer1));
    std::vector<uint8_t> image = Build(Area(AreaMode::Touching));
    StartFreshDrawing();
    ASSERT_EQ(ReadMemoryImage(image, {.x = 5, .y = 5, .scale = 2, .angle = 90}),
              ImageReadResult::Read);
    std::vector<ElementRecord> read = Elements();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_NEAR(read[0].line.x1, 5, 1e-12);
    EXPECT_NEAR(read[0].line.y1, 7, 1e-12);
    EXPECT_NEAR(read[0].line.y2, 9, 1e-12);
}

// Builds by hand an image whose head is followed by packed records, one line and one text, to
// match the count of 2.
std::vector<uint8_t> OlderImage() {
    std::vector<uint8_t> image(MemoryImageHeadBytes);
    platform::StoreLe32(image.data(), 2);
    model::DrawingHeader header;
    header.SetDefaults();
    model::EncodeDrawingHeader(header, std::span(image).subspan(4));
    files::PackedElementRecord line;
    files::PackElement(line, test_support::LineRecord(1, 2, 3, 4, OnLayer1));
    std::vector<uint8_t> bytes(files::PackedLineBytes);
    files::EncodePackedElementRecord(line, bytes);
    image.insert(image.end(), bytes.begin(), bytes.end());
    files::PackedElementRecord text;
    files::PackElement(
        text, test_support::TextRecord({.x = 5, .y = 6, .width = 2, .height = 2, .string = "XY"},
                                       OnLayer1));
    // The text record is encoded at its full packed size, but only its first OldImageTextBytes go
    // into the image. The string follows separately with its closing zero.
    bytes.assign(files::PackedTextBytes, 0);
    files::EncodePackedElementRecord(text, bytes);
    image.insert(image.end(), bytes.begin(), bytes.begin() + OldImageTextBytes);
    image.insert(image.end(), {'X', 'Y', 0});
    return image;
}

// The caller does not say which form an image has; the same ReadMemoryImage call takes the older
// one.
TEST_F(MemoryImageTest, OlderPackedFormReads) {
    ASSERT_EQ(ReadMemoryImage(OlderImage(), {}), ImageReadResult::Read);
    std::vector<ElementRecord> read = Elements();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].type, ElementType::Line);
    EXPECT_DOUBLE_EQ(read[0].line.y2, 4);
    EXPECT_EQ(read[1].text.string, "XY");
    EXPECT_DOUBLE_EQ(read[1].text.y, 6);
    EXPECT_EQ(read[0].state, model::StateAdded);
    EXPECT_EQ(read[1].state, model::StateAdded);
}

// Truncated and mutated images: a malformed image appends nothing, and nothing crashes.
TEST_F(MemoryImageTest, MalformedImagesAppendNothing) {
    Append(test_support::LineRecord(1, 1, 5, 5, OnLayer1));
    Append(test_support::TextRecord({.x = 2, .y = 2, .width = 2, .height = 2, .string = "T"},
                                    OnLayer1));
    const uint32_t block = model::GlobalBitmapBlocks().Add(std::vector<uint8_t>(40, 1));
    Append(test_support::BitmapRecord(1, 1, 4, 4, block, OnLayer1));
    const std::vector<uint8_t> good = Build(Area(AreaMode::Touching));
    std::vector<std::vector<uint8_t>> corpus;
    // Cuts the image at every seventh length, starting with an empty one and stopping short of the
    // whole.
    for (size_t n = 0; n < good.size(); n += 7) {
        corpus.emplace_back(good.begin(), good.begin() + static_cast<ptrdiff_t>(n));
    }
    std::vector<uint8_t> tooMany = good;
    // The image holds three elements, so a count of 4 asks for one beyond its end.
    platform::StoreLe32(tooMany.data(), 4);
    corpus.push_back(tooMany);
    std::vector<uint8_t> longString = good;
    const size_t textAt = MemoryImageHeadBytes + ImageLineBytes;
    // The letters go between the "T" and its closing zero, making the string one byte longer than
    // MaxTextBytes.
    longString.insert(longString.begin() + textAt + ImageTextBytes + 1, model::MaxTextBytes, 'A');
    corpus.push_back(longString);
    std::vector<uint8_t> unknownType = good;
    unknownType[MemoryImageHeadBytes + 2] = 7;
    corpus.push_back(unknownType);
    std::vector<uint8_t> hugeBitmap = good;
    // The 2 skips the string "T" and its closing zero.
    const size_t bitmapAt = textAt + ImageTextBytes + 2;
    // The size is 16 short of 2^32, far more than the bytes left, and adding an offset to it in 32
    // bits could wrap around.
    platform::StoreLe32(hugeBitmap.data() + bitmapAt + ImageBitmapSizeOffset, 0xFFFFFFF0u);
    corpus.push_back(hugeBitmap);
    // The count of 3 matches the records here, so what must be refused is a new-form line after
    // two packed records.
    std::vector<uint8_t> mixedForms = OlderImage();
    platform::StoreLe32(mixedForms.data(), 3);
    mixedForms.insert(mixedForms.end(), good.begin() + MemoryImageHeadBytes,
                      good.begin() + static_cast<ptrdiff_t>(textAt));
    corpus.push_back(mixedForms);

    StartFreshDrawing();
    const int32_t before = List().recordCount;
    for (size_t i = 0; i < corpus.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ReadMemoryImage(corpus[i], {}), ImageReadResult::Malformed);
        EXPECT_EQ(List().recordCount, before);
    }
    std::vector<uint8_t> flipped = good;
    for (size_t at = 0; at < good.size(); at += 3) {
        flipped[at] ^= 0xA5;
        const int32_t count = List().recordCount;
        // A changed byte may still give a readable image, for instance with another coordinate, so
        // only a Malformed result is held to appending nothing. The count is taken anew on each
        // pass because a successful read may add elements.
        if (ReadMemoryImage(flipped, {}) == ImageReadResult::Malformed) {
            EXPECT_EQ(List().recordCount, count) << at;
        }
        // The same XOR restores the byte, so each pass differs from the good image in one place.
        flipped[at] ^= 0xA5;
    }
    EXPECT_EQ(ReadMemoryImage(std::vector<uint8_t>(MaxMemoryImageBytes + 1), {}),
              ImageReadResult::TooLarge);
}

} // namespace
} // namespace shell
