// A Japanese name in the program's stroke font on the road to a machine: the drawing's text
// 広島駅前 exported as an NC program and read back by an outside G-code interpreter (npm's
// gcode-toolpath): its straight cuts must be the glyphs' polylines of the generated font, laid
// out in fixed cells, within the thousandth of a millimetre the program is written in.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cam/nc_export.h"
#include "engine/model/drawing_header.h"
#include "engine/model/shift_jis_text.h"
#include "engine/model/stroke_font.h"
#include "platform/cp932.h"
#include "tests/cam/nc_export_test_support.h"
#include "tests/support/test_paths.h"

namespace cam {
namespace {

using testing::NcExportTest;

struct Segment {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
};

// Half a thousandth from the rounding of each number, and a little for the arithmetic.
constexpr double Slack = 0.0006;
constexpr double Left = 10;
constexpr double Base = 20;
constexpr double Size = 20;
constexpr double Spacing = 2;
constexpr const char* Name = "広島駅前";

// The glyph words of every character as segments on the drawing: character i in the cell from
// Left + i (Size + Spacing), a grid unit being Size / 128 both ways.
std::vector<Segment> GlyphSegments(const model::StrokeFont& font) {
    std::vector<Segment> segments;
    const std::string sjis = platform::Utf8ToCp932(Name).value();
    for (size_t i = 0; i + 1 < sjis.size(); i += 2) {
        const uint16_t code =
            model::SjisToJis(static_cast<uint8_t>(sjis[i]), static_cast<uint8_t>(sjis[i + 1]));
        std::array<uint16_t, model::MaxStrokeGlyphWords> words{};
        const size_t count = font.CopyGlyph(code, words);
        const double left = Left + static_cast<double>(i / 2) * (Size + Spacing);
        double x = 0;
        double y = 0;
        for (size_t w = 0; w < count; ++w) {
            const model::StrokeWord step = model::DecodeStrokeWord(words[w]);
            const double nx = left + step.x * Size / model::StrokeGlyphGrid;
            const double ny = Base + step.y * Size / model::StrokeGlyphGrid;
            if (step.draw) {
                segments.push_back({x, y, nx, ny});
            }
            x = nx;
            y = ny;
        }
    }
    return segments;
}

// The straight cuts (G1) gcode_reader.mjs prints, in millimetres.
std::vector<Segment> OutsideCuts(const std::string& output) {
    std::vector<Segment> cuts;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind;
        std::string motion;
        Segment cut;
        words >> kind >> motion >> cut.x1 >> cut.y1 >> cut.x2 >> cut.y2;
        EXPECT_TRUE(words && kind == "line") << line;
        if (motion == "G1") {
            cuts.push_back({cut.x1 / 1000, cut.y1 / 1000, cut.x2 / 1000, cut.y2 / 1000});
        }
    }
    return cuts;
}

TEST_F(NcExportTest, AJapaneseNameInTheStrokeFontIsCutAlongItsGlyphs) {
    const std::string image =
        testing::ReadWholeFile(std::filesystem::path(test_support::BinaryFolder()) /
                               "share/corvex" / model::StrokeFontFileName);
    ASSERT_FALSE(image.empty());
    model::GlobalStrokeFont().Adopt(std::vector<uint8_t>(image.begin(), image.end()));
    Add(testing::Text(platform::Utf8ToCp932(Name).value(), Left, Base, Size, Size, Spacing));
    const std::filesystem::path path = Path("name.nc");
    ASSERT_EQ(ExportNcFile(path.string(), {}), NcExportDone);
    const std::vector<Segment> glyphs = GlyphSegments(model::GlobalStrokeFont());
    model::GlobalStrokeFont().Free();
    // Every character has its own glyph: more strokes than four default squares.
    ASSERT_GT(glyphs.size(), 40u);

    const std::filesystem::path out = Path("read.txt");
    const std::string source = test_support::SourceFolder();
    const std::string command = "node '" + source + "/tests/tools/gcode_reader.mjs' '" + source +
                                "/build/npm/node_modules' '" + path.string() + "' >'" +
                                out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << "the outside reader failed: " << command;
    const std::vector<Segment> cuts = OutsideCuts(testing::ReadWholeFile(out));
    ASSERT_EQ(cuts.size(), glyphs.size());
    for (size_t i = 0; i < cuts.size(); ++i) {
        SCOPED_TRACE("cut " + std::to_string(i));
        EXPECT_NEAR(cuts[i].x1, glyphs[i].x1, Slack);
        EXPECT_NEAR(cuts[i].y1, glyphs[i].y1, Slack);
        EXPECT_NEAR(cuts[i].x2, glyphs[i].x2, Slack);
        EXPECT_NEAR(cuts[i].y2, glyphs[i].y2, Slack);
    }
}

} // namespace
} // namespace cam
