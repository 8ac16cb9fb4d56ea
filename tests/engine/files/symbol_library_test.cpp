/*
 * Runs the symbol library's register, load, find and icon calls on a real file in the fixture's
 * folder and checks both their results and the bytes on disk. A typical test draws a few elements,
 * stores them through Register(), then reads the library back with LoadSymbol, at raw offsets, or
 * through a separate Python reader. Answers to the registration's questions come from
 * ScriptedPrompts, so a test must queue a name before it replaces an occupied slot. Tests that
 * load elements back call StartSymbolDocument() first, so that what was drawn for registering
 * doesn't mix with what is loaded. Errors arrive in two places, the fixture's host and the
 * prompts, and each test checks the one it expects.
 */
#include "engine/files/symbol_library.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <map>

#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"
#include "engine/files/icon_drawing.h"
#include "engine/files/icon_image.h"
#include "engine/files/packed_element_record.h"
#include "engine/files/symbol_library_entry.h"
#include "engine/model/editing_steps.h"
#include "engine/model/view_update_sink.h"
#include "platform/byte_order.h"
#include "platform/raster_device.h"
#include "tests/engine/files/drawing_file_test_support.h"
#include "tests/engine/files/symbol_test_support.h"
#include "tests/support/file_size_limit.h"

// POSIX leaves this declaration to the program. It hands the test's own environment on to the
// Python process.
extern char** environ;

using namespace files;
using namespace files::testing;
using test_support::LineRecord;
using test_support::TextRecord;

namespace {

// Both coordinates are non-zero and differ from each other, so a record stored without subtracting
// the base, or with the axes swapped, shows up: a line starting at x 190 must be stored as -10.
constexpr double BaseX = 200;
constexpr double BaseY = 100;

// No library exists when a test starts; its first Register() creates the file.
class SymbolLibraryTest : public DrawingFileFixture {
protected:
    void SetUp() override {
        DrawingFileFixture::SetUp();
        display::Layer() = display::DisplayLayer{};
        // One grey fills the whole table, so the red and white that the icon test expects can't
        // have come from the screen colours.
        display::Layer().screenColors.fill(platform::Rgb(128, 128, 128));
        display::CreateDisplayPens();
        m_library = m_folder / "parts.sbl";
        State().document.layerDisplay.SetStandardOrder();
    }
    void TearDown() override {
        // The display layer outlives the fixture, so it is put back to its defaults here and the
        // grey colours don't reach other tests in the same process.
        display::Layer() = display::DisplayLayer{};
        DrawingFileFixture::TearDown();
    }

    // A new document for a loaded symbol, its layers listed in the standard order.
    void StartSymbolDocument() {
        // Called between registering and loading, so that Elements() afterwards holds only what
        // came from the library.
        StartFreshDrawing();
        State().document.layerDisplay.SetStandardOrder();
    }

    // Reads the paper limits at the time of the call. The final true is askBeforeOverwrite:
    // replacing a symbol then needs a yes as well as a name.
    SymbolSource Source() const {
        const model::WindowLimits& paper = State().document.paperLimits;
        return {paper.x0, paper.y0, paper.x1, paper.y1, BaseX, BaseY, true};
    }

    // An occupied slot takes its name from m_prompts.m_names, not from the argument. With that
    // queue empty the prompt answers cancel, and the call returns SymbolAbandoned.
    int16_t Register(std::string_view name, int slot) {
        return RegisterSymbol(m_library, name, slot, Source(), m_prompts);
    }

    // A symbol of two lines around the base, one step apart.
    void DrawTwoLines() {
        Append(MakeLine(1, 0, BaseX - 10, BaseY, BaseX + 10, BaseY));
        // Puts the two lines into separate editing steps, so the expected line=2 also shows that
        // registering gathers elements from more than one step.
        model::CommitStep(List());
        Append(MakeLine(2, 0, BaseX, BaseY - 5, BaseX, BaseY + 5));
    }

