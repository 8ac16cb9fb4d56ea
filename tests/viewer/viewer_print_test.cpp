// The viewer's page renderer on a recording page, its print settings of section "Print" and its
// job title.

#include "viewer/viewer_print.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/display/display_layer.h"
#include "engine/model/element_side_tables.h"
#include "platform/ini_file.h"
#include "platform/profile.h"
#include "print/output_dialog_model.h"
#include "print/print_state.h"
#include "tests/engine/display/dib_blocks.h"
#include "tests/print/fake_printer.h"
#include "tests/viewer/viewer_render_fixture.h"

namespace viewer {
namespace {

namespace fs = std::filesystem;

constexpr int PageRows = 1000;

// A path of pen 2 from (10, 10) to (50, 10) to (50, 40) on the fixture's 300 x 200 paper, frozen
// for a print whose tile is the left half of the paper at 1 pixel per unit.
class ViewerPageTest : public testing::ViewerRenderFixture {
protected:
    void SetUp() override {
        ViewerRenderFixture::SetUp();
        ViewerPrintState().view = nullptr;
        Look(0, 0, 1);
        AddVertex(10, 10, 0);
        AddVertex(50, 10, 0);
        AddVertex(50, 40, 0);
        print::FreezePrintState(m_print, State(), {});
        m_print.drawRequest = m_request;
        Tile(0, 0, 150, 200);
        m_job.printDC = &m_page;
        m_job.vertRes = PageRows;
    }
    void Tile(double x0, double y0, double x1, double y1) {
        m_print.tileWindow = {x0, y0, x1, y1, x1 - x0, y1 - y0};
        const int width = static_cast<int>(x1 - x0);
        const int height = static_cast<int>(y1 - y0);
        m_print.tileDeviceRect = {0, 0, width, height, width, height};
    }
    std::vector<platform::DrawCall> Lines() const {
        return m_page.CallsOf(platform::DrawCallKind::Polyline);
    }

