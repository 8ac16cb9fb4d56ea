// What the file of each export road holds: a size finer than the last decimal a DXF file writes
// keeps its element out of the DXF files alone; a value a writer derives that is no number keeps
// its element out of every file, named; a DWG R13 file holds only the records release 13 has, as
// the DXF R13 file does.

#include "engine/model/drawing_state.h"
#include "engine/model/element_side_tables.h"
#include "exchange/bridge/drawing_export.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/table_records.h"
#include "tests/exchange/bridge/drawing_export_test_support.h"
#include "tests/exchange/dwg/convert/peer_entities.h"
#include "tests/support/element_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace exchange {
namespace {

using testing::Reopened;

struct Road {
    int typeId;
    const char* file;
    bool dwg;
};

constexpr Road DxfR12 = {FileTypeDxfR12Export, "r12.dxf", false};
constexpr Road DxfR13 = {FileTypeDxfR13Export, "r13.dxf", false};
constexpr Road DxfR14 = {FileTypeDxfR14Export, "r14.dxf", false};
constexpr Road Dxf2000 = {FileTypeDxf2000Export, "2000.dxf", false};
constexpr Road DwgR13 = {FileTypeDwgR13Export, "r13.dwg", true};
constexpr Road DwgR14 = {FileTypeDwgR14Export, "r14.dwg", true};
constexpr Road Dwg2000 = {FileTypeDwg2000Export, "2000.dwg", true};

// What an export that succeeded left out: elements of no number, bitmaps with the kind of file
// that holds none.
struct LeftOut {
    size_t elements = 0;
    size_t bitmaps = 0;
    std::string bitmaplessKind;
    bool operator==(const LeftOut&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LeftOut& leftOut) {
    return out << leftOut.elements << " element(s), " << leftOut.bitmaps << " bitmap(s) of "
               << leftOut.bitmaplessKind;
}

LeftOut LeftOutOf(const ExportReport& report) {
    return {report.elementsLeftOut, report.bitmapsLeftOut, report.bitmaplessKind};
}

class ExportRoads : public testing::DrawingExportTest {
protected:
    // The drawing holds the records alone, on an A4 sheet whatever an open before left.
    void Draw(const std::vector<model::ElementRecord>& records) {
        model::GlobalDrawingState().document.paperLimits = {0, 0, 297, 210, 297, 210};
        DeleteAll();
        for (const model::ElementRecord& record : records) {
            Add(record);
        }
    }

    // Exports the drawing on the road to its file; what the export left out.
    LeftOut Export(const Road& road) {
        ExportRequest request = Request(road.typeId, road.file);
        ExportReport report;
        request.report = &report;
        EXPECT_EQ(ExportDrawingFile(request), ExchangeDone);
        return LeftOutOf(report);
    }

