// INSERT and MINSERT into the placed elements of their blocks and their attributes, and the
// dimensions drawn by their blocks: the transform, mirroring, layer-0 inheritance through nested
// references, arrays, and the bounds that stop a block inside itself, deep nesting and runaway
// copies.

#include "engine/model/editing_steps.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/dimensions.h"
#include "exchange/dwg/objects/simple_entities.h"
#include "exchange/dwg/objects/text_entities.h"
#include "tests/exchange/dwg/convert/text_conversion_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace {

using dwg_test::ConvertRepeatably;
using dwg_test::Handle;
using dwg_test::LayerZeroHandle;
using dwg_test::LineEnds;
using dwg_test::LinesOf;
using dwg_test::TextConversionDatabase;
using model::ElementType;

constexpr double Pi = std::numbers::pi;

class BlockFixture : public TextConversionDatabase {
public:
    dwg::CDwgBlockHeader& AddBlock(uint64_t handle, double baseX = 0.0, double baseY = 0.0) {
        auto block = std::make_unique<dwg::CDwgBlockHeader>();
        block->ownHandle = Handle(handle);
        block->baseX = baseX;
        block->baseY = baseY;
        return static_cast<dwg::CDwgBlockHeader&>(*database.AddObject(std::move(block)));
    }

    // A line of the block, on layer "0" unless told otherwise.
    dwg::CDwgLine& AddLine(dwg::CDwgBlockHeader& block, LineEnds ends,
                           uint64_t layer = LayerZeroHandle) {
        auto& line = AddEntity<dwg::CDwgLine>(m_next++, layer);
        line.entityMode = dwg::EntityModeOwnerGiven;
        line.start = {ends.x1, ends.y1, 0.0};
        line.end = {ends.x2, ends.y2, 0.0};
        block.AddChildEntity(&line);
        return line;
    }

    // A reference of the block: in model space, or inside another block when one is given.
    template <typename T = dwg::CDwgInsert>
    T& AddReference(const dwg::CDwgBlockHeader& block, dwg::CDwgBlockHeader* inside = nullptr,
                    uint64_t layer = dwg_test::WallsLayerHandle) {
        auto& insert = AddEntity<T>(m_next++, layer);
        insert.blockHeaderHandle = Handle(block.ownHandle.ToUInt64(), dwg::HandleCodeHardPointer);
        if (inside != nullptr) {
            insert.entityMode = dwg::EntityModeOwnerGiven;
            inside->AddChildEntity(&insert);
        }
        return insert;
    }

private:
    uint64_t m_next = 0x100;
};

void ExpectEnds(const LineEnds& got, const LineEnds& want) {
    EXPECT_NEAR(got.x1, want.x1, 1e-9) << got;
    EXPECT_NEAR(got.y1, want.y1, 1e-9) << got;
    EXPECT_NEAR(got.x2, want.x2, 1e-9) << got;
    EXPECT_NEAR(got.y2, want.y2, 1e-9) << got;
}

struct PlacementCase {
    const char* name;
    dwg::DwgPoint3 scale;
    double rotation;
    dwg::DwgPoint3 extrusion;
    LineEnds expected;
};