    print::PrintState m_print;
    print::PrintJobState m_job;
    platform::RecordingDevice m_page;
};

TEST_F(ViewerPageTest, TheCountPassFindsContentOnlyOnTilesThePathReaches) {
    struct Case {
        double x0;
        double x1;
        int16_t result;
        int16_t content;
    };
    for (const Case& c : {Case{0, 150, -1, 1}, Case{150, 300, 0, 0}}) {
        Tile(c.x0, 0, c.x1, 200);
        m_job.countOnly = true;
        m_job.tileHasContent = 0;
        EXPECT_EQ(RenderViewerPage(m_print, m_job, nullptr), c.result) << c.x0;
        EXPECT_EQ(m_job.tileHasContent, c.content) << c.x0;
    }
    EXPECT_TRUE(m_page.Calls().empty());
    EXPECT_EQ(m_job.pageCounter, 0);
    Tile(0, 0, 0, 200);
    EXPECT_EQ(RenderViewerPage(m_print, m_job, nullptr), -1); // no area
}

// The tile's lower-left corner sits at the page's offset from its lower-left corner, and the
// drawing state is as it was afterwards.
TEST_F(ViewerPageTest, ADrawnPageShowsThePathAtTheTilesPlaceInBlackWhenMonochrome) {
    const model::ViewState view = State().view;
    display::Layer().screenColors[0] = platform::White;
    m_print.settings.monochrome = 1;
    m_job.offX = 5;
    m_job.offY = 7;
    EXPECT_EQ(RenderViewerPage(m_print, m_job, nullptr), 0);
    EXPECT_EQ(m_job.pageCounter, 1);
    const auto lines = Lines();
    ASSERT_FALSE(lines.empty());
    const std::vector<platform::DevicePoint> expected = {
        {15, PageRows - 17}, {55, PageRows - 17}, {55, PageRows - 47}};
    EXPECT_EQ(lines.front().points, expected);
    EXPECT_EQ(lines.front().pen.color, platform::Black);
    EXPECT_EQ(State().view.worldWindow.x1, view.worldWindow.x1);
    EXPECT_EQ(display::Layer().screenColors[0], platform::White);
    EXPECT_EQ(display::Layer().outputKind, display::OutputScreen);
}

// Pens are as wide as the print settings say, in the page's dots per millimetre.
TEST_F(ViewerPageTest, ColourPagesUseTheToolsColoursAndUncheckedPensPrintNothing) {
    m_print.settings.monochrome = 0;
    m_print.settings.width[1] = 0.5;
    display::Layer().lineWidthDisplay = 1;
    m_job.pageWidthPixels = 2870;
    m_job.pageWidthMm = 287;
    RenderViewerPage(m_print, m_job, nullptr);
    ASSERT_FALSE(Lines().empty());
    EXPECT_EQ(Lines().front().pen.color, ViewerPenColor(2));
    EXPECT_EQ(Lines().front().pen.width, 5);
    EXPECT_EQ(display::Layer().lineWidthDisplay, 1);

    m_page = platform::RecordingDevice();
    m_print.penFlags[1] = 0;
    RenderViewerPage(m_print, m_job, nullptr);
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(State().document.layerDisplay.IsPenShown(2));
}

// With pen order the page is drawn pen by pen, pen 1 first; without, in the path's order.
TEST_F(ViewerPageTest, PenOrderDrawsThePensOneAfterAnother) {
    AddVertex(60, 10, 0, FeedMoveLineType, 7);
    AddVertex(70, 20, 0, FeedMoveLineType, 3);
    print::FreezePrintState(m_print, State(), {});
    m_print.drawRequest = m_request;
    Tile(0, 0, 150, 200);
    m_print.settings.monochrome = 0;
    for (const int16_t penOrder : {0, 1}) {
        SCOPED_TRACE(penOrder);
        m_page = platform::RecordingDevice();
        m_print.settings.penSort = penOrder;
        EXPECT_EQ(RenderViewerPage(m_print, m_job, nullptr), 0);
        std::vector<platform::Color> colours;
        for (const platform::DrawCall& line : Lines()) {
            if (colours.empty() || colours.back() != line.pen.color) {
                colours.push_back(line.pen.color);
            }
        }
        const std::vector<platform::Color> pathOrder = {ViewerPenColor(2), ViewerPenColor(7),
                                                        ViewerPenColor(3)};
        const std::vector<platform::Color> penByPen = {ViewerPenColor(2), ViewerPenColor(3),
                                                       ViewerPenColor(7)};
        EXPECT_EQ(colours, penOrder != 0 ? penByPen : pathOrder);
    }
}

// A rapid move prints dashed as the screen shows it: on a page of 10 dots a millimetre each bit
// of its pattern spans the dots of one screen pixel, so its dashes are strokes with gaps between
// them rather than single dots that a printer runs together into a solid line.
TEST_F(ViewerPageTest, RapidMovesPrintAsDashesOfScreenPixels) {
    AddVertex(130, 40, 0, RapidMoveLineType);
    print::FreezePrintState(m_print, State(), {});
    m_print.drawRequest = m_request;
    Tile(0, 0, 150, 200);
    m_job.pageWidthPixels = 2870;
    m_job.pageWidthMm = 287;
    ASSERT_EQ(RenderViewerPage(m_print, m_job, nullptr), 0);
    std::vector<platform::DrawCall> dashes;
    std::optional<platform::DevicePoint> from;
    for (const platform::DrawCall& call : m_page.Calls()) {
        if (call.kind == platform::DrawCallKind::MoveTo) {
            from = call.points.front();
        } else if (call.kind == platform::DrawCallKind::LineTo && from &&
                   from->y == PageRows - 40 && call.points.front().y == PageRows - 40 &&
                   from->x >= 50) {
            dashes.push_back(call);
            dashes.back().points.insert(dashes.back().points.begin(), *from);
        }
    }
    EXPECT_TRUE(m_page.CallsOf(platform::DrawCallKind::SetPixel).empty());
    ASSERT_GE(dashes.size(), 5u);
    const int unit = 2; // 25.4 / 96 mm at 10 dots a millimetre
    for (size_t i = 0; i + 1 < dashes.size(); ++i) {
        const int gap = dashes[i + 1].points[0].x - dashes[i].points[1].x;
        EXPECT_GE(gap, 2 * unit) << i;
        EXPECT_EQ(dashes[i].pen.width, unit) << i;
    }
    EXPECT_EQ(ViewerState().dashUnit, 1);
}

// The hooks of a running job: each pump notes what the display layer drew on meanwhile, and the
// pump given cancels the job.
class RecordingHooks final : public print::PrintJobHooks {
public:
    RecordingHooks(print::PrintJobState& job, int cancelAt) : m_job(job), m_cancelAt(cancelAt) {}
    void PumpMessages() override {
        ++pumps;
        devicesSeen.push_back(display::Layer().currentDrawDC);
        outputsSeen.push_back(display::Layer().outputKind);
        if (pumps == m_cancelAt) {
            m_job.aborted = true;
        }
    }
    void ShowProgress(int32_t value) override { shown.push_back(value); }

