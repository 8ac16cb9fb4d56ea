// The preview file of a CAM output, read by the NC reader and drawn by the 3-D loop in the four
// oblique projections, compared whole with its golden image.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/raster_device.h"
#include "tests/platform/raster_art.h"
#include "tests/support/test_paths.h"
#include "tests/viewer/path_recorder.h"
#include "tests/viewer/viewer_render_fixture.h"
#include "viewer/nc_reader.h"
#include "viewer/path_element_sink.h"

namespace viewer {
namespace {

using testing::FakeViewerHost;
using testing::FakeViewerView;

// Reads an NC program into the current element list once, draws that list from four eye points and
// compares the four text pictures, joined into one string, with a stored golden text. The fixture
// supplies document, host and view; each picture goes to a raster device of its own. The pictures
// share the drawing state and the display layer, so each one sets its view direction before it
// takes its transform from that state.
constexpr int ImageSize = 48;
const std::string GoldenPath = test_support::TestDataFolder() + "/viewer/preview_oblique.txt";

// Binary mode keeps line ends as they are stored. A file that can't be opened gives an empty
// string, so a lost golden image shows up as a failed comparison.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class PreviewImageTest : public testing::ViewerRenderFixture {
protected:
    void SetUp() override {
        ViewerRenderFixture::SetUp();
        model::InstallDocumentContextSwap(&m_swap);
        m_host.m_active = &m_view;
        ViewerInitViewWindow(m_view);
    }
    void TearDown() override {
        // The installed pointer refers to a member of this fixture, so it is taken out before the
        // fixture is destroyed.
        model::InstallDocumentContextSwap(nullptr);
        ViewerRenderFixture::TearDown();
    }

    std::string Picture(double ex, double ey, double ez) {
        model::SaveStateToDocument(&m_document);
        ViewerSetViewDirection(ex, ey, ez, 0, 0, 0, nullptr, m_host);
        // Has to be in the state before ViewTransformOf takes the transform from it; the sizes
        // match those of the raster device below.
        State().view.drawingWindow = {0, 0, ImageSize, ImageSize, ImageSize, ImageSize};
        display::ViewTransform view = display::ViewTransformOf(State());
        display::PrepareDisplayLayer(State(), view);
        platform::RasterDevice device(ImageSize, ImageSize);
        display::Layer().currentDrawDC = &device;
        // The range is given by its first and last index, hence recordCount - 1.
        ViewerDrawElements(List(), 0, List().recordCount - 1, m_request);
        const std::map<platform::Color, char> legend = {
            {platform::White, '.'},        {test_support::Blue, 'b'},
            {test_support::Red, 'r'},      {test_support::Green, 'g'},
            {platform::Black, '#'},        {test_support::Orange, 'o'},
            {test_support::Magenta, 'm'},  {test_support::Cyan, 'c'},
            {test_support::Grey, 'y'},     {testing::RapidColor, '-'},
            {testing::AxisLineColor, 'a'},
        };
        return test_support::RasterArt(device, legend);
    }

    ViewerContextSwap m_swap;
    FakeViewerHost m_host;
    FakeViewerView m_view{&m_document};
};

// Set CORVEX_UPDATE_GOLDEN=1 to write the golden image anew (then look at every change).
TEST_F(PreviewImageTest, PreviewFileStandsUprightInTheFourObliqueProjections) {
    CurrentListPathSink elements;
    testing::ErrorRecorder errors;
    ASSERT_EQ(
        ReadNcFile(test_support::TestDataFolder() + "/viewer/preview_program.nc", elements, errors),
        NcReadDone);
    std::string pictures;
    const double eyes[][3] = {{1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}};
    for (const auto& eye : eyes) {
        // The cast gives headings like "eye 1 -1 1"; std::to_string on the double would print
        // 1.000000.
        pictures += "eye " + std::to_string(static_cast<int>(eye[0])) + " " +
                    std::to_string(static_cast<int>(eye[1])) + " " +
                    std::to_string(static_cast<int>(eye[2])) + "\n";
        pictures += Picture(eye[0], eye[1], eye[2]);
    }
    if (std::getenv("CORVEX_UPDATE_GOLDEN") != nullptr) {
        // The temporary stream is flushed and closed at the end of this statement, so the
        // comparison below reads back what was just written and an update run passes.
        std::ofstream(GoldenPath, std::ios::binary) << pictures;
    }
    EXPECT_EQ(pictures, ReadText(GoldenPath));
}

} // namespace
} // namespace viewer
