// The printer selection through the settings file, the paper list of a queue and the paper the
// drawing asks the printer for.

#include "print/printer_selection.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "tests/platform/profile_test_fixture.h"
#include "tests/print/fake_printer_system.h"

namespace {

using print::PrinterMode;
using print::PrinterNames;
using print::PrinterPaper;
using print::PrinterSelection;
using print_test::FakePrinterSystem;

// Checks how the chosen printer and its mode are kept in the profile, how a queue's papers are
// searched and which paper a drawing asks for. The names are stored as plain keys, while the mode
// is turned into bytes and written as lines of hex digits in a section of its own. At start the
// stored selection is used if its keys are complete, and otherwise the default queue of the
// printer system. The paper tests need no profile and fill a fake printer system with queues
// instead.
class PrinterSettingsTest : public platform::AttachedProfileTest {
protected:
    std::optional<std::string> Stored(const char* section, const std::string& key) const {
        return m_file->Find(section, key);
    }
};

std::vector<uint8_t> CountingBytes(size_t count) {
    std::vector<uint8_t> bytes(count);
    // The bytes count up from 0x9e and wrap to 0 after 0xff, so 220 of them include small values
    // whose hex text needs a leading zero.
    std::iota(bytes.begin(), bytes.end(), uint8_t{0x9e});
    return bytes;
}

TEST_F(PrinterSettingsTest, ModeBytesRoundTripThroughHexLinesOfSixteenBytes) {
    const std::vector<uint8_t> written = CountingBytes(220);
    ASSERT_TRUE(print::WritePrintExtLines(written));
    EXPECT_EQ(Stored("PrintExt", "L0"), "9e9fa0a1a2a3a4a5a6a7a8a9aaabacad");
    ASSERT_TRUE(Stored("PrintExt", "L13").has_value());
    // 220 bytes fill thirteen lines of 16, L0 to L12, and leave 12 bytes for L13, which are 24
    // digits.
    EXPECT_EQ(Stored("PrintExt", "L13")->size(), 24u);
    EXPECT_FALSE(Stored("PrintExt", "L14").has_value());
    std::vector<uint8_t> read(220);
    EXPECT_EQ(print::ReadPrintExtLines(read), 220u);
    EXPECT_EQ(read, written);

    // A shorter image replaces the whole section: no key of the longer one is left.
    ASSERT_TRUE(print::WritePrintExtLines(CountingBytes(40)));
    // 40 bytes need two full lines and one of 8 bytes, so L2 is the last.
    EXPECT_TRUE(Stored("PrintExt", "L2").has_value());
    EXPECT_FALSE(Stored("PrintExt", "L3").has_value());
    EXPECT_FALSE(Stored("PrintExt", "L13").has_value());
}

TEST(PrinterHexBytes, TwoLowerCaseDigitsHighFirst) {
    for (int byte = 0; byte < 256; ++byte) {
        const std::string text = print::FormatHexByte(static_cast<uint8_t>(byte));
        ASSERT_EQ(text.size(), 2u);
        EXPECT_EQ(print::ParseHexByte(text), byte);
    }
    EXPECT_EQ(print::FormatHexByte(0xa5), "a5");
    EXPECT_EQ(print::ParseHexByte("A5"), 0xa5);
    // Text that is not hex, or is a single digit, gives 0. The caller cannot tell this from a real
    // "00".
    EXPECT_EQ(print::ParseHexByte("zz"), 0);
    EXPECT_EQ(print::ParseHexByte("7"), 0);
}

TEST_F(PrinterSettingsTest, TheSelectionSurvivesARestart) {
    PrinterSelection selection;
    selection.names = PrinterNames{"CUPS", "Plotter_A0", "CUPS", 1};
    selection.mode = PrinterMode{"Plotter_A0", 3, 258, print::LandscapeOrientation, 4, 600};
    ASSERT_TRUE(print::WritePrinterSettings(selection));
    EXPECT_EQ(Stored("Print", "ExtLength"), std::to_string(print::PrinterModeImageBytes));
    EXPECT_EQ(Stored("Print", "Device"), "Plotter_A0");
    EXPECT_EQ(Stored("Print", "DefaultPrinter"), "1");

    FakePrinterSystem system;
    // A different default queue proves that the device below comes from the profile. The stored
    // DefaultPrinter flag is 1, and even so the system's current default does not replace the
    // stored device.
    system.defaultQueue = "Other";
    PrinterSelection restarted;
    print::InitPrinterSettings(restarted, system);
    ASSERT_TRUE(restarted.names && restarted.mode);
    EXPECT_EQ(restarted.names->device, "Plotter_A0");
    EXPECT_EQ(restarted.names->isDefault, 1);
    EXPECT_EQ(*restarted.mode, *selection.mode);
    EXPECT_EQ(print::GetPrintCopies(restarted), 4);

    // Shut-down writes it and forgets it.
    print::SavePrinterSettings(restarted);
    // Saving also empties the selection, so it has to be the last use of it; the profile keeps the
    // values.
    EXPECT_FALSE(restarted.names || restarted.mode);
    EXPECT_EQ(Stored("Print", "Device"), "Plotter_A0");
}

TEST_F(PrinterSettingsTest, IncompleteKeysOrAShortModeTakeTheDefaultQueue) {
    struct Case {
        const char* extLength;
        const char* output;
        bool fromProfile;
    };
    // The length has a lower limit: 153 is accepted and 152 is not. A length of 70000, an empty or
    // unreadable one, and an empty Output also lead to the default queue.
    const Case cases[] = {
        {"160", "CUPS", true},   {"153", "CUPS", true},    {"152", "CUPS", false},
        {"", "CUPS", false},     {"70000", "CUPS", false}, {"160", "", false},
        {"junk", "CUPS", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extLength) + "/" + c.output);
        ASSERT_TRUE(m_file->Set("Print", "DefaultPrinter", "0"));
        ASSERT_TRUE(m_file->Set("Print", "Driver", "CUPS"));
        ASSERT_TRUE(m_file->Set("Print", "Device", "Stored"));
        ASSERT_TRUE(m_file->Set("Print", "Output", c.output));
        ASSERT_TRUE(m_file->Set("Print", "ExtLength", c.extLength));
        FakePrinterSystem system;
        // The two sources use different device names, so the name alone shows which one was taken.
        system.defaultQueue = "Office";
        PrinterSelection selection;
        print::InitPrinterSettings(selection, system);
        ASSERT_TRUE(selection.names && selection.mode);
        EXPECT_EQ(selection.names->device, c.fromProfile ? "Stored" : "Office");
    }
}