    // With pitches, each slot's line ends with the dash pitches of its lines and arcs.
    std::vector<std::string> PythonReport(bool pitches = false) {
        // The three paths are kept in named strings because argv holds bare pointers into them,
        // which must stay valid until the process has been spawned.
        const std::string script = FixturePath("read_symbol_library.py").string();
        const std::string library = m_library.string();
        const std::string report = (m_folder / "report.txt").string();
        std::vector<char*> argv = {
            const_cast<char*>("/usr/bin/python3"), const_cast<char*>(script.c_str()),
            const_cast<char*>(library.c_str()), const_cast<char*>(report.c_str())};
        if (pitches) {
            argv.push_back(const_cast<char*>("pitches"));
        }
        // posix_spawn finds the end of the argument list by this null pointer, so it has to be
        // added after the optional argument.
        argv.push_back(nullptr);
        pid_t pid = 0;
        int status = 0;
        // Counts as run only if the process started, was waited for, ended by itself and returned
        // 0. Waiting also ensures that the report is complete before it is read.
        const bool ran = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 &&
                         waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
                         WEXITSTATUS(status) == 0;
        // A fatal ASSERT can't be used in a function that returns a value, so a refusal is
        // recorded here and the caller goes on with whatever lines there are.
        EXPECT_TRUE(ran) << "the independent reader refused " << library;
        std::vector<std::string> lines;
        std::ifstream in(report);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // Builds the line expected from the reader for one slot. The name is passed as the file stores
    // it, filled with blanks to 12 characters; offset counts from the start of the file.
    static std::string Slot(int slot, size_t offset, size_t length, const std::string& name,
                            const std::string& records) {
        return "slot " + std::to_string(slot) + " offset " + std::to_string(offset) + " length " +
               std::to_string(length) + " name \"" + name + "\" unit 1 created=17 updated=17 " +
               records;
    }

    fs::path m_library;
    ScriptedPrompts m_prompts;
};

// Three records for two lines: the entry also holds one boundary record, which takes the same
// space as a line.
constexpr size_t TwoLinesEntry = SymbolEntryHeadBytes + 3 * PackedLineBytes;
const std::string TwoLinesRecords = "arc=0 auxiliary=0 boundary=1 line=2 text=0";

TEST_F(SymbolLibraryTest, ANewLibraryHoldsTheIndexAndOneEntryLaidOutByteForByte) {
    DrawTwoLines();
    ASSERT_EQ(Register("ABC", 0), SymbolRegistered);

    EXPECT_EQ(PythonReport(), (std::vector<std::string>{
                                  "size " + std::to_string(1600 + TwoLinesEntry),
                                  Slot(0, 1600, TwoLinesEntry, "ABC         ", TwoLinesRecords)}));
    // The index fills the first 1600 bytes, 8 for each of 200 slots, so the first entry's head
    // starts at 1600 and its records follow the head. In a line record the start x lies at byte 4
    // and the end x at byte 20, after a 4-byte start and with 8 bytes for each coordinate.
    std::vector<uint8_t> bytes = ReadBytes(m_library);
    // The horizontal line, relative to the base: (-10, 0) - (10, 0).
    const size_t firstRecord = 1600 + SymbolEntryHeadBytes;
    EXPECT_EQ(platform::LoadLeDouble(&bytes[firstRecord + 4]), -10);
    EXPECT_EQ(platform::LoadLeDouble(&bytes[firstRecord + 20]), 10);
    // An empty slot is filled without asking for a name.
    EXPECT_TRUE(m_prompts.m_askedSlots.empty());
    EXPECT_TRUE(m_host.m_errors.empty());
}

TEST_F(SymbolLibraryTest, ReplacingASymbolMovesTheLaterEntriesDownAndKeepsTheSlotAndCreationDate) {
    DrawTwoLines();
    ASSERT_EQ(Register("FIVE", 5), SymbolRegistered);
    ASSERT_EQ(Register("NINE", 9), SymbolRegistered);
    // FIVE now lies at 1600 and NINE directly behind it. The replacement has to close the gap that
    // FIVE leaves, so NINE moves down to 1600 and the new FIVE-B goes to the end.
    std::vector<uint8_t> before = ReadBytes(m_library);
    const std::string oldCreation(reinterpret_cast<const char*>(&before[1600 + 2213]), 17);
    // The creation date must come from the old entry, not from the clock.
    std::copy_n("01/02/03 04:05:06", 17, before.begin() + 1600 + 2213);
    WriteBytes(m_library, before);
    // The third line makes the new entry one record longer than the old one, so a length or offset
    // kept from the old entry would show in the report.
    Append(MakeLine(3, 0, BaseX - 30, BaseY, BaseX + 30, BaseY));
    m_prompts.m_names = {"FIVE-B"};

    ASSERT_EQ(Register("FIVE", 5), SymbolRegistered);

    const size_t newEntry = TwoLinesEntry + PackedLineBytes;
    EXPECT_EQ(PythonReport(), (std::vector<std::string>{
                                  "size " + std::to_string(1600 + TwoLinesEntry + newEntry),
                                  Slot(5, 1600 + TwoLinesEntry, newEntry, "FIVE-B      ",
                                       "arc=0 auxiliary=0 boundary=1 line=3 text=0"),
                                  Slot(9, 1600, TwoLinesEntry, "NINE        ", TwoLinesRecords)}));
    // The date is looked for in the entry's new place behind NINE; it has to travel with the
    // symbol although the entry was written anew.
    std::vector<uint8_t> after = ReadBytes(m_library);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[1600 + TwoLinesEntry + 2213]), 17),
              "01/02/03 04:05:06");
    EXPECT_EQ(m_prompts.m_askedSlots, std::vector<int16_t>{5});
    ASSERT_EQ(m_prompts.m_questions.size(), 1u);
    EXPECT_NE(m_prompts.m_questions[0].text.find("FIVE"), std::string::npos);
    EXPECT_EQ(m_prompts.m_questions[0].caption, "シンボルの上書き");
}

