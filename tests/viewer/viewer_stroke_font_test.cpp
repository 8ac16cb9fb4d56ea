/*
 * Checks loading a stroke font from a missing, an empty and a valid file, in that order on one
 * path. The loaded font and the installed host are process-wide, so both are cleared around the
 * test, and the recording host collects the error codes.
 */
#include "viewer/viewer_stroke_font.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/model/drawing_host.h"
#include "engine/model/stroke_font.h"
#include "tests/engine/model/drawing_test_support.h"
#include "tests/support/synthetic_stroke_font.h"

namespace viewer {
namespace {

class ViewerStrokeFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        model::FreeStrokeFont();
        model::InstallDrawingHost(&m_host);
        m_path = std::filesystem::path(::testing::TempDir()) / "viewer_stroke_font.QFX";
        std::filesystem::remove(m_path);
    }
    void TearDown() override {
        model::FreeStrokeFont();
        model::InstallDrawingHost(nullptr);
        std::filesystem::remove(m_path);
    }
    void Write(const std::vector<uint8_t>& image) {
        // The temporary stream closes at the end of the statement, so the bytes are on file before
        // the next load.
        std::ofstream(m_path, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()),
                   static_cast<std::streamsize>(image.size()));
    }

    model::testing::RecordingHost m_host;
    std::filesystem::path m_path;
};

TEST_F(ViewerStrokeFontTest, MissingFileFailsSilentlyAnUnreadableOneWithTheMemoryError) {
    EXPECT_EQ(ViewerLoadStrokeFont(m_path), 1);
    EXPECT_TRUE(m_host.m_errors.empty());
    Write({});
    EXPECT_EQ(ViewerLoadStrokeFont(m_path), 1);
    // Both failures return 1; only the recorded code, present exactly once, tells the empty file
    // from the missing one.
    EXPECT_EQ(m_host.m_errors, std::vector<int>{-11});
    Write(test_support::StrokeFontImage({{0x2422, {0x1830}}}));
    EXPECT_EQ(ViewerLoadStrokeFont(m_path), 0);
    EXPECT_EQ(model::LoadStrokeGlyph(0x2422), 1);
}

} // namespace
} // namespace viewer
