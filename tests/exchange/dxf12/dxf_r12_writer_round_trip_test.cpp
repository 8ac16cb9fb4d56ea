// Drawings written as DXF R12 and read back by the program's own DXF R12 reader give the records
// they were written from.

#include "exchange/dxf12/dxf_r12_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/drawing_state.h"
#include "exchange/dxf12/dxf_header_extents.h"
#include "exchange/dxf12/dxf_r12_reader.h"
#include "exchange/dxf12/dxf_read_options.h"
#include "tests/exchange/dxf12/dxf_r12_writer_test_support.h"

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