    int pumps = 0;
    std::vector<platform::DrawDevice*> devicesSeen;
    std::vector<int16_t> outputsSeen;
    std::vector<int32_t> shown;

private:
    print::PrintJobState& m_job;
    int m_cancelAt;
};

// A page of a long path asks for the cancel all along the walk, not once per pass: the second
// pump ends the page within the records after it, and while the windows run the display layer
// draws on the screen's device as the screen does, not on the page.
TEST_F(ViewerPageTest, CancelAndProgressAreAskedAlongThePage) {
    for (int n = 0; n < 3000; ++n) {
        AddVertex(10 + (n % 2) * 100, 10 + n * 0.05, 0);
    }
    print::FreezePrintState(m_print, State(), {});
    m_print.drawRequest = m_request;
    Tile(0, 0, 150, 200);
    platform::DrawDevice* const screen = display::Layer().currentDrawDC;
    {
        RecordingHooks hooks(m_job, 0);
        m_job.hooks = &hooks;
        EXPECT_EQ(RenderViewerPage(m_print, m_job, nullptr), 0);
        EXPECT_GE(hooks.pumps, 3003 / 256);
        EXPECT_EQ(hooks.devicesSeen, std::vector<platform::DrawDevice*>(hooks.pumps, screen));
        EXPECT_EQ(hooks.outputsSeen, std::vector<int16_t>(hooks.pumps, display::OutputScreen));
        ASSERT_FALSE(hooks.shown.empty());
        EXPECT_TRUE(std::is_sorted(hooks.shown.begin(), hooks.shown.end()));
        EXPECT_GT(hooks.shown.back(), 2500);
    }
    size_t whole = 0;
    for (const platform::DrawCall& line : Lines()) {
        whole += line.points.size();
    }
    m_page = platform::RecordingDevice();
    m_job.aborted = false;
    RecordingHooks cancelling(m_job, 2);
    m_job.hooks = &cancelling;
    EXPECT_EQ(RenderViewerPage(m_print, m_job, nullptr), -1);
    EXPECT_EQ(cancelling.pumps, 2);
    size_t drawn = 0;
    for (const platform::DrawCall& line : Lines()) {
        drawn += line.points.size();
    }
    EXPECT_GT(drawn, 0u);
    EXPECT_LT(drawn, whole / 2);
    EXPECT_EQ(display::Layer().currentDrawDC, screen);
    m_job.hooks = nullptr;
}

// A tile of 40000 dots across (an A1 sheet at 1200 dots per inch) is drawn in pieces that the
// view's 16-bit pixel fields hold: the path reaches its place beyond 32767 dots whole.
TEST_F(ViewerPageTest, ATileWiderThanSixteenBitsIsDrawnInPieces) {
    AddVertex(250, 10, 0);
    print::FreezePrintState(m_print, State(), {});
    m_print.drawRequest = m_request;
    m_print.tileWindow = {0, 0, 300, 200, 300, 200};
    m_print.tileDeviceRect = {0, 0, 40000, 200, 40000, 200};
    m_page = platform::RecordingDevice({0, 0, 65536, 65536});
    EXPECT_EQ(RenderViewerPage(m_print, m_job, nullptr), 0);
    int32_t least = INT32_MAX;
    int32_t most = INT32_MIN;
    for (const platform::DrawCall& line : Lines()) {
        for (const platform::DevicePoint& p : line.points) {
            least = std::min(least, p.x);
            most = std::max(most, p.x);
        }
    }
    // (10, y) at 133.3 dots a unit to (250, 10) at 33333 dots.
    EXPECT_NEAR(least, 1333, 2);
    EXPECT_NEAR(most, 33333, 2);
}

// A bitmap prints in the box of its corners; with the path's projection from above that is its
// own box on the tile.
TEST_F(ViewerPageTest, BitmapsPrintInTheirBox) {
    const std::vector<uint8_t> dib = test_support::Checker24().Bytes();
    const uint32_t block = model::GlobalBitmapBlocks().Add(std::vector<uint8_t>(dib));
    Add(test_support::Bitmap(20, 30, 60, 50, block));
    print::FreezePrintState(m_print, State(), {});
    m_print.drawRequest = m_request;
    Tile(0, 0, 150, 200);
    EXPECT_EQ(RenderViewerPage(m_print, m_job, nullptr), 0);
    const std::vector<platform::DrawCall> images =
        m_page.CallsOf(platform::DrawCallKind::StretchImage);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].rect.left, 20);
    EXPECT_EQ(images[0].rect.right, 60);
    EXPECT_EQ(images[0].rect.top, PageRows - 50);
    EXPECT_EQ(images[0].rect.bottom, PageRows - 30);
    // A tile the picture does not reach has no content from it.
    m_job.countOnly = true;
    Tile(200, 100, 300, 200);
    EXPECT_EQ(RenderViewerPage(m_print, m_job, nullptr), 0);
    model::GlobalBitmapBlocks().Free(block);
}

