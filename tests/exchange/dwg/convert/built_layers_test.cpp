// The LAYER records of the drawing's layers and the extents and header variables of a built
// database.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/table_controls.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/view_records.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

using namespace dwg;

// Each test gets its own m_database, filled by CreateDefaultObjects before the body runs, so layer
// 0 and the layer control are there before a layer is added. A test that needs a database without
// these defaults declares a local one and leaves m_database alone.
class BuiltLayers : public ::testing::Test {
protected:
    void SetUp() override { m_database.CreateDefaultObjects(); }

    // Passes -1 so that the database picks the handle itself, and returns the name the record
    // really got, which may differ from the one asked for. A refused layer shows as "(none)".
    std::string NameOf(int32_t layer, std::string_view name) {
        CDwgLayerTableRecord* record = m_database.AddLayerForDrawingLayer(layer, name, -1);
        return record != nullptr ? record->head.name : "(none)";
    }

    // The cast is unchecked and the pointer is dereferenced at once, so this is for use only after
    // the default objects exist.
    const CDwgControlObject& Control() const {
        return static_cast<const CDwgControlObject&>(*m_database.GetLayerControl());
    }

    CDwgDatabase m_database;
};

TEST_F(BuiltLayers, NamesByLegacyFlag) {
    struct Case {
        int16_t legacy;
        int32_t layer;
        std::string name;
        std::string expected;
    };
    // With flag 0 a given name is kept and an empty one becomes the index plus one: 5 gives "6",
    // 127 gives "128". With flag 1 the given name is ignored and the index itself is the name: 5
    // with "Walls" gives "5". Layer 0 is "0" under both. Indexes run from 0 to 127, so -1 and 128
    // give no record.
    const Case cases[] = {
        {0, 5, "", "6"},        {0, 7, "Walls", "Walls"}, {0, 127, "", "128"},
        {0, 0, "Outline", "0"}, {1, 5, "Walls", "5"},     {1, 9, "", "9"},
        {1, 0, "Outline", "0"}, {0, -1, "x", "(none)"},   {0, 128, "x", "(none)"},
    };
    for (const Case& c : cases) {
        // A new database for each case keeps names and records of earlier cases from clashing with
        // this one; layer 5, for example, comes up twice.
        CDwgDatabase database;
        database.CreateDefaultObjects();
        // The flag has to be set before the layer is added, because it decides the name at that
        // moment.
        database.dxfsave5Mode = c.legacy;
        CDwgLayerTableRecord* record = database.AddLayerForDrawingLayer(c.layer, c.name, -1);
        const std::string what = std::to_string(c.layer) + " " + c.name;
        EXPECT_EQ(record != nullptr ? record->head.name : "(none)", c.expected) << what;
        // The refused cases must not get here: -1 cast to size_t would index far outside
        // layerNames.
        if (record != nullptr) {
            EXPECT_EQ(database.layerNames[static_cast<size_t>(c.layer)], c.expected) << what;
            EXPECT_EQ(record->drawingLayer, c.layer) << what;
        }
    }
}

// Layer 0 has to be called "0", so the name from the drawing cannot become the record's name and
// is held in secondName instead.
TEST_F(BuiltLayers, LayerZeroKeepsTheDrawingsNameAsItsSecondName) {
    CDwgLayerTableRecord* record = m_database.AddLayerForDrawingLayer(0, "Outline", -1);
    EXPECT_EQ(record, m_database.layerRecords[0]);
    EXPECT_EQ(record->head.name, "0");
    EXPECT_EQ(record->secondName, "Outline");
    EXPECT_EQ(record->ownHandle.ToUInt64(), 0x10u);
}