TEST_F(SymbolLibraryTest, AnOccupiedSlotAsksForANameUntilNoOtherSlotHoldsIt) {
    DrawTwoLines();
    ASSERT_EQ(Register("ONE", 0), SymbolRegistered);
    ASSERT_EQ(Register("TWO", 1), SymbolRegistered);
    // TWO belongs to slot 1, so it brings a warning and a second request. ONE is the name slot 0
    // already has and is accepted, hence two requests for slot 0 and one warning.
    m_prompts.m_names = {"TWO", "ONE"}; // another slot's name, then the slot's own
    SymbolSource source = Source();
    // Turns off only the yes/no question; the name is still asked for.
    source.askBeforeOverwrite = false;

    EXPECT_EQ(RegisterSymbol(m_library, "ONE", 0, source, m_prompts), SymbolRegistered);
    EXPECT_EQ(m_prompts.m_askedSlots, (std::vector<int16_t>{0, 0}));
    ASSERT_EQ(m_prompts.m_warnings.size(), 1u);
    EXPECT_EQ(m_prompts.m_warnings[0].caption, m_library.string());
    EXPECT_TRUE(m_prompts.m_questions.empty());
}

TEST_F(SymbolLibraryTest, CancellingTheNameOrDecliningTheOverwriteLeavesTheLibraryAlone) {
    DrawTwoLines();
    ASSERT_EQ(Register("ONE", 0), SymbolRegistered);
    const std::vector<uint8_t> before = ReadBytes(m_library);

    // The two ways out are tried in order: first no name at all, then a valid name followed by a
    // no to the overwrite question.
    EXPECT_EQ(Register("ONE", 0), SymbolAbandoned); // no name typed: cancel
    m_prompts.m_names = {"ONE"};
    m_prompts.m_yes = false;
    EXPECT_EQ(Register("ONE", 0), SymbolAbandoned);
    EXPECT_EQ(ReadBytes(m_library), before);
}

TEST_F(SymbolLibraryTest, NamesAreStoredPaddedAndFoundPaddedOrNot) {
    DrawTwoLines();
    ASSERT_EQ(Register("ABCDEFGHIJKL", 3), SymbolRegistered);
    ASSERT_EQ(Register("XY1", 7), SymbolRegistered);
    ASSERT_EQ(Register("OLD", 8), SymbolRegistered);
    std::vector<uint8_t> bytes = ReadBytes(m_library);
    const SymbolIndex index = ReadSymbolIndex(m_library).value();
    // The name field takes 13 bytes: up to 12 characters filled with blanks, then a zero. A
    // 12-character name has no blanks, and XY1 gets nine. The explicit length keeps the zero in
    // the comparison.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[index[3].offset]), 13),
              std::string("ABCDEFGHIJKL\0", 13));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[index[7].offset]), 13),
              std::string("XY1         \0", 13));
    // An older writer stored the name without blanks.
    std::copy_n("OLD\0\0\0\0\0\0\0\0\0\0", 13, bytes.begin() + index[8].offset);
    WriteBytes(m_library, bytes);

    EXPECT_EQ(FindSymbol(m_library, "ABCDEFGHIJKL"), 3);
    EXPECT_EQ(FindSymbol(m_library, "XY1"), 7);
    EXPECT_EQ(FindSymbol(m_library, "OLD"), 8);
    // The start of a name is no match: XY must not find XY1. A missing file gives the same -1 as
    // an unknown name.
    EXPECT_EQ(FindSymbol(m_library, "XY"), -1);
    EXPECT_EQ(FindSymbol(m_folder / "missing.sbl", "XY1"), -1);
    std::string name;
    EXPECT_EQ(ReadSymbolName(m_library, 7, name), 1);
    EXPECT_EQ(name, "XY1");
    EXPECT_EQ(ReadSymbolName(m_library, 8, name), 1);
    EXPECT_EQ(name, "OLD");
    // Slot 0 was never filled, and 200 is one past the last slot; both return 0 rather than a
    // name.
    EXPECT_EQ(ReadSymbolName(m_library, 0, name), 0);
    EXPECT_EQ(ReadSymbolName(m_library, 200, name), 0);
}