// The job of the main program with the viewer's renderer and title, on a printer whose page
// holds 287 x 200 mm: the 300 x 200 mm paper takes two pages side by side.
class ViewerJobTest : public ViewerPageTest, public print::PrintJobHost {
protected:
    void SetUp() override {
        ViewerPageTest::SetUp();
        State().document.header.paperWidth = 300;
        State().document.header.paperHeight = 200;
        print::FreezePrintState(m_print, State(), {});
        m_print.drawRequest = m_request;
        m_settings.magnification = 100;
        m_settings.selectSize = 0;
    }
    print::PrintJobResult Run() {
        return print::PrintDrawing(*this, 0, nullptr, m_print, m_settings, "/data/PREVIEW.DAT",
                                   ViewerPrintJobStyle());
    }
    int Pages() const {
        return static_cast<int>(
            std::count(m_calls.begin(), m_calls.end(), std::string("StartPage")));
    }

    std::unique_ptr<print::PrinterDevice> CreatePrinter() override {
        return std::make_unique<print_test::FakePrinter>(m_calls, m_page);
    }
    void StartPreview() override { ++m_previews; }
    bool OpenProgress(std::string_view) override { return true; }
    void ShowProgress(int) override {}
    bool PumpMessages() override { return m_cancel; }
    void CloseProgress() override {}
    void ShowJobError(int code, std::string_view caption) override {
        m_errors.push_back(std::string(print::PrintJobErrorText(code)) + "|" +
                           std::string(caption));
    }

    print::PrintSettings m_settings;
    std::vector<std::string> m_calls;
    std::vector<std::string> m_errors;
    int m_previews = 0;
    bool m_cancel = false;
};

TEST_F(ViewerJobTest, OnlyPagesWithContentAreSentAndTheTitleHoldsTheWholePath) {
    struct Case {
        bool division;
        bool farPiece; // a second piece of path on the right-hand page
        int pages;
    };
    for (const Case& c :
         {Case{false, false, 1}, Case{true, false, 1}, Case{false, true, 1}, Case{true, true, 2}}) {
        SCOPED_TRACE(::testing::Message() << c.division << c.farPiece);
        if (c.farPiece && List().recordCount == 3) {
            AddVertex(295, 100, 0, 1);
            AddVertex(298, 150, 0);
            print::FreezePrintState(m_print, State(), {});
            m_print.drawRequest = m_request;
        }
        m_settings.division = c.division ? 1 : 0;
        m_calls.clear();
        EXPECT_EQ(Run(), print::PrintJobResult::Done);
        EXPECT_EQ(Pages(), c.pages);
        ASSERT_FALSE(m_calls.empty());
        EXPECT_EQ(m_calls.front(), "StartDoc KESTREL CAD - /data/PREVIEW.DAT");
        EXPECT_EQ(m_calls.back(), "EndDoc");
    }
    EXPECT_TRUE(m_errors.empty());
}

// Turned, the 300 x 200 mm paper stands 200 x 300 mm on two pages one above the other: the
// path's x runs up the first page and its y to the left.
TEST_F(ViewerJobTest, RotateTurnsThePrintAQuarterToTheLeft) {
    m_settings.rotate = 1;
    EXPECT_EQ(Run(), print::PrintJobResult::Done);
    EXPECT_EQ(Pages(), 1);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<platform::DevicePoint> expected = {{1900, 1900}, {1900, 1500}, {1600, 1500}};
    ASSERT_EQ(lines[0].points.size(), expected.size());
    for (size_t n = 0; n < expected.size(); ++n) {
        EXPECT_NEAR(lines[0].points[n].x, expected[n].x, 1) << n;
        EXPECT_NEAR(lines[0].points[n].y, expected[n].y, 1) << n;
    }
}

