// The print job through a fake printer that records the spooler calls: the tiling, which tiles
// become pages, the cancel and the spooler's failures.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "print/print_job.h"
#include "tests/print/fake_printer.h"
#include "tests/print/page_test_support.h"

namespace {

using print::PrintJobResult;
using print_test::FakePrinter;
using print_test::OnLayer;
using test_support::LineRecord;

// Runs the print job against a fake host and a fake printer and compares the calls they record.
// Each Print() asks the host for a new printer, which writes its spooler calls into the host's own
// list, so one list shows the order across both. That list and the pump counter carry over from
// one Print() to the next, and a test that prints twice clears the list in between. The fixture
// sets the host's drawing device before a job starts, because creating the printer dereferences
// it. The layout and text tests call their functions directly, without the fixture.
class FakeJobHost final : public print::PrintJobHost {
public:
    std::unique_ptr<print::PrinterDevice> CreatePrinter() override {
        if (!hasPrinter) {
            return nullptr;
        }
        auto printer = std::make_unique<FakePrinter>(calls, *device);
        // Copied when the printer is created, so a test has to set the host's bandResult before
        // Print().
        printer->bandResult = bandResult;
        return printer;
    }
    void StartPreview() override { calls.emplace_back("Preview"); }
    bool OpenProgress(std::string_view fileName) override {
        progressName = fileName;
        return true;
    }
    void ShowProgress(int percent) override { lastPercent = percent; }
    // The increment comes first, so pumps are counted even while cancelling is off. With
    // cancelAtPump at 0 the answer stays false; with 1 the first pump already cancels, and every
    // later one does too.
    bool PumpMessages() override { return ++pumps >= cancelAtPump && cancelAtPump > 0; }
    void CloseProgress() override { calls.emplace_back("CloseProgress"); }
    void ShowJobError(int code, std::string_view caption) override {
        errors.push_back(code);
        errorCaption = caption;
    }

    platform::DrawDevice* device = nullptr;
    bool hasPrinter = true;
    int bandResult = 1;
    int cancelAtPump = 0;
    int pumps = 0;
    int lastPercent = -1;
    std::string progressName;
    std::string errorCaption;
    std::vector<std::string> calls;
    std::vector<int> errors;
};

// A 420 x 297 mm drawing at scale 1.
class PrintJob : public print_test::PageFixture {
protected:
    // The same 420 x 297 mm goes into the context, the paper limits, the tile window and the
    // header, and these have to agree. The logical height keeps the proportion of the width: 30000
    // * 297 / 420 is 21214 after the fraction is dropped.
    void SetUp() override {
        PageFixture::SetUp();
        m_context.SetPaper({0, 0, 420, 297, 420, 297, 30000, 21214});
        m_print.paperLimits = {0, 0, 420, 297, 420, 297};
        m_print.tileWindow = m_print.paperLimits;
        m_print.logicalExtentX = 30000;
        m_print.logicalExtentY = 21214;
        m_print.header.paperWidth = 420;
        m_print.header.paperHeight = 297;
        m_print.header.scaleDenominator = 1;
        m_print.header.scaleNumerator = 1;
        m_print.paperHeight = 297;
        m_settings.selectSize = 0;
        m_host.device = &m_device;
    }

    PrintJobResult Print() {
        // The second argument 0 asks for a real print; with 1 the same function calls the host's
        // preview instead. The path carries directories so that the tests can see that only its
        // last part reaches the title and the progress dialog.
        return print::PrintDrawing(m_host, 0, nullptr, m_print, m_settings, "/home/u/plan.vkt");
    }

    // The spooler calls, without the progress dialog.
    std::vector<std::string> Spooled() const {
        std::vector<std::string> calls;
        for (const std::string& call : m_host.calls) {
            // The host logs CloseProgress into the list that the printer also uses, so it is
            // filtered out by its text. A "Preview" entry would stay in the result.
            if (call != "CloseProgress") {
                calls.push_back(call);
            }
        }
        return calls;
    }