TEST_F(SymbolLibraryTest, TheIconWindowTakesTheSheetProportionAroundTheBase) {
    struct Case {
        double halfWidth, halfHeight, fittedWidth, fittedHeight;
    };
    // The shorter side is widened to the ratio 1.41421356: a half width of 100 gives 100 /
    // 1.41421356 = 70.7106782373095, a half height of 100 gives 141.421356. The tolerance of 1e-9
    // is tight enough to tell this ratio from 420 / 297 and even from the full square root of 2.
    // An empty extent stays zero.
    for (const Case& c : {Case{100, 10, 100, 70.7106782373095}, // wide
                          Case{10, 100, 141.421356, 100},       // tall
                          Case{0, 0, 0, 0}}) {
        const SymbolIconWindow window = FitIconWindow(c.halfWidth, c.halfHeight);
        EXPECT_NEAR(window.halfWidth, c.fittedWidth, 1e-9) << c.halfWidth;
        EXPECT_NEAR(window.halfHeight, c.fittedHeight, 1e-9) << c.halfWidth;
    }
    const model::WindowLimits paper{0, 0, 420, 297, 420, 297};
    // The window, 200 by 141.4, fits on the paper, so the cross stands in the middle of the icon
    // wherever the base lies.
    const IconCross inside = BaseCrossPosition({100, 70.7}, paper, 200, 100);
    EXPECT_EQ(inside.row, 29);
    EXPECT_EQ(inside.column, 42);
    // Wider than the paper: the cross stands where the base lies on the paper.
    const IconCross outside = BaseCrossPosition({300, 212}, paper, 105, 74.25);
    // Rows count downwards while y grows upwards, hence the subtraction: 59 - 74.25 * 58 / 297 =
    // 44.5, cut to row 44. The column is 105 * 83 / 420 = 20.75, cut to 20.
    EXPECT_EQ(outside.row, static_cast<int>(59 - 74.25 * 58 / 297));
    EXPECT_EQ(outside.column, static_cast<int>(105 * 83 / 420.0));
}

TEST_F(SymbolLibraryTest, TheIconShowsTheElementsInPureColoursAndTheBaseCross) {
    Append(MakeLine(2, 0, BaseX - 100, BaseY - 10, BaseX + 100, BaseY + 10));
    ASSERT_EQ(Register("ICON", 0), SymbolRegistered);
    std::vector<uint8_t> bytes = ReadBytes(m_library);
    const std::vector<uint8_t> dib =
        DecodeIcon(std::span(bytes).subspan(1600 + SymbolIconOffset, IconImageBytes), SmallIcon);
    std::map<int, int> counts;
    for (size_t line = 0; line < SmallIcon.height; ++line) {
        for (size_t x = 0; x < SmallIcon.width; ++x) {
            const uint8_t byte = dib[line * SmallIcon.dibRowBytes + x / 2];
            // Each byte packs two pixels, the left one in the high four bits.
            ++counts[x % 2 == 0 ? byte >> 4 : byte & 0x0F];
        }
    }
    EXPECT_GT(counts[2], 40); // pen 2 is pure red: the diagonal across the icon
    EXPECT_GT(counts[7], 20); // the dotted cross of pen 7, white
    // Three colour indexes in all: the line, the cross and one for the rest of the icon. A fourth
    // would mean that some pixel was drawn in a mixed or wrong colour.
    EXPECT_EQ(counts.size(), 3u);

    // The dialogs draw it from the slot; a slot number past the index reads no entry's bytes.
    platform::RasterDevice device(SmallIcon.width, SmallIcon.height);
    EXPECT_EQ(LoadSymbolIcon(device, m_library, 0, 0, 0), IconDrawn);
    EXPECT_EQ(LoadSymbolIcon(device, m_library, SymbolSlotCount, 0, 0), IconNotDrawn);
}