TEST_F(BuiltLayers, ANewRecordEntersTheControlAndASecondCallOnlyRenames) {
    CDwgLayerTableRecord* first = m_database.AddLayerForDrawingLayer(3, "Holes", -1);
    ASSERT_NE(first, nullptr);
    // The handle argument -1 made the database choose 0x2A. In the references below, code 5 is a
    // hard pointer and code 4 a soft one, as DWG handles define them.
    EXPECT_EQ(first->ownHandle.ToUInt64(), 0x2Au);
    EXPECT_EQ(first->colour, 7);
    EXPECT_EQ(first->linetypeRef.ToUInt64(), 0x16u);
    EXPECT_EQ(first->linetypeRef.GetCode(), 5);
    EXPECT_EQ(first->plotStyleRef.ToUInt64(), 0xFu);
    EXPECT_EQ(first->plotStyleRef.GetCode(), 5);
    EXPECT_EQ(first->layerControlRef.ToUInt64(), 0x2u);
    EXPECT_EQ(first->layerControlRef.GetCode(), 4);
    // Layer 0 holds entry 0, so the new record is the second entry, at index 1.
    EXPECT_EQ(Control().entryCount, 2);
    EXPECT_EQ(Control().entries.GetAt(1)->ToUInt64(), 0x2Au);

    // The record is found by its layer index, so the handle 0x500 passed here has no effect and
    // neither the control nor the object list grows.
    CDwgLayerTableRecord* again = m_database.AddLayerForDrawingLayer(3, "Slots", 0x500);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->head.name, "Slots");
    EXPECT_EQ(again->ownHandle.ToUInt64(), 0x2Au) << "the first handle stays";
    EXPECT_EQ(m_database.layerNames[3], "Slots");
    EXPECT_EQ(Control().entryCount, 2);
    EXPECT_EQ(m_database.GetObjectCount(), 41);
}

// Without default objects there is no linetype, plot style or layer control to refer to, and those
// references stay empty, with a byte count of 0. The explicit handle 0x40 is taken as it is.
TEST_F(BuiltLayers, AFixedHandleAndNoPlotStyleWithoutDefaults) {
    CDwgDatabase database;
    CDwgLayerTableRecord* record = database.AddLayerForDrawingLayer(4, "Engrave", 0x40);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->ownHandle.ToUInt64(), 0x40u);
    EXPECT_EQ(record->plotStyleRef.GetByteCount(), 0);
    EXPECT_EQ(record->linetypeRef.GetByteCount(), 0);
    EXPECT_EQ(record->layerControlRef.GetByteCount(), 0);
}

// The calls build on each other, so their order matters. A name held by another record gets an
// underscore and the layer index plus one: layer 3 asks for "0", which layer 0 holds, and gets
// "0_4".
TEST_F(BuiltLayers, NamesOfOtherRecordsAreNotTakenAgain) {
    EXPECT_EQ(NameOf(3, "0"), "0_4");
    EXPECT_EQ(NameOf(5, ""), "6");
    EXPECT_EQ(NameOf(6, "6"), "6_7");
    EXPECT_EQ(NameOf(7, "Walls"), "Walls");
    EXPECT_EQ(NameOf(8, "WALLS"), "WALLS_9") << "letter case does not tell names apart";
    EXPECT_EQ(NameOf(9, "WALLS_9"), "WALLS_9_10") << "nor does an appended number";
    EXPECT_EQ(NameOf(7, "Walls"), "Walls") << "a record does not clash with itself";
    EXPECT_EQ(NameOf(7, "Holes"), "Holes");
    // Layer 7 was renamed from "Walls" to "Holes" one line earlier, which is why layer 10 gets
    // "walls" without a number.
    EXPECT_EQ(NameOf(10, "walls"), "walls") << "a name given up is free again";
    EXPECT_EQ(NameOf(0, "6"), "0") << "layer 0 keeps 0";
    EXPECT_EQ(m_database.layerNames[3], "0_4");
}