TEST(BlockConversions, AReferenceMovesScalesTurnsAndMirrorsItsBlock) {
    // The block's line (0,0)-(10,0) about its base point (5,0), placed at (100,50).
    const PlacementCase cases[] = {
        {"as it is", {1, 1, 1}, 0.0, {0, 0, 1}, {95, 50, 105, 50}},
        {"scaled and turned", {2, 3, 1}, Pi / 2, {0, 0, 1}, {100, 40, 100, 60}},
        {"negative x scale", {-1, 1, 1}, 0.0, {0, 0, 1}, {105, 50, 95, 50}},
        {"mirroring extrusion", {1, 1, 1}, 0.0, {0, 0, -1}, {-95, 50, -105, 50}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        BlockFixture fixture;
        auto& block = fixture.AddBlock(0x50, 5.0, 0.0);
        fixture.AddLine(block, {0, 0, 10, 0});
        auto& insert = fixture.AddReference(block);
        insert.insertionPoint = {100, 50, 0};
        insert.scale = c.scale;
        insert.rotation = c.rotation;
        insert.extrusion = c.extrusion;
        const auto run = ConvertRepeatably(insert);
        ASSERT_EQ(run.elements.size(), 1u);
        EXPECT_EQ(run.codes,
                  (std::vector<int>{dwg::ConversionFirst, dwg::ConversionFinishedEmpty}));
        ExpectEnds(LinesOf(run)[0], c.expected);
    }
}

TEST(BlockConversions, LayerZeroElementsTakeTheReferenceThroughNestedBlocks) {
    BlockFixture fixture;
    auto& inner = fixture.AddBlock(0x50);
    fixture.AddLine(inner, {0, 0, 1, 0}).colour = 0;                           // ByBlock
    fixture.AddLine(inner, {0, 1, 1, 1}, dwg_test::WallsLayerHandle).colour = 2; // its own
    auto& outer = fixture.AddBlock(0x51);
    // A ByBlock reference on layer "0" leaves its block's ByBlock elements to the outer one.
    auto& nested = fixture.AddReference(inner, &outer, LayerZeroHandle);
    nested.colour = 0;
    nested.insertionPoint = {10, 0, 0};
    auto& insert = fixture.AddReference(outer);
    insert.colour = 5;
    insert.insertionPoint = {0, 100, 0};
    const auto run = ConvertRepeatably(insert);
    ASSERT_EQ(run.elements.size(), 2u);
    EXPECT_EQ(run.codes, (std::vector<int>{dwg::ConversionFirst, dwg::ConversionFurther,
                                           dwg::ConversionFinishedEmpty}));
    ExpectEnds(LinesOf(run)[0], {10, 100, 11, 100});
    for (const model::ElementRecord& r : run.elements) {
        EXPECT_EQ(r.layer, 1);
        EXPECT_EQ(r.reserved, dwg::InheritNone);
    }
    EXPECT_EQ(run.elements[0].pen, 5);
    EXPECT_EQ(run.elements[1].pen, 2);

    // A nested reference of a colour of its own gives its block's ByBlock elements that colour.
    nested.colour = 4;
    EXPECT_EQ(ConvertRepeatably(insert).elements[0].pen, 4);
}

TEST(BlockConversions, AttributesFollowTheBlockWhereTheyStand) {
    BlockFixture fixture;
    auto& block = fixture.AddBlock(0x50);
    fixture.AddLine(block, {0, 0, 1, 0});
    auto& insert = fixture.AddReference(block);
    insert.insertionPoint = {100, 0, 0};
    EXPECT_EQ(ConvertRepeatably(insert).elements.size(), 1u);

    auto& attrib = fixture.AddEntity<dwg::CDwgAttrib>(0x60);
    attrib.entityMode = dwg::EntityModeOwnerGiven;
    attrib.styleHandle = Handle(dwg_test::PlainStyleHandle);
    attrib.height = 2.0;
    attrib.text = "A1";
    attrib.insertionX = 7.0;
    attrib.insertionY = 8.0;
    insert.AddChildEntity(&attrib);
    const auto run = ConvertRepeatably(insert);
    ASSERT_EQ(run.elements.size(), 2u);
    EXPECT_EQ(run.elements[0].type, ElementType::Line);
    const model::ElementRecord& text = run.elements[1];
    ASSERT_EQ(text.type, ElementType::Text);
    EXPECT_EQ(text.text.string, "A1");
    EXPECT_DOUBLE_EQ(text.text.x, 7.0);
    EXPECT_DOUBLE_EQ(text.text.y, 8.0);
    // An attribute on layer "0" takes the reference's layer, as the block's elements do.
    attrib.layerRef = Handle(LayerZeroHandle);
    EXPECT_EQ(ConvertRepeatably(insert).elements[1].layer, 1);
}

TEST(BlockConversions, AMultipleInsertPlacesOneCopyPerRowAndColumn) {
    BlockFixture fixture;
    auto& block = fixture.AddBlock(0x50);
    fixture.AddLine(block, {0, 0, 1, 0});
    auto& array = fixture.AddReference<dwg::CDwgMInsert>(block);
    array.columnCount = 3;
    array.rowCount = 2;
    array.columnSpacing = 10.0;
    array.rowSpacing = 5.0;
    array.rotation = Pi / 2;
    const auto run = ConvertRepeatably(array);
    ASSERT_EQ(run.elements.size(), 6u);
    const auto lines = LinesOf(run);
    // Turned a quarter: columns go up, rows go left.
    ExpectEnds(lines[0], {0, 0, 0, 1});
    ExpectEnds(lines[2], {0, 20, 0, 21});
    ExpectEnds(lines[5], {-5, 20, -5, 21});
}

TEST(BlockConversions, BlocksInsideThemselvesEndPromptlyAndCutTheDrawing) {
    BlockFixture fixture;
    auto& a = fixture.AddBlock(0x50);
    fixture.AddLine(a, {0, 0, 1, 0});
    fixture.AddReference(a, &a);
    auto& b = fixture.AddBlock(0x51);
    fixture.AddLine(b, {0, 0, 2, 0});
    fixture.AddReference(a, &b);
    auto& c = fixture.AddBlock(0x52);
    auto& toC = fixture.AddReference(c, &b);
    toC.insertionPoint = {50, 0, 0};
    fixture.AddReference(b, &c);
    fixture.AddLine(c, {0, 0, 3, 0});

    struct Case {
        const char* name;
        dwg::CDwgBlockHeader& block;
        size_t elements;
    };
    // a: its line, itself refused. b: its line, a's line, then c's line and b refused in c.
    for (const Case& k : {Case{"self", a, 1}, Case{"cycle", b, 3}}) {
        SCOPED_TRACE(k.name);
        auto& insert = fixture.AddReference(k.block);
        dwg::CDwgConvertContext walk;
        EXPECT_EQ(insert.ConvertToDrawing(walk), static_cast<int>(k.elements));
        EXPECT_TRUE(walk.drawingCut);
        EXPECT_EQ(ConvertRepeatably(insert).elements.size(), k.elements);
    }
}

TEST(BlockConversions, NestingAndCopiesAreBounded) {
    BlockFixture fixture;
    // 150 blocks, each holding a line and a reference of the next.
    std::vector<dwg::CDwgBlockHeader*> chain;
    for (uint64_t i = 0; i < 150; ++i) {
        chain.push_back(&fixture.AddBlock(0x1000 + i));
        fixture.AddLine(*chain.back(), {0, 0, 1, 0});
    }
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        fixture.AddReference(*chain[i + 1], chain[i]);
    }
    auto& deep = fixture.AddReference(*chain.front());
    dwg::CDwgConvertContext walk;
    EXPECT_EQ(deep.ConvertToDrawing(walk), 100);
    EXPECT_TRUE(walk.drawingCut);

    // 360,000 copies of a line, or 9,000,000 of nothing: the block's line is converted once, and
    // every copy places its line or counts one, until the allowance of the file's records is spent.
    auto& block = fixture.AddBlock(0x50);
    fixture.AddLine(block, {0, 0, 1, 0});
    auto& array = fixture.AddReference<dwg::CDwgMInsert>(block);
    array.columnCount = 600;
    array.rowCount = 600;
    auto& empty = fixture.AddBlock(0x51);
    auto& emptyArray = fixture.AddReference<dwg::CDwgMInsert>(empty);
    emptyArray.columnCount = 3000;
    emptyArray.rowCount = 3000;
    struct Case {
        dwg::CDwgMInsert& reference;
        uint64_t heldRecords;
        int elements;
        bool cut;
    };
    const int64_t smallest = model::RecordCopyWorkAllowance(0);
    for (const Case& k : {Case{array, 0, static_cast<int>(smallest - 1), true},
                          Case{array, 625, static_cast<int>(smallest - 1 + 40000), true},
                          Case{emptyArray, 0, 0, true}}) {
        SCOPED_TRACE(std::to_string(k.reference.columnCount) + " " + std::to_string(k.heldRecords));
        dwg::CDwgConvertContext counting;
        counting.heldRecords = k.heldRecords;
        EXPECT_EQ(k.reference.ConvertToDrawing(counting), k.elements);
        EXPECT_EQ(counting.drawingCut, k.cut);
    }

    array.columnCount = 3;
    dwg::CDwgConvertContext fresh;
    EXPECT_EQ(array.ConvertToDrawing(fresh), 1800);
    EXPECT_FALSE(fresh.drawingCut);
}