TEST_F(SymbolLibraryTest, ASymbolLoadsBackWithEveryRecordTypeAroundACentredPaper) {
    test_support::RecordAttributes layer5{.pen = 3, .layer = 5};
    Append(test_support::LineRecord(BaseX + 1, BaseY + 2, BaseX + 3, BaseY + 4, layer5));
    Append(test_support::ArcRecord(BaseX - 5, BaseY, 6, 3, 10, 90, 15, {.pen = 4}));
    model::CommitStep(List());
    // The string literal is split because a hex escape takes in every hex digit that follows it;
    // written in one piece, ABC would become part of the last escape.
    Append(TextRecord({.x = BaseX,
                       .y = BaseY - 8,
                       .width = 2,
                       .height = 3,
                       .spacing = 0.5,
                       .string = "\x83\x56\x83\x93"
                                 "ABC"},
                      {.pen = 5, .lineType = 1}));
    model::ElementRecord auxiliary = MakeLine(13, 0, BaseX, BaseY, BaseX + 7, BaseY);
    auxiliary.type = model::ElementType::Auxiliary;
    Append(auxiliary);
    Append(test_support::BitmapRecord(BaseX, BaseY, BaseX + 5, BaseY + 5));
    ASSERT_EQ(Register("ALL", 4), SymbolRegistered);
    const std::vector<uint8_t> bytes = ReadBytes(m_library);
    const uint16_t firstWord = platform::LoadLe16(&bytes[1600 + SymbolEntryHeadBytes]);
    // The upper 7 bits of a record's first word hold the layer's entry in the display order, not
    // the layer number itself. Loading has to turn it back into layer 5, which is why both
    // documents use the standard order.
    EXPECT_EQ(firstWord >> 9, State().document.layerDisplay.order[5]);
    EXPECT_NE(PythonReport().at(1).find("arc=1 auxiliary=1 boundary=1 line=1 text=1"),
              std::string::npos);

    StartSymbolDocument();
    ASSERT_EQ(LoadSymbol(m_library, 4), SymbolLoaded);
    const model::WindowLimits& paper = State().document.paperLimits;
    // The 420 by 297 paper is centred on the origin, which is now the symbol's base: x runs from
    // -210 and y up to 148.5. Loaded coordinates are therefore offsets from the base, such as 1
    // for the line that started at BaseX + 1.
    EXPECT_EQ(paper.x0, -210);
    EXPECT_EQ(paper.y1, 148.5);
    const std::vector<model::ElementRecord> loaded = Elements();
    // The boundary record doesn't come back as an element either.
    ASSERT_EQ(loaded.size(), 4u); // the bitmap is not part of the symbol
    EXPECT_EQ(loaded[0].type, model::ElementType::Line);
    EXPECT_EQ(loaded[0].layer, 5);
    EXPECT_EQ(loaded[0].pen, 3);
    EXPECT_DOUBLE_EQ(loaded[0].line.x1, 1);
    EXPECT_DOUBLE_EQ(loaded[0].line.y2, 4);
    EXPECT_EQ(loaded[1].type, model::ElementType::Arc);
    EXPECT_DOUBLE_EQ(loaded[1].arc.cx, -5);
    EXPECT_DOUBLE_EQ(loaded[1].arc.rb, 3);
    EXPECT_DOUBLE_EQ(loaded[1].arc.sweep, 90);
    EXPECT_EQ(loaded[2].type, model::ElementType::Text);
    EXPECT_EQ(loaded[2].text.string, "\x83\x56\x83\x93"
                                     "ABC");
    EXPECT_DOUBLE_EQ(loaded[2].text.y, -8);
    EXPECT_DOUBLE_EQ(loaded[2].text.spacing, 0.5);
    EXPECT_EQ(loaded[3].type, model::ElementType::Auxiliary);
    EXPECT_DOUBLE_EQ(loaded[3].line.x2, 7);
}

