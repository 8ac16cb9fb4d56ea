// The viewer's page renderer on a recording page, its print settings of section "Print" and its
// job title.

#include "viewer/viewer_print.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "engine/display/display_layer.h"
#include "platform/ini_file.h"
#include "platform/profile.h"
#include "print/print_state.h"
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

TEST_F(ViewerPageTest, ColourPagesUseTheToolsColoursAndUncheckedPensPrintNothing) {
    m_print.settings.monochrome = 0;
    RenderViewerPage(m_print, m_job, nullptr);
    ASSERT_FALSE(Lines().empty());
    EXPECT_EQ(Lines().front().pen.color, ViewerPenColor(2));

    m_page = platform::RecordingDevice();
    m_print.penFlags[1] = 0;
    RenderViewerPage(m_print, m_job, nullptr);
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(State().document.layerDisplay.IsPenShown(2));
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