    // The elements the file gives back when opened.
    std::vector<model::ElementRecord> Opened(const Road& road) {
        return Reopened(Path(road.file), {.dwg = road.dwg}, List().recordCount);
    }
};

// A DXF file that holds "inf" or "nan" anywhere, a width code of an MTEXT among them.
bool HoldsNoNumber(std::string file) {
    std::transform(file.begin(), file.end(), file.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return file.find("inf") != std::string::npos || file.find("nan") != std::string::npos;
}

// Sizes finer than one unit of the last decimal a DXF file writes (5e-10 mm against 9 decimals):
// the DXF roads leave the element out and name it, as it would come back without its size; a
// DWG file holds doubles, so that the DWG export writes it as it is, and it reads back with its
// size.
TEST_F(ExportRoads, SizesFinerThanTheLastDecimalKeepOutOfTheDxfFilesAlone) {
    constexpr double Fine = 5e-10;
    struct Case {
        const char* name;
        model::ElementRecord record;
    };
    const Case cases[] = {
        {"circle", test_support::CircleRecord(10, 10, Fine)},
        {"arc", test_support::ArcRecord(10, 10, Fine, Fine, 30, 90)},
        // A double-byte character keeps its width whatever the half-width settings.
        {"text", testing::Text("\x8a\xbf", 10, 10, Fine, Fine)},
    };
    for (const Case& c : cases) {
        for (const Road& road : {DxfR12, Dxf2000, Dwg2000}) {
            SCOPED_TRACE(std::string(c.name) + " " + road.file);
            Draw({c.record});
            const LeftOut leftOut = Export(road);
            const std::vector<model::ElementRecord> back = Opened(road);
            if (!road.dwg) {
                EXPECT_EQ(leftOut, (LeftOut{1, 0, ""}));
                EXPECT_TRUE(back.empty()) << back.size() << " element(s) read back";
                continue;
            }
            EXPECT_EQ(leftOut, LeftOut{});
            ASSERT_EQ(back.size(), 1U);
            ASSERT_EQ(back[0].type, c.record.type);
            const auto sizes = [](const model::ElementRecord& r) {
                return r.type == model::ElementType::Arc
                           ? std::vector<double>{r.arc.ra, r.arc.rb}
                           : std::vector<double>{r.text.width, r.text.height};
            };
            const std::vector<double> drawn = sizes(c.record);
            const std::vector<double> read = sizes(back[0]);
            for (size_t i = 0; i < drawn.size(); ++i) {
                EXPECT_NEAR(read[i], drawn[i], drawn[i] * 1e-6) << "size " << i;
            }
        }
    }
}

// A text whose width over its height is beyond every number (1e300 over 2e-9) is left out of the
// file of every road and named, the line beside it kept: no value of the file, a style's width
// factor among them, is "inf" or "nan".
TEST_F(ExportRoads, ATextOfEndlessWidthFactorIsNamedOnEveryRoad) {
    for (const Road& road : {DxfR12, DxfR13, DxfR14, Dxf2000, DwgR13, DwgR14, Dwg2000}) {
        SCOPED_TRACE(road.file);
        Draw({testing::Line(0, 0, 10, 0), testing::Text("A", 1, 1, 1e300, 2e-9)});
        EXPECT_EQ(Export(road), (LeftOut{1, 0, ""}));
        const std::vector<model::ElementRecord> back = Opened(road);
        ASSERT_EQ(back.size(), 1U);
        EXPECT_EQ(back[0].type, model::ElementType::Line);
        if (!road.dwg) {
            EXPECT_FALSE(HoldsNoNumber(testing::ReadWholeFile(Path(road.file))));
            continue;
        }
        dwg::CDwgDatabase read;
        ASSERT_EQ(read.LoadDwg(Path(road.file)), 0);
        for (int slot = 0; slot < read.GetObjectCount(); ++slot) {
            const dwg::CDwgObject* object = read.GetObjectAt(slot);
            EXPECT_NE(object->typeNumber, dwg::DwgTypeMText);
            EXPECT_NE(object->typeNumber, dwg::DwgTypeText);
            if (const auto* style = dynamic_cast<const dwg::CDwgTextStyleTableRecord*>(object)) {
                EXPECT_TRUE(std::isfinite(style->widthFactor)) << style->head.name;
                EXPECT_TRUE(std::isfinite(style->fixedHeight)) << style->head.name;
            }
        }
        EXPECT_FALSE(dwg_test::PeerOutput(Path(road.file)).empty())
            << "LibreDWG could not read the file";
    }
}

// The R12 writer derives more values from an element than the others: its line type's dashes
// from the pitch, a text's width factor from the narrow form's 82 % as well. An element one of
// them is no number for is left out and named like any other, and its line type or style is not
// entered in the tables: the file holds no "inf" or "nan" and every element beside it.
TEST_F(ExportRoads, TheR12RoadLeavesOutWhatItsDerivedValuesCannotHold) {
    struct Case {
        const char* name;
        model::ElementRecord record;
        bool narrow;
    };
    const Case cases[] = {
        {"dashes of a line", testing::Line(0, 20, 10, 20, 1, 1, 1e307), false},
        {"dashes of an arc", testing::Arc(0, 20, 5, 5, 0, 90, 0, 1, 2, 1e307), false},
        {"width factor", testing::Text("A", 1, 1, 1e300, 2e-9), false},
        // Within a number without the narrow form, beyond it with its 82 %.
        {"narrow width factor", testing::Text("A", 1, 1, 1e300, 3e-9, 1), true},
        // The spacing the style counts into the height.
        {"narrow style height", testing::Text("A", 1, 1, 4, 5e307, 1, 1.5e308), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Draw({testing::Line(0, 0, 10, 0), c.record, testing::Line(0, 5, 10, 5, 1, 1, 4)});
        ExportRequest request = Request(FileTypeDxfR12Export, DxfR12.file);
        request.r12Settings.narrowTextWidth = c.narrow;
        ExportReport report;
        request.report = &report;
        ASSERT_EQ(ExportDrawingFile(request), ExchangeDone);
        EXPECT_EQ(LeftOutOf(report), (LeftOut{1, 0, ""}));
        const std::string file = testing::ReadWholeFile(request.path);
        EXPECT_FALSE(HoldsNoNumber(file));
        const testing::WrittenGroups tables =
            testing::SectionGroups(testing::SplitGroups(file), "TABLES");
        EXPECT_EQ(testing::TableRecords(tables, "STYLE").size(), 1U) << "STANDARD alone";
        EXPECT_EQ(testing::TableRecords(tables, "LTYPE").size(), 2U)
            << "CONTINUOUS and the line beside's";
        EXPECT_EQ(Opened(DxfR12).size(), 2U);
    }
}

// The point, widths and bulge of every VERTEX of a DXF file's ENTITIES, in file order.
std::vector<std::vector<double>> DxfVertices(const std::string& file) {
    std::vector<std::vector<double>> vertices;
    bool inVertex = false;
    for (const testing::WrittenGroup& group :
         testing::SectionGroups(testing::SplitGroups(file), "ENTITIES")) {
        if (group.code == 0) {
            inVertex = group.value == "VERTEX";
            if (inVertex) {
                vertices.push_back(std::vector<double>(6, 0.0));
            }
            continue;
        }
        constexpr int Codes[] = {10, 20, 30, 40, 41, 42};
        const int* at = std::find(std::begin(Codes), std::end(Codes), group.code);
        if (inVertex && at != std::end(Codes)) {
            vertices.back()[static_cast<size_t>(at - std::begin(Codes))] = std::stod(group.value);
        }
    }
    return vertices;
}

// The same of the VERTEX_2D records LibreDWG reads from a DWG file.
std::vector<std::vector<double>> PeerVertices(const std::string& output) {
    std::vector<std::vector<double>> vertices;
    for (const dwg_test::PeerEntity& entity : dwg_test::PeerEntities(output)) {
        if (entity.type == dwg::DwgTypeVertex2d) {
            vertices.push_back(entity.values);
        }
    }
    return vertices;
}

int CountOf(const std::map<std::string, int>& entities, const std::string& name) {
    const auto found = entities.find(name);
    return found != entities.end() ? found->second : 0;
}

// A drawing of every element kind exported as DWG R13 holds only the records release 13 has, as
// the DXF R13 export of it does: its polylines (lines joined by a half turn, a closed triangle)
// are POLYLINEs whose VERTEX records carry the points, bulges and widths of the DXF R13 file's;
// no LWPOLYLINE or IMAGE is written; the bitmap is left out and named, and no picture is written
// beside either file. LibreDWG reads the DWG file, and our open gives back every element but the
// bitmap.
TEST_F(ExportRoads, ADwgR13FileHoldsOnlyTheRecordsOfItsRelease) {
    const uint32_t block = model::GlobalBitmapBlocks().Add(testing::SmallDib());
    const std::vector<model::ElementRecord> drawn = {
        testing::Line(0, 0, 10, 0),
        testing::Arc(10, 5, 5, 5, 270, 180),
        testing::Line(10, 10, 0, 10),
        testing::Line(20, 0, 30, 0),
        testing::Line(30, 0, 30, 10),
        testing::Line(30, 10, 20, 0),
        testing::Line(40, 0, 50, 5, 2),
        testing::Line(60, 0, 60, 0),
        testing::Arc(100, 100, 10, 10, 0, 360),
        testing::Arc(100, 50, 10, 10, 30, 90, 0, 2),
        testing::Arc(150, 50, 20, 10, 0, 180, 30, 3),
        testing::Text("AB", 10, 150, 3, 3),
        testing::Text("CD", 10, 170, 3, 3, 1),
        testing::Auxiliary(0, 200, 100, 200),
        test_support::BitmapRecord(200, 10, 240, 30, block),
    };
    Draw(drawn);
    EXPECT_EQ(Export(DxfR13), (LeftOut{0, 1, "DXF R13"}));
    EXPECT_EQ(Export(DwgR13), (LeftOut{0, 1, "DWG R13"}));
    EXPECT_FALSE(std::filesystem::exists(Path("r13_0001.BMP")));
    const std::vector<std::vector<double>> dxfVertices =
        DxfVertices(testing::ReadWholeFile(Path(DxfR13.file)));
    ASSERT_EQ(dxfVertices.size(), 7U) << "4 of the joined lines, 3 of the triangle";
    EXPECT_EQ(dxfVertices[1][5], 1.0) << "the half turn's bulge";

    const std::string output = dwg_test::PeerOutput(Path(DwgR13.file));
    ASSERT_FALSE(output.empty()) << "LibreDWG could not read the file";
    const testing::PeerDrawing peer = testing::ReadPeerDrawing(output);
    EXPECT_EQ(CountOf(peer.entities, "LWPOLYLINE"), 0);
    EXPECT_EQ(CountOf(peer.entities, "IMAGE"), 0);
    EXPECT_EQ(CountOf(peer.entities, "POLYLINE2D"), 2);
    const std::vector<std::vector<double>> dwgVertices = PeerVertices(output);
    ASSERT_EQ(dwgVertices.size(), dxfVertices.size());
    for (size_t i = 0; i < dxfVertices.size(); ++i) {
        ASSERT_EQ(dwgVertices[i].size(), dxfVertices[i].size());
        for (size_t k = 0; k < dxfVertices[i].size(); ++k) {
            EXPECT_NEAR(dwgVertices[i][k], dxfVertices[i][k], 1e-9) << i << " " << k;
        }
    }
    dwg::CDwgDatabase read;
    ASSERT_EQ(read.LoadDwg(Path(DwgR13.file)), 0);
    EXPECT_TRUE(read.passedRecords.empty());
    for (int slot = 0; slot < read.GetObjectCount(); ++slot) {
        const int type = read.GetObjectAt(slot)->typeNumber;
        EXPECT_TRUE(type != dwg::DwgTypeLwPolyline && type != dwg::DwgTypeImage &&
                    type != dwg::DwgTypeImageDef && type != dwg::DwgTypeImageDefReactor)
            << type;
    }
    EXPECT_EQ(Opened(DwgR13).size(), drawn.size() - 1);
    model::GlobalBitmapBlocks().Free(block);
}

} // namespace
} // namespace exchange