// Dash pitches are stored in millimetres; with the pitch switch off they are divided by the
// drawing's scale in force and the two pitch scales, as the stock file stores them.
TEST_F(SymbolLibraryTest, DashPitchesAreStoredByThePitchSwitch) {
    // Makes k in the table below 2: a pitch of 3 becomes 6 and one of 5 becomes 10 before any
    // scale is applied.
    State().document.unitValue = 2;
    State().document.header.scaleNumerator = 4;
    State().document.header.scaleDenominator = 1;
    Append(LineRecord(BaseX - 10, BaseY, BaseX + 10, BaseY, {.pen = 1, .lineType = 1, .pitch = 3}));
    Append(test_support::ArcRecord(BaseX, BaseY, 4, 4, 0, 90, 0,
                                   {.pen = 2, .lineType = 1, .pitch = 5}));
    struct Case {
        int16_t pitchSwitch;
        std::array<double, 2> pitchScales;
        std::string pitches; // line, arc
    };
    // In the second row the divisor is 4 / 1 / 2 / 4 = 0.5, so 6 becomes 12; in the third it is 4,
    // so 6 becomes 1.5. The zero in the last row switches off the whole division, the drawing's
    // scale included, and 6 stays 6.
    const Case cases[] = {
        {1, {2, 4}, "6.000000,10.000000"},  // on: pitch x k
        {0, {2, 4}, "12.000000,20.000000"}, // off: pitch x k / (4 / 1 / 2 / 4)
        {0, {1, 1}, "1.500000,2.500000"},   // off: the scale alone
        {0, {0, 1}, "6.000000,10.000000"},  // a zero pitch scale divides nothing
    };
    for (const Case& c : cases) {
        State().pitchSwitch = c.pitchSwitch;
        State().pitchScales = c.pitchScales;
        // The first pass fills an empty slot and leaves its name in the queue. Each later pass
        // replaces the symbol and uses up one name.
        m_prompts.m_names.push_back("DASH");
        ASSERT_EQ(Register("DASH", 0), SymbolRegistered);
        const std::vector<std::string> report = PythonReport(true);
        ASSERT_EQ(report.size(), 2u);
        EXPECT_NE(report[1].find(" pitches=" + c.pitches), std::string::npos)
            << c.pitchSwitch << " " << report[1];
    }
}

// The wait cursor shows while a symbol is built and written or read, and is gone again before
// any message box.
TEST_F(SymbolLibraryTest, TheWaitCursorShowsWhileTheLibraryIsWrittenOrRead) {
    // Notes how many errors had been reported at each moment the cursor was restored. The
    // reference follows the host's live list, so a message shown before the restore would be
    // counted.
    class CursorSink final : public model::NullViewUpdateSink {
    public:
        explicit CursorSink(const std::vector<int>& errors) : m_errors(errors) {}
        void ShowWaitCursor() override { ++shown; }
        void RestoreCursor() override {
            ++restored;
            errorsAtRestore.push_back(m_errors.size());
        }
        int shown = 0;
        int restored = 0;
        std::vector<size_t> errorsAtRestore;

    private:
        const std::vector<int>& m_errors;
    } sink(m_host.m_errors);
    model::InstallViewUpdateSink(&sink);
    DrawTwoLines();
    // Only EXPECT is used while the sink is installed: a fatal ASSERT would leave the function at
    // once, with the global pointer still aimed at a local object.
    EXPECT_EQ(Register("ABC", 0), SymbolRegistered);
    StartSymbolDocument();
    EXPECT_EQ(LoadSymbol(m_library, 0), SymbolLoaded);
    EXPECT_EQ(LoadSymbol(m_library, 1), SymbolNotLoaded); // an empty slot: -13
    model::InstallViewUpdateSink(nullptr);
    // One registration and two loads, the failed one included, each show and restore the cursor
    // once.
    EXPECT_EQ(sink.shown, 3);
    EXPECT_EQ(sink.restored, 3);
    // The list holds -13 at the end, yet the count was still 0 at the last restore, so the cursor
    // was back before the error appeared.
    EXPECT_EQ(sink.errorsAtRestore, (std::vector<size_t>{0, 0, 0}));
    EXPECT_EQ(m_host.m_errors, (std::vector<int>{-13}));
}