TEST_F(PrinterSettingsTest, LinesEndingEarlyLeaveTheRestOfTheModeAtItsDefaults) {
    std::vector<uint8_t> image = print::PrinterModeImage({"Gone", 7, 9, 2, 5, 300});
    ASSERT_TRUE(m_file->Set("Print", "ExtLength", "160"));
    // The length promises 160 bytes, but only one line of 16 is stored. Copies and orientation lie
    // within it and are restored; the fields after it keep their defaults, and the read still
    // succeeds.
    ASSERT_TRUE(print::WritePrintExtLines(std::span(image).first(16)));
    PrinterSelection selection;
    ASSERT_TRUE(print::ReadDevModeSettings(selection));
    const PrinterMode defaults;
    EXPECT_EQ(selection.mode->copies, 5);
    EXPECT_EQ(selection.mode->orientation, print::LandscapeOrientation);
    EXPECT_EQ(selection.mode->pageSizeId, defaults.pageSizeId); // beyond the first line
    EXPECT_EQ(selection.mode->queue, "");
    // A mode that is already loaded is not read again, so a repeated call returns false.
    EXPECT_FALSE(print::ReadDevModeSettings(selection)); // already there
}

TEST_F(PrinterSettingsTest, WithoutAnyQueueTheSelectionStaysEmpty) {
    FakePrinterSystem system;
    PrinterSelection selection;
    print::InitPrinterSettings(selection, system);
    EXPECT_FALSE(selection.names || selection.mode);
    EXPECT_EQ(print::LockDevMode(selection), nullptr);
    EXPECT_EQ(print::GetPrintCopies(selection), 0);
    std::string device = "kept";
    // The null arguments stand for names the caller does not want. On failure the requested one is
    // left untouched.
    EXPECT_FALSE(print::ReadDevNames(selection, nullptr, &device, nullptr));
    EXPECT_EQ(device, "kept");
}

// Papers of a large-format queue: names, ids and sizes in tenths of a millimetre.
std::vector<PrinterPaper> PlotterPapers() {
    // Several names contain another paper's name, such as "B10" for "B1" and "A2 Extra" for "A2",
    // so a search by name alone would be ambiguous.
    return {
        {"A2", 66, 4200, 5940},         {"A2 Extra", 300, 4450, 6100},
        {"B1 (JIS)", 301, 7280, 10300}, {"B10", 302, 320, 450},
        {"A0 roll", 303, 8410, 11890},  {"A0 long", 304, 8410, 20000},
        {"A0 wide", 305, 9000, 11890},  {"Custom.100x100mm", 306, 1000, 1000},
    };
}

TEST(PaperList, FindPaperIdHasFixedAnswersAndSearchesBySize) {
    FakePrinterSystem system;
    system.queues["Plotter"] = PlotterPapers();
    system.queues["Tiny"] = {{"B10", 300, 320, 450}};
    print::CPaperList papers;
    ASSERT_EQ(papers.LoadForPrinter("Plotter", system), print::PaperListLoaded);
    struct Case {
        const char* name;
        uint16_t id;
    };
    // A3, A4 and B4 give fixed ids although this queue lists none of them. For "B1" both "B1
    // (JIS)" and the later "B10" match by name, and the size decides for the first.
    const Case cases[] = {
        {"A3", 8},
        {"A4", 9},
        {"B4", 12}, // whatever the printer lists
        {"A2", 66}, // two names hold "A2": the exact size wins
        {"B1", 301},
        {"B5", 0},
        {"Letter", 0},
        {"B2", 0},
        // "A0 roll" matches; "A0 long" has a worse long side and no better short side; "A0
        // wide" has the same long side and a worse short side.
        {"A0", 303},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(papers.FindPaperId(c.name), c.id) << c.name;
    }
    // A name that merely contains the searched one is a candidate.
    ASSERT_EQ(papers.LoadForPrinter("Tiny", system), print::PaperListLoaded);
    EXPECT_EQ(papers.FindPaperId("B1"), 300);
    EXPECT_EQ(papers.FindPaperId("A3"), 8);
}

