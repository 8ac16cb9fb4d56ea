// The user's road from a drawing to a machine, judged by the standalone G-code interpreter: a
// drawing made with lines and arcs, and a DXF file drawn by another program (lines, an arc, a
// circle and a text), get their machining values through the parameter change (5102), are saved
// and run through drawing_probe's CAM output on the shipped machines that speak millimetre G-code
// (the mill, the preview machine and the tool-changing mill). rs274 reads every stream back; its
// moves must cut each element end to end at its depth with its speeds, without a rapid move into
// or across the work and without an interpreter error. A DXF drawing nobody gave values to is cut
// at the dialog's depth and speeds; with an origin clicked, its cuts and the end position at the
// paper's corner move by the origin alike.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cam/cam_output_params.h"
#include "cam/nc_export.h"
#include "cam/parameter_change_commands.h"
#include "engine/commands/element_param_dialog.h"
#include "engine/files/drawing_file.h"
#include "exchange/bridge/dwg_placement.h"
#include "exchange/bridge/exchange_bridge.h"
#include "exchange/dxf12/dxf_header_extents.h"
#include "exchange/dxf12/dxf_r12_reader.h"
#include "exchange/dxf12/dxf_read_options.h"
#include "tests/cam/parameter_command_fixture.h"
#include "tests/support/road_expectations.h"
#include "tests/support/run_program.h"
#include "tests/support/test_paths.h"

namespace cam {
namespace {

namespace fs = std::filesystem;

using test_support::ExpectationsJson;
using test_support::ExpectedCut;
using test_support::GivenValues;
using test_support::RoadNumber;

class CamRoadTest : public ParameterCommandFixture {
protected:
    void SetUp() override {
        ParameterCommandFixture::SetUp();
        std::string folder = ::testing::TempDir() + "cam_road_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
    }
    void TearDown() override {
        fs::remove_all(m_folder);
        ParameterCommandFixture::TearDown();
    }

    // Picks every element with the parameter change and types its values.
    void GiveValues(const std::vector<ExpectedCut>& cuts) {
        Start(ParameterChangeCommandId);
        for (const ExpectedCut& c : cuts) {
            m_parameterDialogs.answers.push_back(
                Typing({{commands::DepthEdit, RoadNumber(c.values.depth)},
                        {commands::CutSpeedEdit, RoadNumber(c.values.cut)},
                        {commands::PlungeSpeedEdit, RoadNumber(c.values.plunge)}}));
            Click(c.values.pickX, c.values.pickY);
        }
        End();
    }

    // The drawing as the Save command writes it, with the document's standard values.
    fs::path Save(const CamOutputParams& params) {
        files::CamParameterTables tables;
        std::copy(params.ints.begin(), params.ints.end(), tables.integers.begin());
        std::copy(params.reals.begin(), params.reals.end(), tables.reals.begin());
        const fs::path path = m_folder / "road.vkt";
        const std::array<uint8_t, files::PreviewBlockBytes> preview{};
        EXPECT_EQ(files::WriteDrawingFile(path, path, preview, files::SaveFilterFor(false), true,
                                          tables, platform::FileAccess::Shared),
                  files::DrawingWritten);
        return path;
    }