// Writes an entry by hand whose header predates the format tag.
TEST_F(SymbolLibraryTest, AnOlderHeaderGetsItsUnitPaperAndSheetFactorFromTheOldFields) {
    DrawTwoLines();
    ASSERT_EQ(Register("OLD", 0), SymbolRegistered);
    std::vector<uint8_t> bytes = ReadBytes(m_library);
    // Points into bytes, which keeps its size through the whole test, so the same pointer serves
    // for the refused headers further down.
    uint8_t* header = &bytes[1600 + SymbolHeaderOffset];
    std::fill_n(header + 634, 6, 0);          // no format tag
    platform::StoreLe16(header + 642, 4);     // A3
    platform::StoreLe16(header + 644, 3);     // inch
    platform::StoreLeDouble(header + 646, 1); // 1 :
    platform::StoreLeDouble(header + 654, 2); // 2
    WriteBytes(m_library, bytes);

    StartSymbolDocument();
    ASSERT_EQ(LoadSymbol(m_library, 0), SymbolLoaded);
    const model::DocumentState& d = State().document;
    EXPECT_EQ(d.unitValue, 25.4);
    // The sheet factor 2 / 1 is divided by the 25.4 mm of an inch, and the A3 width becomes 420 *
    // 2 / 25.4, about 33.07.
    EXPECT_DOUBLE_EQ(d.unitFactor, 2 / 25.4);
    EXPECT_EQ(d.header.paperWidth, 420);
    EXPECT_EQ(d.header.paperHeight, 297);
    EXPECT_EQ(d.header.unitName.View(), "inch");
    EXPECT_TRUE(d.header.HasFormatTag());
    EXPECT_DOUBLE_EQ(d.paperLimits.width, 420 * 2 / 25.4);
    const std::vector<model::ElementRecord> loaded = Elements();
    ASSERT_EQ(loaded.size(), 2u);
    // Elements are converted by the unit alone, without the sheet factor: -10 mm becomes about
    // -0.394 inch.
    EXPECT_DOUBLE_EQ(loaded[0].line.x1, -10 / 25.4);

    // Paper types beyond the old table, and units outside 1 to 3, are refused.
    for (auto [paper, unit] : {std::pair{11, 1}, std::pair{0, 1}, std::pair{4, 4}}) {
        platform::StoreLe16(header + 642, static_cast<uint16_t>(paper));
        platform::StoreLe16(header + 644, static_cast<uint16_t>(unit));
        WriteBytes(m_library, bytes);
        m_host.m_errors.clear();
        EXPECT_EQ(LoadSymbol(m_library, 0), SymbolNotLoaded) << paper << " " << unit;
        EXPECT_EQ(m_host.m_errors, std::vector<int>{ReadFailedError});
    }
}

TEST_F(SymbolLibraryTest, AFailedWriteLeavesTheLibraryByteForByte) {
    DrawTwoLines();
    ASSERT_EQ(Register("ONE", 0), SymbolRegistered);
    ASSERT_EQ(Register("TWO", 1), SymbolRegistered);
    const std::vector<uint8_t> before = ReadBytes(m_library);
    m_prompts.m_names = {"ONE"};
    {
        // Half the present size is too little for the rewritten library, so writing fails part
        // way. The block ends the limit before the file is read back.
        test_support::FileSizeLimit limit(before.size() / 2);
        EXPECT_EQ(Register("ONE", 0), SymbolNotRegistered);
    }
    EXPECT_EQ(ReadBytes(m_library), before);
    EXPECT_EQ(m_host.m_errors, std::vector<int>{WriteFailedError});
    std::vector<fs::path> left;
    // The library must be the only file in the folder; a partly written copy left behind would
    // show up here.
    for (const auto& entry : fs::directory_iterator(m_folder)) {
        left.push_back(entry.path().filename());
    }
    EXPECT_EQ(left, std::vector<fs::path>{"parts.sbl"});
}