// An array that runs past the allowance inside another block: a reference of that block can
// place no copy once the allowance is spent, so it gives nothing; a dimension places its block
// without spending and keeps the copies that fit.
TEST(BlockConversions, AnArrayPastTheAllowanceInsideABlockGoesAsItsOwnerGoes) {
    BlockFixture fixture;
    auto& inner = fixture.AddBlock(0x50);
    fixture.AddLine(inner, {0, 0, 1, 0});
    auto& outer = fixture.AddBlock(0x51);
    fixture.AddLine(outer, {0, 0, 0, 1});
    auto& array = fixture.AddReference<dwg::CDwgMInsert>(inner, &outer);
    array.columnCount = 1000;
    array.rowCount = 1000;
    auto& reference = fixture.AddReference(outer);
    auto& dimension = fixture.AddEntity<dwg::CDwgDimLinear>(0x60);
    dimension.blockHandle = Handle(0x51, dwg::HandleCodeHardPointer);
    // The outer line, the array and the inner line each spend one unit before the copies.
    const int fitting = static_cast<int>(model::RecordCopyWorkAllowance(0)) - 3;
    struct Case {
        const char* owner;
        dwg::CDwgObject& object;
        int elements;
    };
    for (const Case& k : {Case{"reference", reference, 0},
                          Case{"dimension", dimension, 1 + fitting}}) {
        SCOPED_TRACE(k.owner);
        dwg::CDwgConvertContext counting;
        EXPECT_EQ(k.object.ConvertToDrawing(counting), k.elements);
        EXPECT_TRUE(counting.drawingCut);
    }
}