TEST(PaperList, ALaterPaperWithAWorseLongSideButABetterShortSideWins) {
    FakePrinterSystem system;
    // A1 is 5940 x 8410. The first paper misses by 40 and 10, the second by 0 and 590, and the
    // second still wins because its short side is closer. The result therefore depends on the
    // order of the list, not on the smallest total difference.
    system.queues["Q"] = {{"A1 close", 1, 5900, 8400}, {"A1 odd", 2, 5940, 9000}};
    print::CPaperList papers;
    papers.LoadForPrinter("Q", system);
    EXPECT_EQ(papers.FindPaperId("A1"), 2);
}

TEST(PaperList, IndexesOutsideTheListAndAMissingQueueGiveNothing) {
    FakePrinterSystem system;
    system.queues["Plotter"] = PlotterPapers();
    print::CPaperList papers;
    papers.LoadForPrinter("Plotter", system);
    EXPECT_EQ(papers.Count(), 8);
    EXPECT_EQ(papers.GetPaperName(3), "B10");
    EXPECT_EQ(papers.GetPaperId(3), 302);
    EXPECT_EQ(papers.GetPaperSize(3), (print::PaperDimensions{320, 450}));
    // Indexes start at 0, so with eight papers 8 is the first one outside the list.
    for (int index : {-1, 8, 1000}) {
        EXPECT_EQ(papers.GetPaperName(index), "");
        EXPECT_EQ(papers.GetPaperId(index), 0);
        EXPECT_EQ(papers.GetPaperSize(index), print::PaperDimensions{});
    }
    // A failed load drops the earlier queue's papers but keeps the name that was asked for. Clear
    // then removes the name as well.
    EXPECT_EQ(papers.LoadForPrinter("Gone", system), print::PaperListNoPrinter);
    EXPECT_EQ(papers.Count(), 0);
    EXPECT_EQ(papers.PrinterName(), "Gone");
    EXPECT_EQ(papers.FindPaperId("A2"), 0);
    papers.Clear();
    EXPECT_EQ(papers.PrinterName(), "");
}

TEST(PrinterPaperForDrawing, PaperRowPaperSetSizeAndRotateDecideThePaper) {
    FakePrinterSystem system;
    system.queues["Plotter"] = PlotterPapers();
    system.queues["Plotter"].push_back({"B0", 310, 10300, 14560});
    struct Case {
        int16_t paperNo, paperSet, selectSize, rotate;
        bool changed;
        int16_t paper, orientation;
    };
    constexpr int16_t L = print::LandscapeOrientation;
    constexpr int16_t P = print::PortraitOrientation;
    // A row from 0 to 15 starts as landscape, one from 16 on as portrait, and rotating swaps the
    // two: row 27 gives P, and L when rotated. Papers 12 and 8 are the fixed ids for B4 and A3,
    // found although this queue does not list them.
    const Case cases[] = {
        {11, 1, 0, 0, true, 12, L},  // US "A" asks for B4
        {27, 1, 1, 0, true, 12, P},  // the portrait row of it
        {27, 1, 1, 1, true, 12, L},  // rotated
        {3, 1, 0, 1, true, 8, P},    // A3 rotated
        {31, 1, 0, 0, true, 310, P}, // B0
        {40, 1, 0, 0, true, 303, P}, // outside the table: A0
        {15, 1, 0, 0, false, 0, P},  // "E" keeps the printer's paper
        {3, 0, 0, 0, false, 0, P},   // PaperSet off
        {3, 1, 2, 0, false, 0, P},   // actual size
        {10, 1, 0, 0, false, 0, P},  // B5 is not searched
        {7, 1, 0, 0, false, 0, P},   // no B2 paper listed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << &c - cases);
        print::PrintSettings settings;
        settings.paperNo = c.paperNo;
        settings.paperSet = c.paperSet;
        settings.selectSize = c.selectSize;
        settings.rotate = c.rotate;
        // A fresh mode for every case means that an unchanged one still shows its defaults, paper
        // 0 and portrait. Its queue name selects the paper list that is searched.
        PrinterMode mode;
        mode.queue = "Plotter";
        EXPECT_EQ(print::SetPrinterPaperForDrawing(settings, mode, system), c.changed);
        EXPECT_EQ(mode.paperSize, c.paper);
        EXPECT_EQ(mode.orientation, c.orientation);
    }
}

} // namespace
