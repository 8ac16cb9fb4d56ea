// The block references, dimensions, leaders and multilines of real drawings: each gives the same
// elements from the DWG file as from its DXF form, each kind the drawing holds gives something,
// and no walk is cut.

#include "engine/model/editing_steps.h"
#include "engine/model/element_record.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The elements of every entity of model or paper space of one kind, by handle: their count and
// the sum of their line ends, which tells a wrong placement from a right one.
struct ReferenceElements {
    int count = 0;
    double sum = 0.0;
};

std::map<uint64_t, ReferenceElements> ReferencesOf(dwg::CDwgDatabase& database, int type,
                                                   bool& cut) {
    std::map<uint64_t, ReferenceElements> found;
    dwg::TypeIterator iterator{0, type};
    for (dwg::CDwgObject* insert = database.FirstOfType(iterator); insert != nullptr;
         insert = database.NextOfType(iterator)) {
        if (insert->entityMode == dwg::EntityModeOwnerGiven) {
            continue;
        }
        ReferenceElements& elements = found[insert->ownHandle.ToUInt64()];
        dwg::CDwgConvertContext context;
        model::ElementRecord record;
        context.target = &record;
        dwg::CDwgObject* next = insert;
        while (next != nullptr) {
            context.pendingObject = nullptr;
            const int code = next->ConvertToDrawing(context);
            if (code >= dwg::ConversionOnly && code <= dwg::ConversionLast) {
                ++elements.count;
                if (record.type == model::ElementType::Line) {
                    elements.sum += record.line.x1 + record.line.y1 + record.line.x2 + record.line.y2;
                }
            }
            next = context.pendingObject;
        }
        cut = cut || context.drawingCut;
    }
    return found;
}

struct CorpusCase {
    std::string name;
    // The kinds the drawing holds, each of which must give elements.
    std::vector<int> types;
};

class BlockCorpus : public testing::TestWithParam<CorpusCase> {};

TEST_P(BlockCorpus, EntitiesGiveTheSameElementsFromDwgAndDxf) {
    const std::string folder = test_support::TestDataFolder() + "/exchange/dwg/";
    dwg::CDwgDatabase fromDwg;
    ASSERT_EQ(fromDwg.LoadDwg(folder + GetParam().name + ".dwg"), 0);
    dwg::CDwgDatabase fromDxf;
    ASSERT_EQ(fromDxf.LoadDxf(folder + GetParam().name + ".dxf"), 0);
    for (const int type : GetParam().types) {
        SCOPED_TRACE("type " + std::to_string(type));
        bool cut = false;
        const auto dwgEntities = ReferencesOf(fromDwg, type, cut);
        const auto dxfEntities = ReferencesOf(fromDxf, type, cut);
        EXPECT_FALSE(cut);
        ASSERT_FALSE(dwgEntities.empty());
        // The DXF form may hold more (layouts the DWG reader leaves out); every entity of the
        // DWG file is there.
        ASSERT_LE(dwgEntities.size(), dxfEntities.size());
        int placed = 0;
        for (const auto& [handle, elements] : dwgEntities) {
            SCOPED_TRACE("handle " + std::to_string(handle));
            const auto other = dxfEntities.find(handle);
            ASSERT_NE(other, dxfEntities.end());
            EXPECT_EQ(elements.count, other->second.count);
            EXPECT_NEAR(elements.sum, other->second.sum, 1e-6 * (1.0 + std::abs(elements.sum)));
            placed += elements.count;
        }
        EXPECT_GT(placed, 0);
    }
}

constexpr int Insert = dwg::DwgTypeInsert;
constexpr int Linear = dwg::DwgTypeDimLinear;
constexpr int Leader = dwg::DwgTypeLeader;
constexpr int MLine = dwg::DwgTypeMLine;