TEST_F(SymbolLibraryTest, DamagedLibrariesAreRefusedWithoutChange) {
    DrawTwoLines();
    Append(TextRecord({.x = BaseX, .y = BaseY, .width = 2, .height = 2, .string = "AB"}));
    ASSERT_EQ(Register("ONE", 0), SymbolRegistered);
    ASSERT_EQ(Register("TWO", 1), SymbolRegistered);
    const std::vector<uint8_t> good = ReadBytes(m_library);
    // Skips the two lines and the boundary record of the first entry to reach its text record,
    // whose string length is a 32-bit value at byte 62.
    const size_t textRecord = 1600 + SymbolEntryHeadBytes + 3 * PackedLineBytes;

    std::vector<std::vector<uint8_t>> corpus;
    // Cuts the file to nothing, inside the index, one byte short of the full index, inside the
    // first entry and one byte short of the last entry's end.
    for (size_t length :
         {size_t{0}, size_t{100}, size_t{1599}, size_t{1600 + 2000}, good.size() - 1}) {
        corpus.emplace_back(good.begin(), good.begin() + static_cast<long>(length));
    }
    // Each index slot is an offset followed by a length, 4 bytes each: byte 4 is the length of
    // slot 0, byte 8 the offset of slot 1, byte 12 its length.
    auto mutated = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        platform::StoreLe32(&bytes[at], value);
        corpus.push_back(bytes);
    };
    mutated(4, 100);                            // an entry shorter than its head
    mutated(0, 1000);                           // an entry inside the index
    mutated(8, 1600);                           // two entries overlapping
    mutated(12, 0xFFFFFFF0);                    // past the end of the file
    mutated(8 * 5 + 4, 8);                      // an empty slot with a length
    mutated(textRecord + 62, 400);              // a string longer than 300 bytes
    mutated(textRecord + 62, 0x7FFFFFFF);       // a string past the entry
    mutated(1600 + SymbolEntryHeadBytes, 0x0C); // a text record where a line was: cut off

    for (size_t i = 0; i < corpus.size(); ++i) {
        WriteBytes(m_library, corpus[i]);
        StartSymbolDocument();
        m_host.m_errors.clear();
        // Only slot 0 is loaded, although some of the damage lies in slot 1 or 5: the index is
        // checked as a whole before any entry is used.
        EXPECT_EQ(LoadSymbol(m_library, 0), SymbolNotLoaded) << i;
        EXPECT_EQ(m_host.m_errors, std::vector<int>{ReadFailedError}) << i;
        // A refused load must leave the new document as it was, with no elements and the paper
        // still starting at 0 instead of -210.
        EXPECT_TRUE(Elements().empty()) << i;
        EXPECT_EQ(State().document.paperLimits.x0, 0) << "the paper was not centred: " << i;
        m_prompts.m_names = {"ONE"};
        const int16_t registered = Register("NEW", 0);
        // Cases 0 to 9 are the five cut files and the five changes to the index. The last three
        // damage only records inside an entry, so what registering returns for them is left open.
        if (i < 10) { // a damaged index: nothing is written
            EXPECT_EQ(registered, SymbolNotRegistered) << i;
            EXPECT_EQ(ReadBytes(m_library), corpus[i]) << i;
        }
    }
}

TEST_F(SymbolLibraryTest, SlotsOutsideTheLibraryAreRefused) {
    DrawTwoLines();
    for (int slot = 0; slot < SymbolSlotCount; ++slot) {
        ASSERT_EQ(Register("S" + std::to_string(slot), slot), SymbolRegistered) << slot;
    }
    const std::vector<uint8_t> full = ReadBytes(m_library);
    // With all 200 slots filled, -1 and 200 are the nearest numbers on either side of the valid
    // range 0 to 199.
    for (int slot : {-1, 200, 1000}) {
        EXPECT_EQ(Register("MORE", slot), SymbolNotRegistered);
        EXPECT_EQ(LoadSymbol(m_library, slot), SymbolNotLoaded);
    }
    EXPECT_EQ(ReadBytes(m_library), full);
    EXPECT_EQ(FindSymbol(m_library, "S199"), 199);
    EXPECT_EQ(m_host.m_errors.front(), -15);
}

TEST_F(SymbolLibraryTest, AWriteProtectedLibraryIsNamedInTheErrorBox) {
    // File permissions don't stop root from writing, so the refusal expected below would not
    // happen.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only files";
    }
    DrawTwoLines();
    ASSERT_EQ(Register("ONE", 0), SymbolRegistered);
    fs::permissions(m_library, fs::perms::owner_read);
    EXPECT_EQ(Register("TWO", 1), SymbolNotRegistered);
    // Restored before the checks, because a failing ASSERT returns from the test at once.
    fs::permissions(m_library, fs::perms::owner_all);
    ASSERT_EQ(m_prompts.m_errors.size(), 1u);
    EXPECT_EQ(m_prompts.m_errors[0].caption, "KESTREL CAD:ファイル書き込みエラー");
    // This error goes through the prompts, not the host, and its text has to begin with the
    // library's path.
    EXPECT_EQ(m_prompts.m_errors[0].text.find(m_library.string()), 0u);
}

TEST_F(SymbolLibraryTest, TheFileFilterNamesTheExtension) {
    std::string filter;
    std::string extension;
    ASSERT_EQ(BuildSymbolFileFilter(filter, extension), 1);
    EXPECT_EQ(extension, "SBL");
    // The filter is a description and a pattern, each ended by a zero, with one more zero closing
    // the list. Taking 1 from sizeof drops only the terminator the compiler adds, so both written
    // zeros at the end are compared.
    constexpr char Expected[] = "ｼﾝﾎﾞﾙﾌｧｲﾙ (*.sbl)\0*.SBL\0\0";
    EXPECT_EQ(filter, std::string(Expected, sizeof Expected - 1));
}

} // namespace
