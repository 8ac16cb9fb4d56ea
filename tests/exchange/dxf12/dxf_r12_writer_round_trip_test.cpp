// Drawings written as DXF R12 and read back by the program's own DXF R12 reader give the records
// they were written from.

#include "exchange/dxf12/dxf_r12_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/model/drawing_state.h"
#include "exchange/dxf12/dxf_header_extents.h"
#include "exchange/dxf12/dxf_r12_reader.h"
#include "exchange/dxf12/dxf_read_options.h"
#include "tests/exchange/dxf12/dxf_r12_writer_test_support.h"
#include "tests/support/test_paths.h"

namespace exchange {
namespace {

using testing::Arc;
using testing::Line;
using testing::Text;

// "寸法" in code page 932.
const std::string Kanji = "\x90\xa1\x96\x40";

class DxfR12WriterRoundTripTest : public testing::DxfR12WriterTest {
protected:
    // The live records of the drawing from element number first on, without step markers.
    std::vector<std::string> Described(int32_t first) const {
        std::vector<std::string> lines;
        for (int32_t n = first; n < List().recordCount; ++n) {
            model::ElementRecord record;
            model::ReadElement(List(), n, record);
            if (!model::IsStepMarker(record) && (record.state & model::StateDeletedBit) == 0) {
                lines.push_back(testing::Describe(record));
            }
        }
        return lines;
    }

    // Writes the drawing, then reads the file into it as an import; the imported records.
    std::vector<std::string> WriteAndRead(const DxfWriteSettings& settings,
                                          const DxfReadOptions& options) {
        std::string path = Path("round_trip.dxf");
        EXPECT_EQ(WriteDxfR12(path, 4, false, DxfTextOption::AsDrawn, settings), DxfWriteDone);
        return Read(path, options);
    }

    // Reads the file into the drawing as an import; the imported records.
    std::vector<std::string> Read(const std::string& path, const DxfReadOptions& options = {}) {
        DxfExtentsResult extents;
        DxfImportSheet sheet;
        EXPECT_EQ(ReadDxfExtents(path, false, extents, sheet), DxfExtentsDone);
        int32_t first = List().recordCount;
        EXPECT_EQ(ReadDxfR12(nullptr, path, options, sheet), DxfReadDone);
        return Described(first);
    }
};

TEST_F(DxfR12WriterRoundTripTest, LinesArcsAndTextsComeBackAsTheyWere) {
    State().document.layerNames[2].Set("OUTLINE");
    Add(Line(0, 0, 100, 50, 1, 0, 0, 2));
    Add(Line(0, 10, 40, 10, 3, 1, 10, 5));
    Add(Line(5, 5, 5, 5, 7));
    Add(Arc(50, 50, 20, 20, 0, 360, 0, 5, 2, 20));
    Add(Arc(120, 40, 15, 15, 350, 20, 0, 6));
    Add(Text(Kanji, 10, 200, 5, 5, 0, 1, 30, 0, 12, 3));
    Add(Text(Kanji, 50, 200, 6, 6, 1, 0.5, 0, 15, 1));
    std::vector<std::string> drawn = Described(0);
    EXPECT_EQ(WriteAndRead({}, {}), drawn);
}

// The writer's files before it marked them with its comment (and registered its application)
// keep a text's spacing in group 30 too: they are told by the header and tables the writer wrote
// then. Elsewhere group 30 is the text's elevation.
TEST_F(DxfR12WriterRoundTripTest, TextSpacingComesBackFromOurFilesWithoutTheirMark) {
    Add(Text(Kanji, 10, 200, 5, 5, 0, 1.5, 30, 0, 2));
    const std::vector<std::string> drawn = Described(0);
    const std::string marked = Path("marked.dxf");
    ASSERT_EQ(WriteDxfR12(marked, 4, false, DxfTextOption::AsDrawn, {}), DxfWriteDone);
    std::ifstream in(marked, std::ios::binary);
    std::string file{std::istreambuf_iterator<char>(in), {}};
    const std::string mark = "999\r\nCorvex: text spacing in group 30\r\n";
    ASSERT_TRUE(file.starts_with(mark));
    const size_t appIds = file.find("  0\r\nTABLE\r\n  2\r\nAPPID\r\n");
    const std::string tableEnd = "ENDTAB\r\n";
    const size_t appIdsEnd = file.find(tableEnd, appIds) + tableEnd.size();
    ASSERT_NE(appIds, std::string::npos);
    file.erase(appIds, appIdsEnd - appIds);
    const std::string unmarked = Path("unmarked.dxf");
    std::ofstream(unmarked, std::ios::binary) << file.substr(mark.size());
    EXPECT_EQ(Read(unmarked), drawn);

    const std::vector<std::string> other =
        Read(test_support::TestDataFolder() + "/exchange/dxf12/dxf_text_elevation_r12.dxf");
    ASSERT_EQ(other.size(), 1u);
    EXPECT_NE(other[0].find(" sp=0 "), std::string::npos) << other[0];
}

TEST_F(DxfR12WriterRoundTripTest, SingleByteTextsComeBackWhenBothSidesKeepThem) {
    Add(Text("Part 12 %", 10, 20, 3, 4, 0, 0.5, 45, 0, 2));
    std::vector<std::string> drawn = Described(0);
    DxfWriteSettings settings;
    settings.keepSingleByte = true;
    DxfReadOptions options;
    options.keepSingleByte = true;
    EXPECT_EQ(WriteAndRead(settings, options), drawn);
}

} // namespace
} // namespace exchange