INSTANTIATE_TEST_SUITE_P(Drawings, BlockCorpus,
                         // The leader of 2000_TS1 is left out: its DXF dimension style states no
                         // DIMASZ, which the DXF reader takes as 2.5 where the DWG holds 0.18.
                         testing::Values(CorpusCase{"2000_entities-2d", {Insert}},
                                         CorpusCase{"2000_TS1", {Insert, MLine}},
                                         CorpusCase{"2000_Leader", {Leader}},
                                         CorpusCase{"r14_Leader", {Leader}},
                                         CorpusCase{"example_2000", {Insert, Linear, MLine}},
                                         CorpusCase{"example_r13", {Insert, Linear, MLine}}),
                         [](const testing::TestParamInfo<CorpusCase>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The line ends of every element of each reference, by handle, in the order they come.
std::map<std::string, std::vector<double>> PlacedLines(dwg::CDwgDatabase& database) {
    std::map<std::string, std::vector<double>> lines;
    for (const int type : {dwg::DwgTypeInsert, dwg::DwgTypeMInsert}) {
        dwg::TypeIterator iterator{0, type};
        for (dwg::CDwgObject* insert = database.FirstOfType(iterator); insert != nullptr;
             insert = database.NextOfType(iterator)) {
            if (insert->entityMode == dwg::EntityModeOwnerGiven) {
                continue;
            }
            std::ostringstream handle;
            handle << std::uppercase << std::hex << insert->ownHandle.ToUInt64();
            std::vector<double>& ends = lines[handle.str()];
            dwg::CDwgConvertContext context;
            model::ElementRecord record;
            context.target = &record;
            for (dwg::CDwgObject* next = insert; next != nullptr; next = context.pendingObject) {
                context.pendingObject = nullptr;
                const int code = next->ConvertToDrawing(context);
                if (code >= dwg::ConversionOnly && code <= dwg::ConversionLast) {
                    ends.insert(ends.end(), {record.line.x1, record.line.y1, record.line.x2,
                                             record.line.y2});
                }
            }
        }
    }
    return lines;
}

// ezdxf's explosion of nested, turned, scaled, mirrored and arrayed references is the judge.
TEST(BlockCorpus, PlacedBlocksAgreeWithEzdxfsExplosion) {
    const std::string folder = test_support::TestDataFolder() + "/exchange/dwg/";
    std::map<std::string, std::vector<double>> expected;
    std::ifstream text(folder + "blocks/blocks.txt");
    std::string kind;
    std::string handle;
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    while (text >> kind >> handle >> x1 >> y1 >> x2 >> y2) {
        expected[handle].insert(expected[handle].end(), {x1, y1, x2, y2});
    }
    ASSERT_EQ(expected.size(), 4u);
    dwg::CDwgDatabase database;
    ASSERT_EQ(database.LoadDxf(folder + "blocks/blocks.dxf"), 0);
    const auto placed = PlacedLines(database);
    ASSERT_EQ(placed.size(), expected.size());
    for (const auto& [reference, ends] : expected) {
        SCOPED_TRACE("INSERT " + reference);
        const auto found = placed.find(reference);
        ASSERT_NE(found, placed.end());
        ASSERT_EQ(found->second.size(), ends.size());
        for (size_t i = 0; i < ends.size(); ++i) {
            EXPECT_NEAR(found->second[i], ends[i], 1e-9) << "value " << i;
        }
    }
}

TEST(BlockCorpus, TheMultilineDrawingGivesItsLines) {
    dwg::CDwgDatabase database;
    ASSERT_EQ(database.LoadDwg(test_support::TestDataFolder() +
                               "/exchange/dwg/2000_Multiline.dwg"),
              0);
    bool cut = false;
    const auto mlines = ReferencesOf(database, MLine, cut);
    ASSERT_FALSE(mlines.empty());
    for (const auto& [handle, elements] : mlines) {
        EXPECT_GT(elements.count, 0) << handle;
    }
}

} // namespace

namespace {

// An R2000 DXF file whose model space places a 2000 x 2000 array of a block of one line, with
// lead before its first section and inside its block section (comments, or anything else that
// makes no record).
std::string ArrayFile(const std::string& lead, const std::string& inside) {
    std::string file = lead;
    file += "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\nFFFF\n0\nENDSEC\n";
    file += "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n5\n1\n70\n3\n";
    const char* names[] = {"*Model_Space", "*Paper_Space", "ONE"};
    for (int i = 0; i < 3; ++i) {
        file += "0\nBLOCK_RECORD\n5\n" + std::to_string(10 + i) + "\n2\n" + names[i] + "\n";
    }
    file += "0\nENDTAB\n0\nTABLE\n2\nLAYER\n5\n2\n70\n1\n0\nLAYER\n5\n20\n2\n0\n70\n0\n62\n7\n"
            "6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n";
    int handle = 0x100;
    for (const char* name : names) {
        file += "0\nBLOCK\n5\n" + std::to_string(handle++) + "\n8\n0\n2\n" + name +
                "\n70\n0\n10\n0\n20\n0\n30\n0\n3\n" + name + "\n";
        if (std::string_view(name) == "ONE") {
            file += inside + "0\nLINE\n5\n" + std::to_string(handle++) +
                    "\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n";
        }
        file += "0\nENDBLK\n5\n" + std::to_string(handle++) + "\n8\n0\n";
    }
    file += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n5\n" + std::to_string(handle) +
            "\n8\n0\n2\nONE\n10\n0\n20\n0\n30\n0\n70\n2000\n71\n2000\n44\n2\n45\n2\n"
            "0\nENDSEC\n0\nEOF\n";
    return file;
}

// Block copies spend an allowance by the entity and block records the file holds: a megabyte of
// comments before the file or inside its block gives not one element more than the bare file,
// and every walk is cut within the allowance.
TEST(BlockCorpus, CommentsBuyNoBlockCopies) {
    std::string comments;
    while (comments.size() < 1024 * 1024) {
        comments += "999\n" + std::string(70, 'x') + "\n";
    }
    const std::string path = testing::TempDir() + "block_corpus_padded_array.dxf";
    int bare = -1;
    for (const auto& [lead, inside] :
         {std::pair<std::string, std::string>{"", ""}, {comments, ""}, {"", comments}}) {
        SCOPED_TRACE(lead.size() + inside.size());
        std::ofstream(path, std::ios::binary) << ArrayFile(lead, inside);
        dwg::CDwgDatabase database;
        ASSERT_EQ(database.LoadDxf(path), 0);
        const int elements = database.CountDrawableEntities();
        EXPECT_TRUE(database.convertContext.drawingCut);
        EXPECT_LE(elements, model::RecordCopyWorkAllowance(database.convertContext.heldRecords));
        EXPECT_LT(elements, 250000);
        if (bare < 0) {
            bare = elements;
        }
        EXPECT_EQ(elements, bare);
    }
    std::remove(path.c_str());
}

} // namespace
