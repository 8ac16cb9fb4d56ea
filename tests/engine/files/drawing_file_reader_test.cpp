/*
 * Checks that a drawing file is read back correctly into the global drawing state, and how the
 * read ends on cut, damaged, refused or cancelled input. The fixture-based tests start from a
 * fresh drawing, read a stored file, a changed copy of it or a file they have just written, and
 * then look at the result code, the errors recorded by the host and the elements now in the list.
 * State, document and error list outlive a single read, so a test that reads several times has to
 * renew whichever of them it checks. The two plain tests at the end need no drawing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <random>

#include "engine/files/byte_stream.h"
#include "engine/files/drawing_file.h"
#include "engine/files/element_file_record.h"
#include "platform/byte_order.h"
#include "tests/engine/files/drawing_file_test_support.h"

namespace files::testing {
namespace {

using model::ElementRecord;
using model::ElementType;

// Record lengths of sample_drawing.vkt, in file order (see make_drawing_files.py).
constexpr size_t SampleRecordLengths[] = {82,     108,     82,      82, 16 + 4 + 12,
                                          80 + 9, 80 + 15, 56 + 40, 82, 108};
// How many elements (not markers, not the skipped record) the records up to each add.
constexpr int SampleElementsAfter[] = {1, 2, 2, 3, 3, 4, 5, 6, 7, 8};

class DrawingFileReaderTest : public DrawingFileFixture {
protected:
    // The base SetUp has to come first: StartFreshDrawing saves into m_document and destroys the
    // drawing that the base has put there.
    void SetUp() override {
        DrawingFileFixture::SetUp();
        StartFreshDrawing();
    }

    // With the default name each call truncates and replaces the previous variant, so read one
    // before writing the next.
    fs::path WriteVariant(const std::vector<uint8_t>& bytes, const std::string& name = "v.vkt") {
        fs::path path = m_folder / name;
        WriteBytes(path, bytes);
        return path;
    }

    // Writes the drawing, then reads it back into a fresh one.
    int16_t RoundTrip() {
        // The drawing is replaced between Write and Read, so whatever the caller finds afterwards
        // came from the file. Copy the elements needed for comparison before calling this. The
        // write is checked with EXPECT because ASSERT macros cannot be used in a function that
        // returns a value.
        fs::path path = m_folder / "round.vkt";
        EXPECT_EQ(Write(path), DrawingWritten);
        StartFreshDrawing();
        return Read(path);
    }
};

TEST_F(DrawingFileReaderTest, EmptyDrawingFixtureReadsIntoTheState) {
    // The file holds the current layer as 9, and position[9] = 2 turns that back into layer 2, as
    // checked below. The table is saved because the read is handed the document.
    State().document.layerDisplay.position[9] = 2;
    model::SaveStateToDocument(&m_document);
    CancellingProgress progress(0);
    ASSERT_EQ(Read(FixturePath("empty_drawing.vkt"), progress), DrawingReadComplete);

    const model::DrawingState& s = State();
    EXPECT_TRUE(Elements().empty());
    EXPECT_EQ(s.document.titles[0].View(), "01/02/2003 04:05:06");
    EXPECT_EQ(s.document.titles[1].View(), "12/31/2004 23:59:58");
    EXPECT_EQ(s.document.layerNames[0].View(), "\x89\xc1\x8d\x48");
    EXPECT_EQ(s.document.layerNames[127].View(), "Layer 127");
    EXPECT_EQ(s.currentAttributes.layer, 2) << "through the inverse layer order";
    EXPECT_EQ(s.pickDrawRequest.layerMask, 1);
    EXPECT_EQ(s.document.layerDisplay.layerFlags[0], 7);
    EXPECT_EQ(s.document.layerDisplay.layerFlags[1], 6);
    EXPECT_EQ(s.document.layerDisplay.layerFlags[5], 4);
    // One hidden pen shows up in two places: its entry in hiddenPens and the cleared shown bit in
    // penFlags. Pen entry 3 is the counter-check that its neighbour stays shown.
    EXPECT_EQ(s.hiddenPens[2], 2);
    EXPECT_EQ(s.document.layerDisplay.penFlags[2] & model::PenShown, 0);
    EXPECT_EQ(s.document.layerDisplay.penFlags[3] & model::PenShown, model::PenShown);
    EXPECT_EQ(s.document.logicalExtentX, 30000);
    // The extents keep the proportions of the 420 by 297 sheet: 30000 * 297 / 420 = 21214.3, held
    // as the whole number 21214.
    EXPECT_EQ(s.document.logicalExtentY, 21214);
    EXPECT_EQ(s.document.paperLimits.x1, 420);
    EXPECT_EQ(s.view.worldWindow.y1, 297);
    EXPECT_EQ(s.document.savedHeader, s.document.header);
    // The same formulas fill the CAM tables in the writer test's EmptyDrawingState, so both tests
    // must change together with the fixture.
    EXPECT_EQ(m_readCam.integers[99], 3 * 99 - 7);
    EXPECT_EQ(m_readCam.reals[3], 0.75);
    EXPECT_EQ(progress.m_busyText, ReadingBusyText);
    EXPECT_EQ(progress.m_lastDone, progress.m_lastTotal) << "the bar ends full";
    EXPECT_TRUE(m_host.m_errors.empty());
}

TEST_F(DrawingFileReaderTest, EveryRecordTypeRoundTrips) {
    // With unit 25.4 lengths are scaled on the way out and back, for example 2 to 50.8 and back to
    // 2. With 1.0 the same checks run without scaling.
    for (double unit : {1.0, 25.4}) {
        StartFreshDrawing();
        State().document.header.unitValue = unit;
        State().document.unitValue = unit;
        ElementRecord line = MakeLine(2, 0, 1, 1, 2, 1);
        line.lineType = 3;
        line.cutOrder = 0;
        line.cutSequence = 1;
        // This line lies on layer 0, the main layer, so its depth and speeds are expected back.
        // The arc on layer 4 starts with depth HUGE_VAL and speeds 0, the values that elements off
        // the main layer get.
        line.line = {1, 1, 2, 1, 0.5, 0, -1.25, 9, 4};
        ElementRecord arc;
        arc.type = ElementType::Arc;
        arc.lineType = 2;
        arc.layer = 4;
        arc.arc = {5, 6, 8, 4, 30, -90, 15, 2.5, 0, 0, HUGE_VAL, 0, 0};
        ElementRecord text = model::testing::MakeText("\x89\xc1\x8d\x48 T", 0);
        text.text.spacing = 0.25;
        text.text.slant = 12;
        text.text.direction = 30;
        ElementRecord aux = MakeLine(13, 1, 3, 3, 3, 3);
        aux.type = ElementType::Auxiliary;
        // 70000 bytes are more than two transfer pieces of 32767, so the blob also tests the joins
        // between pieces. The uint8_t counter wraps from 255 to 0.
        std::vector<uint8_t> blob(70000);
        std::iota(blob.begin(), blob.end(), uint8_t{0});
        ElementRecord bitmap;
        bitmap.type = ElementType::Bitmap;
        // Bitmaps are read back with pen 12, so the pen comparison below holds only if the
        // original has that pen too.
        bitmap.pen = 12;
        bitmap.layer = 2;
        bitmap.bitmap = {10, 20, 30, 40, 0, model::GlobalBitmapBlocks().Add(blob)};
        for (const ElementRecord& r : {line, arc, text, aux, bitmap}) {
            Append(r);
        }
        // These copies must be taken now, since RoundTrip destroys the drawing. The bitmap bytes
        // are compared with the local blob instead, because a copied record holds only a block id.
        std::vector<ElementRecord> before = Elements();

        ASSERT_EQ(RoundTrip(), DrawingReadComplete) << unit;
        std::vector<ElementRecord> after = Elements();
        ASSERT_EQ(after.size(), before.size()) << unit;
        for (size_t i = 0; i < after.size(); ++i) {
            const ElementRecord& a = after[i];
            const ElementRecord& b = before[i];
            EXPECT_EQ(a.state, model::StateAdded) << "added in the current step";
            EXPECT_EQ(a.type, b.type);
            EXPECT_EQ(a.lineType, b.lineType);
            EXPECT_EQ(a.pen, b.pen);
            EXPECT_EQ(a.layer, b.layer);
            EXPECT_EQ(a.cutOrder, b.cutOrder);
            EXPECT_EQ(a.cutSequence, b.cutSequence);
        }
        // Scaled lengths are compared with EXPECT_DOUBLE_EQ, which allows the last-bit differences
        // of multiplying and dividing by 25.4. Depth, speed and angles are compared exactly, so
        // they must come back without any rounding.
        EXPECT_DOUBLE_EQ(after[0].line.x2, 2);
        EXPECT_DOUBLE_EQ(after[0].line.pitch, 0.5);
        EXPECT_EQ(after[0].line.depth, -1.25);
        EXPECT_EQ(after[0].line.cutSpeed, 9);
        EXPECT_DOUBLE_EQ(after[1].arc.rb, 4);
        EXPECT_DOUBLE_EQ(after[1].arc.pitch, 2.5);
        EXPECT_EQ(after[1].arc.sweep, -90);
        EXPECT_EQ(after[2].text.string, before[2].text.string);
        EXPECT_DOUBLE_EQ(after[2].text.spacing, 0.25);
        EXPECT_EQ(after[2].text.slant, 12);
        EXPECT_DOUBLE_EQ(after[4].bitmap.x2, 30);
        std::span<const uint8_t> back = model::GlobalBitmapBlocks().Find(after[4].bitmap.blockId);
        EXPECT_TRUE(std::equal(back.begin(), back.end(), blob.begin(), blob.end()));
    }
}

TEST_F(DrawingFileReaderTest, SampleDrawingReadsCompletely) {
    ASSERT_EQ(Read(FixturePath("sample_drawing.vkt")), DrawingReadComplete);
    std::vector<ElementRecord> elements = Elements();
    ASSERT_EQ(elements.size(), 8u) << "the record of type 5 is skipped";
    // Elements() leaves out step markers, so these indices are not record numbers: elements[2] is
    // the fourth record, as the third is a marker.
    EXPECT_EQ(elements[2].line.depth, HUGE_VAL) << "no machining values off the main layer";
    EXPECT_EQ(elements[2].line.cutSpeed, 0);
    EXPECT_EQ(elements[0].line.depth, -1.5);
    EXPECT_EQ(elements[5].pen, 12) << "bitmaps take the last pen";
    EXPECT_EQ(elements[3].text.font, 0) << "a face the system lacks falls back to the stroke font";
    EXPECT_DOUBLE_EQ(State().document.unitFactor, 2.0);
    EXPECT_DOUBLE_EQ(State().document.paperLimits.width, 594.0);
    EXPECT_EQ(m_readCam.integers[3], 30000);
}

TEST_F(DrawingFileReaderTest, InstalledFacesAreKeptAndLongTextsCut) {
    m_fonts.m_families = {{"Installed", model::TrueTypeFontKind}};
    StartFreshDrawing();
    model::FontSlotTable& slots = State().document.header.fontSlots;
    // The low bits of a text's font word are a slot number counted from 1, so 0x11 means faces[0]
    // and 0x22 means faces[1]. Only the first face is in the fake catalog, hence the second text
    // comes back with font 0.
    slots.faces[0].Set("Installed");
    slots.faces[1].Set("Missing");
    Append(model::testing::MakeText(std::string(300, 'A'), 0x11));
    Append(model::testing::MakeText("B", 0x22));
    ASSERT_EQ(RoundTrip(), DrawingReadComplete);
    std::vector<ElementRecord> elements = Elements();
    ASSERT_EQ(elements.size(), 2u);
    // Of the 300 characters 257 remain, while the record itself is kept and the text after it is
    // still read correctly.
    EXPECT_EQ(elements[0].text.string, std::string(257, 'A'));
    EXPECT_EQ(elements[0].text.font, 0x11);
    EXPECT_EQ(elements[1].text.font, 0);
}

TEST_F(DrawingFileReaderTest, VersionTagIsNotExamined) {
    std::vector<uint8_t> bytes = ReadBytes(FixturePath("sample_drawing.vkt"));
    std::memcpy(&bytes[HeaderOffset + 634], "OLD01", 5);
    ASSERT_EQ(Read(WriteVariant(bytes)), DrawingReadComplete);
    EXPECT_EQ(Elements().size(), 8u);
}

TEST_F(DrawingFileReaderTest, UnusableUnitOrScaleIsRefusedBeforeTheStateChanges) {
    // Each case overwrites one double in an otherwise good header, so a failure points to that
    // field alone. NaN needs its own case because it passes a test such as "value <= 0". 1e308 is
    // still finite, so that case is about the factor computed from it and not about the stored
    // value.
    struct Case {
        const char* what;
        size_t offset; // in the header
        double value;
    };
    const Case cases[] = {
        {"unit factor 0", 592, 0.0},
        {"negative unit factor", 592, -1.0},
        {"unit factor NaN", 592, std::nan("")},
        {"infinite unit factor", 592, HUGE_VAL},
        {"scale paper part 0", 618, 0.0},
        {"scale drawing part negative", 626, -2.0},
        {"drawing scale 0", 654, 0.0},
        {"paper width 0", 600, 0.0},
        {"sheet factor overflows", 626, 1e308},
    };
    std::vector<uint8_t> sample = ReadBytes(FixturePath("sample_drawing.vkt"));
    for (const Case& c : cases) {
        StartFreshDrawing();
        m_host.m_errors.clear();
        model::DrawingHeader before = State().document.header;
        std::vector<uint8_t> bytes = sample;
        platform::StoreLeDouble(&bytes[HeaderOffset + c.offset], c.value);
        EXPECT_EQ(Read(WriteVariant(bytes)), DrawingReadFailed) << c.what;
        EXPECT_EQ(m_host.m_errors, std::vector<int>{ReadFailedError}) << c.what;
        // An unchanged header and an empty list show that the values are checked before anything
        // is put into the state.
        EXPECT_EQ(State().document.header, before) << c.what;
        EXPECT_TRUE(Elements().empty()) << c.what;
    }
}

TEST_F(DrawingFileReaderTest, EveryCutOfTheFileEndsCleanly) {
    std::vector<uint8_t> sample = ReadBytes(FixturePath("sample_drawing.vkt"));
    // boundaries[i] is the file size after i complete records, so the first entry stands for a
    // file without records. The sum of the lengths must reach the end of the sample, or the table
    // no longer fits the fixture.
    std::vector<size_t> boundaries = {ElementRecordsOffset};
    for (size_t length : SampleRecordLengths) {
        boundaries.push_back(boundaries.back() + length);
    }
    ASSERT_EQ(boundaries.back(), sample.size());

    // Each record boundary and its neighbours, and a spread of cuts inside the records.
    std::vector<size_t> cuts = {0, 100, 10000, 10039, 15000, 20973, 20974, 22173};
    for (size_t boundary : boundaries) {
        cuts.insert(cuts.end(), {boundary - 1, boundary, boundary + 1});
    }
    // The last value is one byte past the end of the file, and copying that range would read
    // beyond the sample.
    cuts.pop_back();
    for (size_t cut = ElementRecordsOffset + 2; cut < sample.size(); cut += 7) {
        cuts.push_back(cut);
    }
    for (size_t cut : cuts) {
        StartFreshDrawing();
        m_host.m_errors.clear();
        std::vector<uint8_t> bytes(sample.begin(), sample.begin() + cut);
        int16_t result = Read(WriteVariant(bytes));
        auto at = std::find(boundaries.begin(), boundaries.end(), cut);
        auto complete = std::upper_bound(boundaries.begin(), boundaries.end(), cut);
        // A file that ends exactly between two records cannot be told from a shorter drawing, so
        // it counts as complete. Any other cut is an error.
        if (at != boundaries.end()) {
            EXPECT_EQ(result, DrawingReadComplete) << "cut at a record boundary " << cut;
        } else {
            EXPECT_EQ(result, DrawingReadFailed) << "cut at " << cut;
            EXPECT_EQ(m_host.m_errors, std::vector<int>{ReadFailedError}) << "cut at " << cut;
        }
        // upper_bound finds the first boundary after the cut. A cut 5 bytes into the third record
        // has the boundaries 0, 82 and 190 behind it, so the index is 3, records is 2 and two
        // elements are expected. Before the first record the subtraction would go below zero,
        // hence the separate case.
        size_t records = cut < ElementRecordsOffset ? 0 : complete - boundaries.begin() - 1;
        int expected = records == 0 ? 0 : SampleElementsAfter[records - 1];
        EXPECT_EQ(static_cast<int>(Elements().size()), expected) << "kept before the cut " << cut;
    }
}

TEST_F(DrawingFileReaderTest, FlippedBytesGiveAResultNeverACrash) {
    std::vector<uint8_t> sample = ReadBytes(FixturePath("sample_drawing.vkt"));
    // The fixed seed repeats the same flips on each run with the same standard library, so a
    // failing round number can be reproduced.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<size_t> anywhere(CreationDateOffset, sample.size() - 1);
    std::uniform_int_distribution<size_t> records(ElementRecordsOffset, sample.size() - 1);
    std::uniform_int_distribution<int> bit(0, 7);
    for (int round = 0; round < 300; ++round) {
        StartFreshDrawing();
        std::vector<uint8_t> bytes = sample;
        // A round flips 1 to 4 bits. Every third round may hit the header part from the creation
        // date on, the others only the records. Two flips can cancel each other, which does no
        // harm as either result is accepted.
        for (int flip = 0; flip < 1 + round % 4; ++flip) {
            size_t at = round % 3 == 0 ? anywhere(random) : records(random);
            bytes[at] ^= static_cast<uint8_t>(1u << bit(random));
        }
        int16_t result = Read(WriteVariant(bytes));
        EXPECT_TRUE(result == DrawingReadComplete || result == DrawingReadFailed) << round;
    }
    // Lengths that claim more than the file holds.
    const size_t unknown = ElementRecordsOffset + 82 + 108 + 82 + 82;
    const size_t text = unknown + 32;
    const size_t bitmap = text + 89 + 95;
    // The high bytes of the unknown record's count, the text's length and the blob's length.
    for (size_t at : {unknown + 16 + 3, text + 76 + 3, bitmap + 50 + 3}) {
        StartFreshDrawing();
        m_host.m_errors.clear();
        std::vector<uint8_t> bytes = sample;
        bytes[at] = 0x7F;
        EXPECT_EQ(Read(WriteVariant(bytes)), DrawingReadFailed) << at;
        EXPECT_EQ(m_host.m_errors, std::vector<int>{ReadFailedError}) << at;
    }
}

TEST_F(DrawingFileReaderTest, CancelKeepsWhatWasRead) {
    StartFreshDrawing();
    for (int i = 0; i < 150; ++i) {
        Append(MakeLine(1, 2, i, 0, i, 1));
    }
    fs::path path = m_folder / "many.vkt";
    // 77 differs from the 0 that m_readCam starts with, so it shows whether a cancelled read got
    // as far as the CAM tables. The earliest cancel has to be tried first because m_readCam is not
    // reset in between.
    m_cam.integers[0] = 77;
    ASSERT_EQ(Write(path), DrawingWritten);

    StartFreshDrawing();
    CancellingProgress atOnce(1);
    EXPECT_EQ(Read(path, atOnce), DrawingReadCancelled);
    EXPECT_TRUE(Elements().empty());
    EXPECT_EQ(m_readCam.integers[0], 0) << "cancelled before the CAM tables";

    StartFreshDrawing();
    CancellingProgress later(2);
    EXPECT_EQ(Read(path, later), DrawingReadCancelled);
    // The fixture's Read saves the state only after a complete read. Loading it from the document
    // here shows what the reader itself stored there on Cancel: 101 of the 150 lines.
    model::LoadStateFromDocument(&m_document);
    EXPECT_EQ(Elements().size(), 101u) << "the document keeps the records read before Cancel";
    EXPECT_EQ(m_readCam.integers[0], 77);
    EXPECT_TRUE(m_host.m_errors.empty());
}

TEST_F(DrawingFileReaderTest, StoreFailureStopsWithNoMemoryError) {
    // Without an element list no record can be stored. The missing list is saved into the document
    // too, as that is what the read gets.
    model::DestroyElementList(List());
    model::SaveStateToDocument(&m_document);
    EXPECT_EQ(Read(FixturePath("sample_drawing.vkt")), DrawingReadFailed);
    EXPECT_EQ(m_host.m_errors, std::vector<int>{NoMemoryError});
    // The document gets a list again, so that TearDown finds the drawing as other tests leave it.
    ASSERT_NE(model::CreateElementList(List()), nullptr);
    model::SaveStateToDocument(&m_document);
}

TEST_F(DrawingFileReaderTest, MissingOrNonRegularFilesFailWithReadError) {
    for (fs::path path : {m_folder / "missing.vkt", m_folder}) {
        m_host.m_errors.clear();
        EXPECT_EQ(Read(path), DrawingReadFailed) << path;
        EXPECT_EQ(m_host.m_errors, std::vector<int>{ReadFailedError}) << path;
    }
}

TEST_F(DrawingFileReaderTest, MainLayerElementsSurviveAHiddenMainLayer) {
    Append(MakeLine(1, 0, 0, 0, 5, 0));
    // The shown bit is left out: the flags are 1 | 4 = 5 instead of 7. The element must still be
    // written and read, because Write does not limit itself to displayed elements by default.
    State().document.layerDisplay.layerFlags[0] = model::LayerEditable | model::LayerThirdFlag;
    ASSERT_EQ(RoundTrip(), DrawingReadComplete);
    EXPECT_EQ(Elements().size(), 1u);
    EXPECT_EQ(State().document.layerDisplay.layerFlags[0],
              model::LayerEditable | model::LayerThirdFlag)
        << "the layer stays hidden";
}

TEST(LargeBlockTransfer, MovesBlocksInPiecesOf32767Bytes) {
    struct Recorder : ByteSink, ByteSource {
        size_t Write(std::span<const uint8_t> bytes) override { return Take(bytes.size()); }
        size_t Read(std::span<uint8_t> out) override { return Take(out.size()); }
        // The piece is recorded before the comparison, which is why shortPiece counts from 1. The
        // chosen piece reports one byte less than asked for.
        size_t Take(size_t n) {
            pieces.push_back(n);
            return pieces.size() == shortPiece ? n - 1 : n;
        }
        std::vector<size_t> pieces;
        size_t shortPiece = 0; // 1-based; 0 never
    };
    std::vector<uint8_t> block(70000);
    Recorder writer;
    EXPECT_EQ(WriteLargeBlock(block, writer), 70000u);
    // 70000 = 32767 + 32767 + 4466.
    EXPECT_EQ(writer.pieces, (std::vector<size_t>{32767, 32767, 4466}));

    Recorder exact;
    // 65534 is exactly two full pieces, so no empty third piece may follow.
    EXPECT_EQ(ReadLargeBlock(std::span(block).first(65534), exact), 65534u);
    EXPECT_EQ(exact.pieces, (std::vector<size_t>{32767, 32767}));

    Recorder empty;
    EXPECT_EQ(WriteLargeBlock({}, empty), 0u);
    EXPECT_TRUE(empty.pieces.empty());

    Recorder failing;
    failing.shortPiece = 2;
    // A short piece makes the whole transfer return 0, not the number of bytes moved so far.
    EXPECT_EQ(ReadLargeBlock(block, failing), 0u);
    EXPECT_EQ(failing.pieces.size(), 2u) << "the transfer ends at the short piece";
}

TEST(DrawingFilePaths, WildcardsAreAsterisks) {
    EXPECT_TRUE(PathHasWildcard("/home/a/*.vkt"));
    EXPECT_FALSE(PathHasWildcard("/home/a/plan?.vkt"));
}

} // namespace
} // namespace files::testing