    print::PrintSettings m_settings;
    FakeJobHost m_host;
};

using Calls = std::vector<std::string>;
const std::string Start = "StartDoc Corvex - plan.vkt";

TEST(PrintLayout, TilesFollowThePrintedSizeAndCutTheLastColumnAndRow) {
    struct Case {
        double width, height, pageWidth, pageHeight;
        size_t columns, rows;
        double lastColumnWorld;
        int32_t lastColumnPixels;
    };
    // Pixels are ten per millimetre here. For 420 mm on 287 mm pages the second column keeps 420 -
    // 287 = 133 mm, or 1330 pixels; for 840 mm two full columns take 574 mm and the third keeps
    // 266 mm.
    const Case cases[] = {
        {420, 297, 287, 200, 2, 2, 133, 1330},   // two by two, cut at 133 mm
        {420, 297, 210, 148.5, 2, 2, 210, 2100}, // exact multiples: no extra column or row
        {297, 420, 287, 200, 2, 3, 10, 100},     // rotated paper
        {840, 594, 287, 200, 3, 3, 266, 2660},   // actual size at scale 2
        {100, 50, 287, 200, 1, 1, 100, 1000},    // smaller than a page
    };
    for (const Case& c : cases) {
        print::TileLayout layout;
        ASSERT_TRUE(print::LayOutTiles(
            c.width, c.height, c.pageWidth, c.pageHeight, static_cast<int32_t>(c.pageWidth * 10),
            static_cast<int32_t>(c.pageHeight * 10), c.width, c.height, layout));
        SCOPED_TRACE(c.width);
        EXPECT_EQ(layout.columns.size(), c.columns);
        EXPECT_EQ(layout.rows.size(), c.rows);
        EXPECT_NEAR(layout.columns.back().world, c.lastColumnWorld, 1e-9);
        EXPECT_EQ(layout.columns.back().pixels, c.lastColumnPixels);
    }
}

TEST(PrintLayout, PagesWithoutSizeOrAbsurdLayoutsGiveNoTiles) {
    print::TileLayout layout;
    // A drawing without width is a valid layout with no columns, whereas a page without width is a
    // failure.
    EXPECT_TRUE(print::LayOutTiles(0, 297, 287, 200, 2870, 2000, 420, 297, layout));
    EXPECT_TRUE(layout.columns.empty());
    EXPECT_FALSE(print::LayOutTiles(420, 297, 0, 200, 0, 2000, 420, 297, layout));
    // About 3.5 billion columns would be needed. The layout is refused, and the check below
    // requires that no partial columns or rows are left in the output.
    EXPECT_FALSE(print::LayOutTiles(1e12, 297, 287, 200, 2870, 2000, 420, 297, layout));
    EXPECT_TRUE(layout.columns.empty() && layout.rows.empty());
}

// Two tiles have content, yet the document holds a single page. The progress must still end at 100
// although the other tile is skipped.
TEST_F(PrintJob, WithoutDivisionOnlyTheFirstTileWithContentIsPrinted) {
    Add(LineRecord(300, 250, 310, 250, OnLayer())); // top right tile
    Add(LineRecord(10, 10, 20, 10, OnLayer()));     // bottom left tile
    EXPECT_EQ(Print(), PrintJobResult::Done);
    EXPECT_EQ(Spooled(), (Calls{Start, "StartPage", "EndPage", "EndDoc"}));
    EXPECT_EQ(m_host.progressName, "plan.vkt");
    EXPECT_EQ(m_host.lastPercent, 100);
}

TEST_F(PrintJob, WithoutDivisionAnEmptyFirstRowPrintsTheFirstTileWithContentBelowIt) {
    Add(LineRecord(300, 250, 310, 250, OnLayer()));
    EXPECT_EQ(Print(), PrintJobResult::Done);
    EXPECT_EQ(Spooled(), (Calls{Start, "StartPage", "EndPage", "EndDoc"}));
    // The tile is the last of the second row: the line lands 13 mm right of its left edge.
    const auto lines = Polylines();
    ASSERT_FALSE(lines.empty());
    // The second column starts at 287 mm, so the line at 300 mm lies 13 mm into it, which is 130
    // pixels.
    EXPECT_EQ(lines.front().front().x, 130);
}

TEST_F(PrintJob, WithDivisionEveryTileWithContentBecomesAPage) {
    m_settings.division = 1;
    Add(LineRecord(300, 250, 310, 250, OnLayer()));
    Add(LineRecord(10, 10, 20, 10, OnLayer()));
    EXPECT_EQ(Print(), PrintJobResult::Done);
    EXPECT_EQ(Spooled(), (Calls{Start, "StartPage", "EndPage", "StartPage", "EndPage", "EndDoc"}));
    // The log would otherwise still hold the first job's calls and spoil the count below. The two
    // short lines stay in the drawing.
    m_host.calls.clear();
    Add(LineRecord(0, 0, 420, 297, OnLayer())); // the diagonals cross all four tiles
    Add(LineRecord(0, 297, 420, 0, OnLayer()));
    EXPECT_EQ(Print(), PrintJobResult::Done);
    // Four tiles give StartDoc, four pairs of StartPage and EndPage, and EndDoc: 1 + 8 + 1 = 10.
    EXPECT_EQ(Spooled().size(), 10u);
}

// A grid of lines 10 mm apart reaches every tile, so every tile is a page with Division.
TEST_F(PrintJob, PagesFollowDivisionRotationAndActualSizeOnCopiesOfTheFrozenState) {
    for (int k = 0; k <= 42; ++k) {
        Add(LineRecord(k * 10, 0, k * 10, 297, OnLayer()));
    }
    for (int k = 0; k <= 29; ++k) {
        Add(LineRecord(0, k * 10 + 5, 420, k * 10 + 5, OnLayer()));
    }
    struct Case {
        int16_t division, rotate, selectSize;
        double scale;
        size_t pages;
    };
    // With Division the pages are columns times rows: 420 x 297 gives 2 * 2, the rotated 297 x 420
    // gives 2 * 3, and 840 x 594 gives 3 * 3. The same drawing without Division gives one page.
    const Case cases[] = {
        {1, 0, 0, 1, 4},                  // 420 x 297 mm on 287 x 200 mm pages
        {0, 0, 0, 1, 1}, {1, 1, 0, 1, 6}, // 297 x 420 mm
        {1, 0, 2, 2, 9},                  // 840 x 594 mm
        {1, 0, 0, 2, 4},                  // full paper ignores the scale
    };
    for (const Case& c : cases) {
        m_settings.division = c.division;
        m_settings.rotate = c.rotate;
        m_settings.selectSize = c.selectSize;
        m_print.header.scaleNumerator = c.scale;
        for (int run = 0; run < 2; ++run) { // a second run lays out the same pages
            m_host.calls.clear();
            EXPECT_EQ(Print(), PrintJobResult::Done);
            const Calls calls = Spooled();
            SCOPED_TRACE(testing::Message() << "case " << &c - cases << " run " << run);
            EXPECT_EQ(static_cast<size_t>(std::count(calls.begin(), calls.end(), "StartPage")),
                      c.pages);
        }
        // The job must rotate and scale its own copies. If a swapped or doubled width were left in
        // m_print, the second run and the following cases would start from it.
        EXPECT_EQ(m_print.header.paperWidth, 420);
        EXPECT_EQ(m_print.paperLimits.width, 420);
    }
}

TEST_F(PrintJob, NothingIsSentWhenNoTileHasContent) {
    Add(LineRecord(10, 10, 20, 10, OnLayer(3)));
    // The flags are indexed from 0, so pen 3 is entry 2.
    m_print.penFlags[2] = 0; // pen 3 is not printed
    EXPECT_EQ(Print(), PrintJobResult::NothingToPrint);
    // Not even StartDoc may appear, so the job has to know that no tile has content before it
    // opens the document.
    EXPECT_EQ(Spooled(), Calls{});
    EXPECT_TRUE(m_host.errors.empty());
}

// The order matters: the open page is ended first, then the document is aborted, and no EndDoc
// follows. The user sees code -2 under the file name.
TEST_F(PrintJob, CancelDuringAPageEndsThePageAndAbortsTheDocument) {
    m_settings.division = 1;
    m_host.cancelAtPump = 1;
    Add(LineRecord(0, 0, 420, 297, OnLayer()));
    Add(LineRecord(0, 297, 420, 0, OnLayer()));
    EXPECT_EQ(Print(), PrintJobResult::Cancelled);
    EXPECT_EQ(Spooled(), (Calls{Start, "StartPage", "EndPage", "AbortDoc"}));
    EXPECT_EQ(m_host.errors, std::vector<int>{-2});
    EXPECT_EQ(m_host.errorCaption, "plan.vkt");
}

// Unlike a cancel, a failed band leaves the document without EndDoc or AbortDoc; only the page
// that was started is closed.
TEST_F(PrintJob, ABandFailureShowsItsCodeAndNeitherEndsNorAbortsTheDocument) {
    m_host.bandResult = -4;
    Add(LineRecord(10, 10, 20, 10, OnLayer()));
    EXPECT_EQ(Print(), PrintJobResult::Failed);
    EXPECT_EQ(Spooled(), (Calls{Start, "StartPage", "EndPage"}));
    EXPECT_EQ(m_host.errors, std::vector<int>{-4});
    EXPECT_EQ(print::PrintJobErrorText(-4), "スプール用のディスク容量不足");
}

TEST_F(PrintJob, NoPrinterEndsSilentlyAndThePreviewDrawsNothingHere) {
    Add(LineRecord(10, 10, 20, 10, OnLayer()));
    m_host.hasPrinter = false;
    EXPECT_EQ(Print(), PrintJobResult::NoDevice);
    // The preview is asked for while the host still has no printer, so this path must not depend
    // on one. Neither call may log a CloseProgress.
    EXPECT_EQ(print::PrintDrawing(m_host, 1, nullptr, m_print, m_settings, ""),
              PrintJobResult::Preview);
    EXPECT_EQ(m_host.calls, Calls{"Preview"});
    EXPECT_TRUE(m_host.errors.empty());
}

TEST(PrintJobTexts, TitleErrorTextsAndProgress) {
    EXPECT_EQ(print::PrintJobTitle("/a/b/plan.vkt"), "Corvex - plan.vkt");
    EXPECT_EQ(print::PrintJobTitle(""), "Corvex - ");
    std::string longName(300, 'x');
    // The title's prefix takes 9 bytes, so this character fills bytes 253 to 255 counted from 0.
    // Cutting at 255 bytes would split it, so the title ends before it at 253 bytes, of which 244
    // belong to the file name.
    longName.replace(244, 3, "\xe5\x9b\xb3"); // a three-byte character across byte 255
    const std::string title = print::PrintJobTitle(longName);
    EXPECT_EQ(title.size(), 253u);
    EXPECT_EQ(print::TitleFileName(title).size(), 244u);
    // Codes without a text of their own, zero and positive ones included, share the general
    // message.
    for (int code : {0, 12345, 7}) {
        EXPECT_EQ(print::PrintJobErrorText(code), "エラーが発生しました");
    }
    EXPECT_EQ(print::PrintJobErrorText(-2), "印刷を中止しました");
    print::PrintSettings settings;
    settings.penSort = 1;
    settings.division = 1;
    // The work done is 12 * 10 * 2 = 240, half of the 12 * 10 * 4 = 480 that four tiles need.
    // Without Division the four tiles no longer count in full and the same 240 gives 100. The last
    // call has nothing to count and must give 0 instead of dividing by zero.
    EXPECT_EQ(print::PrintProgressPercent(12 * 10 * 2, settings, 4, 10), 50);
    settings.division = 0;
    EXPECT_EQ(print::PrintProgressPercent(12 * 10 * 2, settings, 4, 10), 100);
    EXPECT_EQ(print::PrintProgressPercent(5, settings, 4, 0), 0);
}

} // namespace