// The command's host: the test's printer and a dialog answered with OK as it opens.
class AcceptingHost final : public ViewerPrintHost {
public:
    explicit AcceptingHost(print::PrintJobHost& job) : m_job(job) {}

    std::unique_ptr<print::PrinterDevice> CreatePrinter() override { return m_job.CreatePrinter(); }
    void StartPreview() override { m_job.StartPreview(); }
    bool OpenProgress(std::string_view caption) override { return m_job.OpenProgress(caption); }
    void ShowProgress(int percent) override { m_job.ShowProgress(percent); }
    bool PumpMessages() override { return m_job.PumpMessages(); }
    void CloseProgress() override { m_job.CloseProgress(); }
    void ShowJobError(int code, std::string_view caption) override {
        m_job.ShowJobError(code, caption);
    }
    std::string PrinterText() override { return "Office - ipp"; }
    int PrintCopies() override { return 1; }
    void SetPrintCopies(int) override {}
    bool RunPrintDialog(print::PrintOptionsDialogModel& dialog) override {
        dialog.OnInitDialog();
        return dialog.OnOK();
    }
    std::string DocumentPath() override { return "/data/PREVIEW.DAT"; }

private:
    print::PrintJobHost& m_job;
};

// A fitted view's paper is a square about the path; printed full size on the 300 x 200 mm
// drawing paper, the path keeps its shape: 10 dots a unit both ways.
TEST_F(ViewerJobTest, TheCommandPrintsTheFittedSquareWithoutStretchingIt) {
    std::string folder = ::testing::TempDir() + "viewer_print_command_XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    platform::IniFile profile(fs::path(folder) / "lumora.ini");
    platform::AttachProfile(&profile);
    platform::ProfilePutText("Print", "Monochrome", "OFF"); // the axis letters print apart
    State().document.paperLimits = {0, 0, 200, 200, 200, 200};
    AcceptingHost host(*this);
    EXPECT_EQ(ViewerPrintCommand(host, nullptr), print::DialogOk);
    platform::AttachProfile(nullptr);
    fs::remove_all(folder);
    const print::PrintWindow& paper = ViewerPrintState().frozen.paperLimits;
    EXPECT_DOUBLE_EQ(paper.x0, -50);
    EXPECT_DOUBLE_EQ(paper.width, 300);
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    for (const platform::DrawCall& line : Lines()) {
        if (line.pen.color != ViewerPenColor(2)) {
            continue;
        }
        for (const platform::DevicePoint& point : line.points) {
            left = std::min(left, point.x);
            right = std::max(right, point.x);
            top = std::min(top, point.y);
            bottom = std::max(bottom, point.y);
        }
    }
    EXPECT_NEAR(right - left, 400, 1); // 40 units across
    EXPECT_NEAR(bottom - top, 300, 1); // 30 units up
}

// Mode 1 starts the preview and nothing else.
TEST_F(ViewerJobTest, ACancelAbortsTheJobWithTheWholePathAsCaption) {
    m_cancel = true;
    EXPECT_EQ(Run(), print::PrintJobResult::Cancelled);
    EXPECT_EQ(m_calls.back(), "AbortDoc");
    EXPECT_EQ(m_errors, std::vector<std::string>{"印刷を中止しました|/data/PREVIEW.DAT"});
    EXPECT_EQ(
        print::PrintDrawing(*this, 1, nullptr, m_print, m_settings, "", ViewerPrintJobStyle()),
        print::PrintJobResult::Preview);
    EXPECT_EQ(m_previews, 1);
}

class ViewerPrintSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string folder = ::testing::TempDir() + "viewer_print_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        m_file.emplace(m_folder / "lumora.ini");
        m_file->Load();
        platform::AttachProfile(&*m_file);
    }
    void TearDown() override {
        platform::AttachProfile(nullptr);
        fs::remove_all(m_folder);
    }

    fs::path m_folder;
    std::optional<platform::IniFile> m_file;
};

