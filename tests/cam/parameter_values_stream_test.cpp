// Machining values given to a drawing through the parameter change (5102) and the parameter list
// (1590) reach the command stream: the drawing is saved as a native file and run through the CAM
// output road of the shipped G-code machine by drawing_probe; the stream's Z and feed words carry
// the values given and the standard values where "標準" was chosen (a golden file).

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cam/cam_output_params.h"
#include "cam/parameter_change_commands.h"
#include "engine/commands/element_param_dialog.h"
#include "engine/commands/parameter_list_model.h"
#include "engine/files/drawing_file.h"
#include "tests/cam/parameter_command_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/test_paths.h"

namespace cam {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ParameterValuesStreamTest : public ParameterCommandFixture {
protected:
    void SetUp() override {
        ParameterCommandFixture::SetUp();
        std::string folder = ::testing::TempDir() + "parameter_values_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
    }
    void TearDown() override {
        fs::remove_all(m_folder);
        ParameterCommandFixture::TearDown();
    }

    // The drawing as the Save command writes it, with the document's standard values.
    fs::path Save() {
        const CamOutputParams params = CamOutputParams::ConstructorDefaults();
        files::CamParameterTables tables;
        std::copy(params.ints.begin(), params.ints.end(), tables.integers.begin());
        std::copy(params.reals.begin(), params.reals.end(), tables.reals.begin());
        const fs::path path = m_folder / "values.vkt";
        const std::array<uint8_t, files::PreviewBlockBytes> preview{};
        EXPECT_EQ(files::WriteDrawingFile(path, path, preview, files::SaveFilterFor(false), true,
                                          tables, platform::FileAccess::Shared),
                  files::DrawingWritten);
        return path;
    }

    fs::path m_folder;
};

TEST_F(ParameterValuesStreamTest, GivenDepthsAndSpeedsReachTheGCodeStream) {
    Draw({Cut(0, 0, 50, 0), Cut(60, 0, 60, 40), Cut(80, 40, 80, 0)});
    Start(ParameterChangeCommandId);
    m_parameterDialogs.answers.push_back(Typing({{commands::DepthEdit, "1.2"},
                                                 {commands::CutSpeedEdit, "25"},
                                                 {commands::PlungeSpeedEdit, "3"}}));
    Click(25, 0);
    m_parameterDialogs.answers.push_back(Typing({{commands::DepthEdit, "標準"}}));
    Click(60, 20);
    m_parameterDialogs.listAnswers.push_back([](commands::ParameterListModel& list) {
        return list.FinishEdit({4, 2}, "0.8") && list.FinishEdit({4, 4}, "40") &&
               list.FinishEdit({3, 3}, "6");
    });
    Start(ParameterListCommandId);
    ASSERT_EQ(m_parameterDialogs.listsOpened.size(), 1u);

    const fs::path drawing = Save();
    const fs::path stream = m_folder / "CORVEX.TXT";
    const test_support::ProgramRun run = test_support::RunProgram(
        {test_support::BinaryFolder() + "/tests/tools/drawing_probe", "cam", drawing.string(),
         "--pct", test_support::SourceFolder() + "/resources/CORVEX.PCT", "--machine", "GCODE",
         "-o", stream.string()});
    ASSERT_EQ(run.status, 0) << run.out;
    // The golden file keeps its lines without the CR LF the stream writes.
    std::ifstream golden(fs::path(test_support::TestDataFolder()) / "cam" /
                         "parameter_values_gcode.stream");
    std::string expected;
    for (std::string line; std::getline(golden, line);) {
        expected += line + "\r\n";
    }
    EXPECT_EQ(ReadText(stream), expected);
}

} // namespace
} // namespace cam
