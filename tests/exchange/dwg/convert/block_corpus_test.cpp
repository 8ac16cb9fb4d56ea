// The block references of real drawings: each INSERT gives the same elements from the DWG file
// as from its DXF form, the drawings' references place something, and no walk is cut.

#include "engine/model/element_record.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

// The elements of every INSERT of model or paper space, by handle: their count and the sum of
// their line ends, which tells a wrong placement from a right one.
struct ReferenceElements {
    int count = 0;
    double sum = 0.0;
};

std::map<uint64_t, ReferenceElements> ReferencesOf(dwg::CDwgDatabase& database, bool& cut) {
    std::map<uint64_t, ReferenceElements> found;
    dwg::TypeIterator iterator{0, dwg::DwgTypeInsert};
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

class BlockCorpus : public testing::TestWithParam<std::string> {};

TEST_P(BlockCorpus, ReferencesGiveTheSameElementsFromDwgAndDxf) {
    const std::string folder = test_support::TestDataFolder() + "/exchange/dwg/";
    dwg::CDwgDatabase fromDwg;
    ASSERT_EQ(fromDwg.LoadDwg(folder + GetParam() + ".dwg"), 0);
    dwg::CDwgDatabase fromDxf;
    ASSERT_EQ(fromDxf.LoadDxf(folder + GetParam() + ".dxf"), 0);
    bool cut = false;
    const auto dwgReferences = ReferencesOf(fromDwg, cut);
    const auto dxfReferences = ReferencesOf(fromDxf, cut);
    EXPECT_FALSE(cut);
    ASSERT_FALSE(dwgReferences.empty());
    // The DXF form may hold more references (layouts the DWG reader leaves out); every reference
    // of the DWG file is there.
    ASSERT_LE(dwgReferences.size(), dxfReferences.size());
    int placed = 0;
    for (const auto& [handle, elements] : dwgReferences) {
        SCOPED_TRACE("INSERT " + std::to_string(handle));
        const auto other = dxfReferences.find(handle);
        ASSERT_NE(other, dxfReferences.end());
        EXPECT_EQ(elements.count, other->second.count);
        EXPECT_NEAR(elements.sum, other->second.sum, 1e-6 * (1.0 + std::abs(elements.sum)));
        placed += elements.count;
    }
    EXPECT_GT(placed, 0);
}

INSTANTIATE_TEST_SUITE_P(Drawings, BlockCorpus,
                         testing::Values("2000_entities-2d", "2000_TS1", "example_2000",
                                         "example_r13"));

} // namespace