    // The saved drawing through drawing_probe's CAM output on each G-code machine, judged by rs274;
    // settings are the probe's "--set" values, end where the tool must stop (or empty).
    void ExpectInterpreterTracesTheCuts(
        const std::vector<ExpectedCut>& cuts,
        const CamOutputParams& params = CamOutputParams::ConstructorDefaults(),
        const std::vector<std::string>& settings = {}, const std::vector<double>& end = {}) {
        const fs::path drawing = Save(params);
        const fs::path expectations = m_folder / "expected.json";
        std::ofstream(expectations) << ExpectationsJson(cuts, end);
        for (const char* machine : {"GCODE", "PREVIEW", "PNZ630"}) {
            SCOPED_TRACE(machine);
            const fs::path stream = m_folder / (std::string(machine) + ".nc");
            std::vector<std::string> arguments = {
                test_support::BinaryFolder() + "/tests/tools/drawing_probe",
                "cam",
                drawing.string(),
                "--pct",
                test_support::SourceFolder() + "/resources/CORVEX.PCT",
                "--machine",
                machine,
                "-o",
                stream.string()};
            for (const std::string& setting : settings) {
                arguments.insert(arguments.end(), {"--set", setting});
            }
            const test_support::ProgramRun probe = test_support::RunProgram(arguments);
            ASSERT_EQ(probe.status, 0) << probe.out;
            const test_support::ProgramRun judged = test_support::RunProgram(
                {"/usr/bin/python3",
                 test_support::SourceFolder() + "/tests/support/rs274_road_check.py",
                 stream.string(), expectations.string()});
            std::ifstream written(stream, std::ios::binary);
            EXPECT_EQ(judged.out, "ok\n") << "the stream:\n" << written.rdbuf();
            EXPECT_EQ(judged.status, 0);
        }
    }

    void ImportRoadDxf() {
        const std::string file =
            (fs::path(test_support::TestDataFolder()) / "cam" / "road" / "four_elements.dxf")
                .string();
        exchange::DxfExtentsResult extents;
        exchange::DxfImportSheet sheet;
        ASSERT_EQ(exchange::ReadDxfExtents(file, true, extents, sheet), exchange::DxfExtentsDone);
        ASSERT_EQ(exchange::ReadDxfR12(nullptr, file, {}, sheet), exchange::DxfReadDone);
        model::CommitStep(List());
    }

    fs::path m_folder;
};

TEST_F(CamRoadTest, DrawingOfLinesAndArcsIsCutAsDrawn) {
    Draw({Cut(10, 10, 60, 10), Cut(60, 10, 60, 40),
          test_support::ArcRecord(80, 40, 20, 20, 180, -90, 0, {}),
          test_support::ArcRecord(40, 80, 15, 15, 0, 360, 0, {})});
    const std::vector<ExpectedCut> cuts = {
        {false, {10, 10, 60, 10}, 0, 0, {35, 10, 1.5, 20, 4}},
        {false, {60, 10, 60, 40}, 0, 0, {60, 25, 0.8, 25, 3}},
        {true,
         {80, 40, 20, 0},
         180,
         -90,
         {80 - 20 * std::sqrt(0.5), 40 + 20 * std::sqrt(0.5), 1, 10, 2}},
        {true, {40, 80, 15, 0}, 0, 360, {40, 95, 0.5, 15, 5}},
    };
    GiveValues(cuts);
    ExpectInterpreterTracesTheCuts(cuts);
}

// Drawn by ezdxf: its header marks the extents as empty, every element has colour 1.
TEST_F(CamRoadTest, DxfDrawingFromAnotherProgramIsCutAsDrawn) {
    ImportRoadDxf();
    // The sheet fits the elements: its corners, where the output ends, lie by the drawing.
    EXPECT_LT(State().document.paperLimits.x1, 200);
    EXPECT_LT(State().document.paperLimits.y1, 200);
    const std::vector<ExpectedCut> cuts = {
        {false, {10, 10, 60, 10}, 0, 0, {35, 10, 1.5, 20, 4}},
        {true,
         {80, 30, 15, 0},
         0,
         90,
         {80 + 15 * std::sqrt(0.5), 30 + 15 * std::sqrt(0.5), 1, 10, 2}},
        {true, {40, 50, 10, 0}, 0, 360, {40, 60, 0.5, 15, 5}},
    };
    GiveValues(cuts);
    ExpectInterpreterTracesTheCuts(cuts);
}

// Drawn by ezdxf on a 200 x 150 sheet and read through the DWG/DXF database: a line, a ray and a
// construction line. The ray and the construction line end at the sheet; the NC export and the
// CAM streams hold no coordinate beyond it, and rs274 reads them without an error.
TEST_F(CamRoadTest, RaysAndConstructionLinesReachTheMachineOnlyToTheSheet) {
    exchange::ImportRequest request;
    request.path =
        (fs::path(test_support::TestDataFolder()) / "cam" / "road" / "rays.dxf").string();
    request.placementMode = exchange::ShiftPrescanExtents;
    exchange::DxfExtentsResult extents;
    ASSERT_EQ(exchange::ReadDxfExtents(request.path, true, extents, request.sheet),
              exchange::DxfExtentsDone);
    ASSERT_EQ(exchange::ImportExchangeFile(request), exchange::ExchangeDone);
    model::CommitStep(List());
    std::vector<std::array<double, 4>> lines;
    model::ElementRecord record;
    for (int32_t n = 0; n < List().recordCount; ++n) {
        if (model::ReadElement(List(), n, record) == model::ListDone &&
            record.type == model::ElementType::Line) {
            lines.push_back({record.line.x1, record.line.y1, record.line.x2, record.line.y2});
        }
    }
    const std::vector<std::array<double, 4>> expected = {
        {10, 10, 60, 10}, {20, 20, 150, 150}, {200, 100, 0, 100}};
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(lines[i][k], expected[i][k], 1e-9) << i << " " << k;
        }
    }