TEST(BuiltExtents, HeaderVariablesInTheirOrder) {
    CDwgDatabase database;
    database.CreateDefaultObjects();
    // The default objects may bring header variables of their own, so the rows are compared from
    // this count on.
    const int before = database.headerVars.GetCount();
    EXPECT_EQ(database.SetExtentsFromDrawing(-5.0, 2.0, 415.0, 299.5), 0);

    using Value = std::variant<double, int16_t, std::string>;
    struct Row {
        std::string name;
        int group;
        Value value;
    };
    // A point takes two entries of the same name, group 10 for x and 20 for y. The type of each
    // value picks the variant member, and with it the type and field checked below; int16_t{0}
    // makes PDMODE a short.
    std::vector<Row> rows = {
        {"EXTMIN", 10, -5.0},        {"EXTMIN", 20, 2.0},          {"EXTMAX", 10, 415.0},
        {"EXTMAX", 20, 299.5},       {"LIMMIN", 10, -5.0},         {"LIMMIN", 20, 2.0},
        {"LIMMAX", 10, 415.0},       {"LIMMAX", 20, 299.5},        {"LTSCALE", 40, 1.0},
        {"PDMODE", 70, int16_t{0}},  {"CLAYER", 8, "0"},           {"CELTYPE", 6, "ByLayer"},
        {"CMLSTYLE", 2, "Standard"}, {"TEXTSTYLE", 7, "Standard"}, {"DIMSTYLE", 2, "ISO-25"},
        {"DIMTXSTY", 7, "Standard"},
    };
    for (const char* name : {"PUCSNAME", "PUCSBASE", "PUCSORTHOREF", "UCSNAME", "UCSBASE",
                             "UCSORTHOREF", "DIMLDRBLK", "DIMBLK", "DIMBLK1", "DIMBLK2"}) {
        rows.push_back({name, 0, int16_t{5}});
    }
    ASSERT_EQ(database.headerVars.GetCount() - before, static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const CDwgHeaderValue& value = *database.headerVars.GetAt(before + static_cast<int>(i));
        const Row& row = rows[i];
        EXPECT_EQ(value.name, row.name) << i;
        EXPECT_EQ(value.groupCode, row.group) << row.name;
        if (const auto* real = std::get_if<double>(&row.value)) {
            EXPECT_EQ(value.type, DwgHeaderType::Real) << row.name;
            EXPECT_EQ(value.real, *real) << row.name;
        } else if (const auto* shortValue = std::get_if<int16_t>(&row.value)) {
            EXPECT_EQ(value.type, DwgHeaderType::Short) << row.name;
            EXPECT_EQ(value.shortValue, *shortValue) << row.name;
        } else {
            EXPECT_EQ(value.type, DwgHeaderType::Text) << row.name;
            EXPECT_EQ(value.text, std::get<std::string>(row.value)) << row.name;
        }
    }
}

TEST(BuiltExtents, TheActiveViewportShowsTheExtents) {
    CDwgDatabase database;
    database.CreateDefaultObjects();
    EXPECT_EQ(database.SetExtentsFromDrawing(0.0, 0.0, 420.0, 297.0), 0);
    const auto* active = dynamic_cast<const CDwgVPortTableRecord*>(
        database.FindTableRecord(DwgTypeVPort, "*ACTIVE"));
    ASSERT_NE(active, nullptr);
    struct Field {
        const char* name;
        double value;
        double expected;
    };
    // The view takes the size of the extents and centres on their middle: 420 by 297 gives the
    // centre 210, 148.5. These values are exact in binary, so they are compared without a
    // tolerance.
    const Field fields[] = {
        {"view height", active->viewHeight, 297.0},
        {"view width", active->viewWidth, 420.0},
        {"centre x", active->viewCentre.x, 210.0},
        {"centre y", active->viewCentre.y, 148.5},
        {"direction x", active->viewDirection.x, 0.0},
        {"direction y", active->viewDirection.y, 0.0},
        {"direction z", active->viewDirection.z, 1.0},
        {"lens length", active->lensLength, 50.0},
        {"lower left x", active->lowerLeft.x, 0.0},
        {"lower left y", active->lowerLeft.y, 0.0},
        {"upper right x", active->upperRight.x, 1.0},
        {"upper right y", active->upperRight.y, 1.0},
        {"snap spacing x", active->snapSpacing.x, 10.0},
        {"snap spacing y", active->snapSpacing.y, 10.0},
    };
    for (const Field& field : fields) {
        EXPECT_EQ(field.value, field.expected) << field.name;
    }
}

TEST(BuiltExtents, WithoutAnActiveViewportOnlyTheHeaderChanges) {
    CDwgDatabase database;
    EXPECT_EQ(database.SetExtentsFromDrawing(0.0, 0.0, 10.0, 10.0), 0);
    // The 16 rows and 10 names of HeaderVariablesInTheirOrder make 26. The call still returns 0
    // and creates no viewport.
    EXPECT_EQ(database.headerVars.GetCount(), 26);
    EXPECT_EQ(database.GetObjectCount(), 0);
}

} // namespace
