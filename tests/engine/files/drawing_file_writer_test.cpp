/*
 * Checks the bytes that saving a drawing produces, and what saving changes in the live state. Most
 * tests set up the state, append records, write to the temporary folder and load the file again,
 * then compare it with a stored fixture or decode single fields at fixed little-endian offsets.
 * The rest cover which elements are left out, how the two dates are chosen, what remains after a
 * failed save and which font faces survive. The layout is spelled out here as numbers, so a change
 * of the file format means changing these offsets and the fixtures together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/files/drawing_file.h"
#include "engine/files/element_file_record.h"
#include "engine/model/font_slots.h"
#include "platform/byte_order.h"
#include "tests/engine/files/drawing_file_test_support.h"

namespace files::testing {
namespace {

using model::ElementRecord;
using model::ElementType;

// "加工" (machining) in code page 932.
constexpr const char* MachiningLayerName = "\x89\xc1\x8d\x48";

// True for a 19-character date of the form "%m/%d/%Y %H:%M:%S" followed by NUL.
bool IsDateField(const std::vector<uint8_t>& file, size_t offset) {
    // A 9 in the pattern stands for any digit, and every other character must match itself. Only
    // the form is checked, so 99/99/9999 would pass as well.
    const char* pattern = "99/99/9999 99:99:99";
    for (size_t i = 0; i < 19; ++i) {
        char c = static_cast<char>(file[offset + i]);
        bool digit = c >= '0' && c <= '9';
        if (pattern[i] == '9' ? !digit : c != pattern[i]) {
            return false;
        }
    }
    return file[offset + 19] == 0;
}

// Takes the 19 characters without the closing NUL, so the result can be compared with a plain
// literal. The form is not checked; use IsDateField for that.
std::string DateAt(const std::vector<uint8_t>& file, size_t offset) {
    return std::string(reinterpret_cast<const char*>(file.data() + offset), 19);
}

class DrawingFileWriterTest : public DrawingFileFixture {
protected:
    // The state that make_drawing_files.py writes as empty_drawing.vkt.
    void EmptyDrawingState() {
        model::DrawingState& s = State();
        s.document.header.SetDefaults();
        s.document.unitValue = 1;
        model::LayerDisplayTable& display = s.document.layerDisplay;
        display.layerFlags.fill(model::AllDisplayFlags);
        // Together with layer 5 this gives three different flag values in the file: 7 for most
        // layers, 6 for layer 1 and 4 for layer 5. The reader test expects the same numbers.
        display.layerFlags[1] = model::LayerShown | model::LayerThirdFlag;
        display.layerFlags[5] = model::LayerThirdFlag;
        s.hiddenPens[2] = 2;
        s.pickDrawRequest = model::StartPickDrawRequest();
        s.currentAttributes = {model::StateAdded, ElementType::Auxiliary, 3, 5, 0, 2, 0, 0};
        // The current layer is 2, and order[2] = 9 makes the file hold 9 for it. The reader test
        // needs position[9] = 2 to get back to 2.
        display.order[2] = 9;
        s.document.layerNames[0].Set(MachiningLayerName);
        for (int n = 1; n < model::LayerCount; ++n) {
            s.document.layerNames[n].Set("Layer " + std::to_string(n));
        }
        for (size_t i = 0; i < CamParameterCount; ++i) {
            // The cast comes before the subtraction because i is unsigned: for i = 0 the entry
            // must be -7, not a huge wrapped value.
            m_cam.integers[i] = static_cast<int32_t>(i * 3) - 7;
            m_cam.reals[i] = static_cast<double>(i) * 0.25;
        }
        for (size_t i = 0; i < m_preview.size(); ++i) {
            // The cast keeps the low 8 bits, so the pattern wraps: i = 37 gives 259, stored as 3.
            m_preview[i] = static_cast<uint8_t>(i * 7);
        }
    }

    // Each call saves over the same out.vkt, so a test can call it repeatedly with different
    // filters and always gets the latest file.
    std::vector<uint8_t> WriteAndLoad(bool displayedOnly = false) {
        fs::path path = m_folder / "out.vkt";
        EXPECT_EQ(Write(path, displayedOnly), DrawingWritten);
        return ReadBytes(path);
    }

    // The (type, pen, layer word) of each record of a file without texts and bitmaps.
    static std::vector<std::array<int, 3>> FixedRecords(const std::vector<uint8_t>& file) {
        std::vector<std::array<int, 3>> out;
        // The walk steps by the fixed length that belongs to each type. A text or bitmap has
        // further bytes after its fixed part, so the next step would land inside the record and
        // decode nonsense.
        for (size_t at = ElementRecordsOffset; at < file.size();) {
            auto type = static_cast<ElementType>(file[at + 2]);
            // Step markers have the same head as elements, but the word at offset 6 holds the
            // marker kind instead of a layer.
            out.push_back({file[at + 2], file[at + 4], platform::LoadLe16(&file[at + 6])});
            at += FileRecordLength(type);
        }
        return out;
    }
};

TEST_F(DrawingFileWriterTest, EmptyDrawingMatchesTheFixtureByteForByte) {
    EmptyDrawingState();
    fs::path path = m_folder / "empty.vkt";
    // The fixture is put at the target first, because the writer takes the creation date from the
    // file being replaced. Without it that date would be the current time and the comparison would
    // fail.
    fs::copy_file(FixturePath("empty_drawing.vkt"), path);
    ASSERT_EQ(Write(path), DrawingWritten);

    std::vector<uint8_t> written = ReadBytes(path);
    std::vector<uint8_t> expected = ReadBytes(FixturePath("empty_drawing.vkt"));
    ASSERT_EQ(written.size(), 22174u);
    ASSERT_EQ(expected.size(), 22174u);
    EXPECT_TRUE(IsDateField(written, UpdateDateOffset));
    // The update date is the time of this save and can never match, so after a check of its form
    // it is replaced by the expected bytes.
    std::copy_n(expected.begin() + UpdateDateOffset, DateFieldBytes,
                written.begin() + UpdateDateOffset);
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(written[i], expected[i]) << "first difference at offset " << i;
    }
    // hiddenPens[2] is set, so bit 2 of the mask is on: 1 << 2 = 4.
    EXPECT_EQ(State().document.header.hiddenPenMask, 0x0004) << "the header is refreshed too";
    EXPECT_EQ(State().document.titles[0].View(), "01/02/2003 04:05:06");
}

TEST_F(DrawingFileWriterTest, SingleRecordsMatchTheirFixtures) {
    std::vector<uint8_t> blob(10);
    for (size_t i = 0; i < blob.size(); ++i) {
        blob[i] = static_cast<uint8_t>(i);
    }
    // The line and the arc lie on layer 0 because depth and speeds are written only there. On
    // another layer the fixtures could not show these fields.
    ElementRecord line = MakeLine(2, 0, 10.5, -20.25, 30, 40);
    line.lineType = 1;
    line.cutOrder = 3;
    line.cutSequence = 2;
    line.line.pitch = 3;
    line.line.depth = -1.5;
    line.line.cutSpeed = 12;
    line.line.plungeSpeed = 6;
    ElementRecord arc;
    arc.type = ElementType::Arc;
    arc.layer = 0;
    arc.cutOrder = 4;
    arc.cutSequence = 3;
    arc.arc = {5, 6, 8, 4, 30, -90, 15, 0, 0, 0, -2, 20, 8};
    ElementRecord text = model::testing::MakeText("AB\x82\xa0", 0);
    text.pen = 3;
    text.layer = 4;
    text.text = {10, 20, 4, 5, 0.5, 45, 10, 0, 0, "AB\x82\xa0"};
    ElementRecord bitmap;
    bitmap.type = ElementType::Bitmap;
    bitmap.pen = 12;
    bitmap.layer = 6;
    bitmap.bitmap = {1, 2, 3, 4, 0, model::GlobalBitmapBlocks().Add(blob)};

    struct Case {
        ElementRecord record;
        const char* fixture;
    };
    for (const Case& c : {Case{line, "line_record.bin"}, Case{arc, "arc_record.bin"},
                          Case{text, "text_record.bin"}, Case{bitmap, "bitmap_record.bin"}}) {
        // The list must be empty again before each case: the comparison takes everything from the
        // first record to the end of the file, so a leftover element would make it fail.
        model::FreeBitmapElementsFrom(List(), 0);
        if (c.record.type == ElementType::Bitmap) {
            ElementRecord own = c.record;
            own.bitmap.blockId = model::GlobalBitmapBlocks().Add(blob);
            Append(own);
        } else {
            Append(c.record);
        }
        std::vector<uint8_t> file = WriteAndLoad();
        std::vector<uint8_t> records(file.begin() + ElementRecordsOffset, file.end());
        EXPECT_EQ(records, ReadBytes(FixturePath(c.fixture))) << c.fixture;
    }
}

TEST_F(DrawingFileWriterTest, OnlyLiveElementsAndSingleBoundariesAreWritten) {
    using Kind = model::StepMarkerKind;
    // No element precedes this boundary, so it is not written. The markers between the lines with
    // pens 1 and 4 shrink to a single one, and the deleted elements among them do not split the
    // run. The boundary after the last line is kept.
    model::AppendStepMarker(Kind::Boundary, 0);
    Append(MakeLine(1, 2, 0, 0, 1, 1));
    model::AppendStepMarker(Kind::Boundary, 0);
    model::AppendStepMarker(Kind::UndoneBoundary, 0);
    model::AppendStepMarker(Kind::Reference, 1);
    ElementRecord deleted = MakeLine(2, 2, 0, 0, 2, 2);
    deleted.state = model::StateDeleted;
    Append(deleted);
    ElementRecord deletedInStep = MakeLine(3, 2, 0, 0, 2, 2);
    deletedInStep.state = model::StateDeletedInStep;
    Append(deletedInStep);
    model::AppendStepMarker(Kind::GroupSeparator, 0);
    model::AppendStepMarker(Kind::Reference, 1);
    Append(MakeLine(4, 2, 0, 0, 3, 3));
    model::AppendStepMarker(Kind::Boundary, 0);

    // A row is type, pen and layer word: {1, 4, 2} is the line with pen 4 on layer 2, and the rows
    // starting with 0 are step markers.
    std::vector<std::array<int, 3>> expected = {
        {1, 1, 2}, {0, 0, FileStepMarkerKind}, {1, 4, 2}, {0, 0, FileStepMarkerKind}};
    EXPECT_EQ(FixedRecords(WriteAndLoad()), expected)
        << "no boundary opens the records, a run is written once, references never";
}

TEST_F(DrawingFileWriterTest, StepMarkersAreWrittenAsKindTwoWithoutIndices) {
    Append(MakeLine(1, 2, 0, 0, 1, 1));
    // The 7 is there to be lost: the 32 bytes from offset 18 up to 50 must all be zero. A marker
    // takes as much room as a line record, which the file size confirms.
    model::AppendStepMarker(model::StepMarkerKind::Boundary, 7);
    std::vector<uint8_t> file = WriteAndLoad();
    ASSERT_EQ(file.size(), ElementRecordsOffset + 2 * FileLineRecordBytes);
    const uint8_t* marker = &file[ElementRecordsOffset + FileLineRecordBytes];
    EXPECT_EQ(platform::LoadLe16(marker), 0) << "state";
    EXPECT_EQ(platform::LoadLe16(marker + 6), FileStepMarkerKind);
    EXPECT_TRUE(std::all_of(marker + 18, marker + 50, [](uint8_t b) { return b == 0; }));
}

TEST_F(DrawingFileWriterTest, SaveFilterDecidesWhichLayersAndPensAreWritten) {
    model::LayerDisplayTable& display = State().document.layerDisplay;
    display.layerFlags[5] = model::LayerThirdFlag; // hidden
    // Pens count from 1 and penFlags from 0, so pen 3 is entry 2.
    display.penFlags[2] &= ~model::PenShown;       // pen 3 hidden
    Append(MakeLine(1, 5, 0, 0, 1, 1));
    Append(MakeLine(3, 2, 0, 0, 1, 1));
    Append(MakeLine(1, 2, 0, 0, 1, 1));
    ElementRecord mark = MakeLine(1, 2, 0, 0, 1, 1);
    // This auxiliary element is in neither of the expected lists: it is left out even when hidden
    // layers and pens are written.
    mark.type = ElementType::Auxiliary;
    mark.lineType = 1;
    Append(mark);

    using Records = std::vector<std::array<int, 3>>;
    EXPECT_EQ(FixedRecords(WriteAndLoad(true)), (Records{{1, 1, 2}}));
    EXPECT_EQ(FixedRecords(WriteAndLoad(false)), (Records{{1, 1, 5}, {1, 3, 2}, {1, 1, 2}}));
}

TEST_F(DrawingFileWriterTest, MachiningValuesAreKeptOnTheMainLayerOnly) {
    // The first pair is on the main layer 0 and the second on layer 3, so below i = 0 is the pair
    // that keeps its values.
    for (uint16_t layer : {0, 3}) {
        ElementRecord line = MakeLine(1, layer, 0, 0, 10, 0);
        line.line.depth = -1.5;
        line.line.cutSpeed = 10;
        line.line.plungeSpeed = 5;
        Append(line);
        ElementRecord arc;
        arc.type = ElementType::Arc;
        arc.layer = layer;
        arc.arc = {0, 0, 5, 5, 0, 90, 0, 0, 0, 0, -2, 8, 4};
        Append(arc);
    }
    std::vector<uint8_t> file = WriteAndLoad();
    const size_t pair = FileLineRecordBytes + FileArcRecordBytes;
    for (size_t i = 0; i < 2; ++i) {
        const uint8_t* line = &file[ElementRecordsOffset + i * pair];
        const uint8_t* arc = line + FileLineRecordBytes;
        bool main = i == 0;
        // Off the main layer the depth is written as infinity and the speeds as 0, although the
        // element in the list has real values. The line has its depth at offset 66 and its speeds
        // at 74 and 78; the arc has its depth at 92 and its cutting speed at 100.
        EXPECT_EQ(platform::LoadLeDouble(line + 66), main ? -1.5 : HUGE_VAL);
        EXPECT_EQ(platform::LoadLe32(line + 74), main ? 10u : 0u);
        EXPECT_EQ(platform::LoadLe32(line + 78), main ? 5u : 0u);
        EXPECT_EQ(platform::LoadLeDouble(arc + 92), main ? -2.0 : HUGE_VAL);
        EXPECT_EQ(platform::LoadLe32(arc + 100), main ? 8u : 0u);
    }
}

TEST_F(DrawingFileWriterTest, InchDrawingStoresMillimetres) {
    model::DrawingState& s = State();
    // The unit is held both in the header and in the document, and the test sets the two alike.
    s.document.header.unitValue = 25.4;
    s.document.unitValue = 25.4;
    ElementRecord line = MakeLine(1, 2, 1, 1, 2, 1);
    line.lineType = 1;
    line.line.pitch = 0.5;
    Append(line);
    std::vector<uint8_t> file = WriteAndLoad();
    const uint8_t* r = &file[ElementRecordsOffset];
    EXPECT_DOUBLE_EQ(platform::LoadLeDouble(r + 18), 25.4);
    EXPECT_DOUBLE_EQ(platform::LoadLeDouble(r + 26), 25.4);
    // The second x is 2 inches: 2 * 25.4 = 50.8. The four coordinates and the pitch follow each
    // other as doubles from offset 18 on.
    EXPECT_DOUBLE_EQ(platform::LoadLeDouble(r + 34), 50.8);
    EXPECT_DOUBLE_EQ(platform::LoadLeDouble(r + 42), 25.4);
    EXPECT_DOUBLE_EQ(platform::LoadLeDouble(r + 50), 12.7) << "the pitch too";
}

TEST_F(DrawingFileWriterTest, CreationDateSurvivesASaveOverTheSameFile) {
    fs::path path = m_folder / "kept.vkt";
    fs::copy_file(FixturePath("empty_drawing.vkt"), path);
    ASSERT_EQ(Write(path), DrawingWritten);
    std::vector<uint8_t> file = ReadBytes(path);
    EXPECT_EQ(DateAt(file, CreationDateOffset), "01/02/2003 04:05:06");
    EXPECT_TRUE(IsDateField(file, UpdateDateOffset));
    EXPECT_NE(DateAt(file, UpdateDateOffset), "12/31/2004 23:59:58");

    // The file at path already has an old creation date, so this shows that the flag overrides it.
    // Both dates must then be the same text, even if the clock moves on during the save.
    ASSERT_EQ(WriteDrawingFile(path, path, m_preview, SaveFilterFor(false), true, m_cam,
                               platform::FileAccess::Private),
              DrawingWritten);
    file = ReadBytes(path);
    EXPECT_TRUE(IsDateField(file, CreationDateOffset)) << "a fresh creation date is now";
    EXPECT_EQ(DateAt(file, CreationDateOffset), DateAt(file, UpdateDateOffset));

    // Here the flag is off but there is no previous file to take the date from, so the creation
    // date falls back to the time of the save.
    fs::path missing = m_folder / "missing.vkt";
    ASSERT_EQ(WriteDrawingFile(m_folder / "new.vkt", missing, m_preview, SaveFilterFor(false),
                               false, m_cam, platform::FileAccess::Shared),
              DrawingWritten);
    file = ReadBytes(m_folder / "new.vkt");
    EXPECT_EQ(DateAt(file, CreationDateOffset), DateAt(file, UpdateDateOffset));
    EXPECT_FALSE(fs::exists(missing)) << "the previous path is only read";
}

TEST_F(DrawingFileWriterTest, FailuresLeaveTheTargetAndNoTemporaryFile) {
    // The code goes back to the caller, who shows it, whatever the stage.
    EXPECT_EQ(Write(m_folder / "no_such_folder" / "out.vkt"), DrawingWriteFailed);
    EXPECT_TRUE(m_host.m_errors.empty()) << "the file cannot be begun";

    // A folder in the way: everything is written, but the file cannot replace it.
    fs::path blocked = m_folder / "blocked.vkt";
    // The folder has something in it, so a file cannot be renamed over it, and its content shows
    // afterwards that it was left alone.
    fs::create_directories(blocked / "inside");
    EXPECT_EQ(Write(blocked), DrawingWriteFailed);
    EXPECT_TRUE(m_host.m_errors.empty()) << "the rename failed";
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    // The iterator does not go into subfolders, so the one entry is blocked.vkt itself. A
    // temporary file left behind would make it two.
    size_t entries = std::distance(fs::directory_iterator(m_folder), fs::directory_iterator());
    EXPECT_EQ(entries, 1u) << "the temporary sibling is removed";
}

TEST_F(DrawingFileWriterTest, UnusedFacesArePurgedAndTheCurrentFaceIsKept) {
    model::FontSlotTable& slots = State().document.header.fontSlots;
    slots.faces[0].Set("Used Face");
    slots.faces[1].Set("Unused Face");
    slots.faces[2].Set("Current Face");
    // 0x23 is slot 3, the current face, plus the bit 0x20. No text uses that face, so this default
    // font word is all that keeps it from being purged.
    State().document.defaultFonts.words[static_cast<int>(model::DefaultFontKind::Font2)] = 0x23;
    Append(model::testing::MakeText("A", 0x11));
    // The returned bytes are not needed: saving purges the faces in the live state, and that is
    // what the test looks at.
    WriteAndLoad();
    EXPECT_EQ(slots.Face(1), "Used Face");
    for (int slot = 1; slot <= model::FontSlotCount; ++slot) {
        EXPECT_NE(slots.Face(slot), "Unused Face") << slot;
    }
    uint16_t word =
        State().document.defaultFonts.words[static_cast<int>(model::DefaultFontKind::Font2)];
    ASSERT_NE(word & model::FontSlotBits, 0);
    // The face is looked up through the slot in the updated word, not in slot 3, so the test also
    // holds if purging moves it to another slot.
    EXPECT_EQ(slots.Face(word & model::FontSlotBits), "Current Face");
    EXPECT_EQ(word & ~model::FontSlotBits, 0x20) << "the italic bit stays";
}

} // namespace
} // namespace files::testing