TEST(BlockConversions, AMissingOrEmptyBlockGivesNothing) {
    BlockFixture fixture;
    auto& empty = fixture.AddBlock(0x50);
    auto& toEmpty = fixture.AddReference(empty);
    auto& missing = fixture.AddReference(empty);
    missing.blockHeaderHandle = Handle(0x999);
    for (dwg::CDwgInsert* insert : {&toEmpty, &missing}) {
        const auto run = ConvertRepeatably(*insert);
        EXPECT_TRUE(run.elements.empty());
        EXPECT_EQ(run.codes, std::vector<int>{dwg::ConversionNothing});
    }
}

TEST(BlockConversions, ADimensionGivesItsBlockAndEndsWithAStepOfItsOwn) {
    BlockFixture fixture;
    auto& block = fixture.AddBlock(0x50);
    fixture.AddLine(block, {0, 0, 10, 0}).colour = 0;
    fixture.AddLine(block, {0, 0, 0, 5}, dwg_test::WallsLayerHandle).colour = 2;
    auto& dimension = fixture.AddEntity<dwg::CDwgDimLinear>(0x60);
    dimension.colour = 4;
    dimension.blockHandle = Handle(0x50, dwg::HandleCodeHardPointer);
    const auto run = ConvertRepeatably(dimension);
    EXPECT_EQ(run.codes, (std::vector<int>{dwg::ConversionFirst, dwg::ConversionFurther,
                                           dwg::ConversionFinishedEmpty}));
    ASSERT_EQ(run.elements.size(), 2u);
    ExpectEnds(LinesOf(run)[0], {0, 0, 10, 0});
    EXPECT_EQ(run.elements[0].pen, 4);
    EXPECT_EQ(run.elements[0].layer, 1);
    EXPECT_EQ(run.elements[1].pen, 2);
    // The insertion point for clones, scale and rotation place the block.
    dimension.cloneInsertionX = 100.0;
    dimension.insertionRotation = Pi / 2;
    ExpectEnds(LinesOf(ConvertRepeatably(dimension))[0], {100, 0, 100, 10});

    // A dimension inside its own block gives the block once.
    auto& inside = fixture.AddEntity<dwg::CDwgDimLinear>(0x61);
    inside.entityMode = dwg::EntityModeOwnerGiven;
    inside.blockHandle = dimension.blockHandle;
    block.AddChildEntity(&inside);
    dwg::CDwgConvertContext walk;
    EXPECT_EQ(dimension.ConvertToDrawing(walk), 2);
    EXPECT_TRUE(walk.drawingCut);
}

TEST(BlockConversions, AMissingDimensionBlockLeavesTheLaterEntitiesConverted) {
    BlockFixture fixture;
    auto& dimension = fixture.AddEntity<dwg::CDwgDimLinear>(0x60);
    dimension.blockHandle = Handle(0x999, dwg::HandleCodeHardPointer);
    auto& block = fixture.AddBlock(0x50);
    fixture.AddLine(block, {0, 0, 1, 0});
    fixture.AddReference(block).insertionPoint = {5, 5, 0};
    fixture.AddEntity<dwg::CDwgLine>(0x70).end = {3, 4, 0};
    dwg::CDwgDatabase& database = fixture.database;
    std::vector<int> codes;
    model::ElementRecord record;
    for (int code = database.FirstEntityToDrawing(&record); code >= 0;
         code = database.NextEntityToDrawing(&record)) {
        codes.push_back(code);
    }
    EXPECT_EQ(codes, (std::vector<int>{dwg::ConversionNothing, dwg::ConversionFirst,
                                       dwg::ConversionFinishedEmpty, dwg::ConversionOnly}));
    EXPECT_EQ(database.CountDrawableEntities(), 2);
    EXPECT_FALSE(database.convertContext.drawingCut);
}

} // namespace