TEST_F(ViewerPrintSettingsTest, AProfileWithoutMonochromePrintsBlackAndShortListsReadZeros) {
    ASSERT_TRUE(platform::ProfilePutText("Print", "Width", "0.5,1"));
    ASSERT_TRUE(platform::ProfilePutText("Print", "Offset", "3"));
    print::PrintSettings settings;
    settings.monochrome = 0;
    LoadViewerPrintSettings(settings);
    EXPECT_EQ(settings.monochrome, 1);
    EXPECT_EQ(settings.selectSize, 0);
    EXPECT_EQ(settings.width[0], 0.5);
    EXPECT_EQ(settings.width[1], 1.0);
    EXPECT_EQ(settings.width[2], 0.0);
    EXPECT_EQ(settings.offsetX, 3.0);
    EXPECT_EQ(settings.offsetY, 0.0);
    EXPECT_EQ(settings.sizeWidth, 1189.0);
}

TEST_F(ViewerPrintSettingsTest, TheElevenKeysRoundTripWithoutPenNumbers) {
    print::PrintSettings settings;
    settings.paperNo = 4;
    settings.sizeWidth = 297;
    settings.sizeHeight = 210;
    settings.offsetX = 1.5;
    settings.magnification = 70.7;
    settings.selectSize = 1;
    settings.division = 1;
    settings.monochrome = 0;
    settings.width[3] = 0.25;
    settings.rotate = 1;
    settings.penSort = 1;
    settings.paperSet = 1;
    ASSERT_TRUE(SaveViewerPrintSettings(settings));
    print::PrintSettings read;
    LoadViewerPrintSettings(read);
    EXPECT_EQ(read, settings);
    EXPECT_EQ(platform::ProfileGetText("Print", "Penno", "none", 80), "none");
}

TEST(ViewerPaperWindowTest, TheFittedSquareIsWidenedToTheShapeOfTheDrawingsPaper) {
    const print::PrintWindow square{0, 0, 100, 100, 100, 100};
    const print::PrintWindow wide = ViewerPaperWindow(square, 420, 297);
    EXPECT_NEAR(wide.width, 100 * 420.0 / 297, 1e-9);
    EXPECT_DOUBLE_EQ(wide.height, 100);
    EXPECT_NEAR(wide.x0 + wide.width / 2, 50, 1e-9);
    EXPECT_DOUBLE_EQ(wide.y0, 0);
    const print::PrintWindow tall = ViewerPaperWindow(square, 210, 297);
    EXPECT_DOUBLE_EQ(tall.width, 100);
    EXPECT_NEAR(tall.height, 100 * 297.0 / 210, 1e-9);
    EXPECT_EQ(ViewerPaperWindow(square, 0, 297).width, 100);
}

// A print goes on the page turned only when that shows more of it: A4 landscape on a portrait
// page, not a print that fits either way or one that is as tall as it is wide.
TEST(ViewerPrintFit, ThePageIsTurnedOnlyForAPrintThatShowsMoreOnIt) {
    struct Case {
        PrintedSize print;
        double pageWidth;
        double pageHeight;
        bool turned;
    };
    const Case cases[] = {
        {{297, 210}, 200, 287, true}, {{210, 297}, 200, 287, false}, {{100, 50}, 200, 287, false},
        {{400, 190}, 200, 287, true}, {{300, 300}, 200, 287, false}, {{297, 210}, 287, 200, false},
        {{0, 210}, 200, 287, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrintFitsTurnedPage(c.print, c.pageWidth, c.pageHeight), c.turned)
            << c.print.width << "x" << c.print.height;
    }
}

TEST(ViewerPrintJobTitle, TheWholePathFollowsThePrefixCutAtACharacterBoundary) {
    const print::PrintJobStyle style = ViewerPrintJobStyle();
    EXPECT_EQ(print::PrintJobTitle("/home/u/data/PREVIEW.DAT", style),
              "KESTREL CAD - /home/u/data/PREVIEW.DAT");
    EXPECT_EQ(print::TitleFileName("KESTREL CAD - /home/u/a.nc", style), "/home/u/a.nc");
    std::string path = "/";
    while (path.size() < 300) {
        path += "図";
    }
    const std::string title = print::PrintJobTitle(path, style);
    EXPECT_LE(title.size(), 255u);
    EXPECT_EQ((title.size() - ViewerJobTitlePrefix.size() - 1) % 3, 0u);
}

} // namespace
} // namespace viewer