    const fs::path program = m_folder / "rays.nc";
    ASSERT_EQ(ExportNcFile(program.string(), {}), NcExportDone);
    std::ifstream written(program, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    for (size_t at = text.find_first_of("XY"); at != std::string::npos;
         at = text.find_first_of("XY", at + 1)) {
        const double thousandths = std::stod(text.substr(at + 1));
        EXPECT_LE(std::fabs(thousandths), text[at] == 'X' ? 200000 : 150000) << text;
    }
    // The export writes no feed of its own; the interpreter needs one to read the cuts.
    const std::string head = "%\r\nG90\r\n";
    ASSERT_TRUE(text.starts_with(head));
    const fs::path fed = m_folder / "rays_fed.nc";
    std::ofstream(fed, std::ios::binary) << head << "F1000\r\n" << text.substr(head.size());
    const test_support::ProgramRun judged = test_support::RunProgram(
        {"/usr/bin/python3", test_support::SourceFolder() + "/tests/support/rs274_road_check.py",
         fed.string()});
    EXPECT_EQ(judged.out, "ok\n");
    EXPECT_EQ(judged.status, 0);

    const std::array<GivenValues, 3> values = {
        {{35, 10, 1.5, 20, 4}, {100, 100, 1, 10, 2}, {120, 100, 0.5, 15, 5}}};
    std::vector<ExpectedCut> cuts;
    for (size_t i = 0; i < expected.size(); ++i) {
        cuts.push_back({false, expected[i], 0, 0, values[i]});
    }
    GiveValues(cuts);
    ExpectInterpreterTracesTheCuts(cuts);
}

// The same file as the user imports it, given no values: every cut takes the dialog's depth and
// speeds. The origin clicked at (5, 5) moves the cuts and the end at the paper's right back corner
// alike.
TEST_F(CamRoadTest, DxfDrawingWithoutValuesIsCutAtTheDialogsDepth) {
    ImportRoadDxf();
    CamOutputParams params = CamOutputParams::ConstructorDefaults();
    params.reals[DepthSlot1] = 1.25;
    params.reals[DepthSlot2] = 0;
    params.reals[DepthSlot3] = 0;
    const double cut = params.ints[CutSpeedSlot];
    const double plunge = params.ints[PlungeSpeedSlot];
    const std::vector<ExpectedCut> cuts = {
        {false, {5, 5, 55, 5}, 0, 0, {0, 0, 1.25, cut, plunge}},
        {true, {75, 25, 15, 0}, 0, 90, {0, 0, 1.25, cut, plunge}},
        {true, {35, 45, 10, 0}, 0, 360, {0, 0, 1.25, cut, plunge}},
    };
    const model::WindowLimits& paper = State().document.paperLimits;
    ExpectInterpreterTracesTheCuts(cuts, params, {"originx=5", "originy=5", "end=1"},
                                   {paper.x1 - 5, paper.y1 - 5});
}

} // namespace
} // namespace cam
