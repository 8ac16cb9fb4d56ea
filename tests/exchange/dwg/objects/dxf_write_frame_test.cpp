// What every DXF writer of the object classes shares: the extrusion test, the names layers are
// written under (once per save, the same in the record and in every reference), the text export
// sizes, and numbers that do not follow the locale.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/dxf_record_writer.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/text_entities.h"
#include "exchange/dwg/objects/view_records.h"
#include "tests/exchange/dwg/objects/dxf_writer_test_support.h"
#include "tests/support/comma_locale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace {

using dwg::CDwgDatabase;
using namespace dwg_test;

// The comparison is exact, without a tolerance. Negative zero equals zero and so still counts as
// the default, while 1e-300 in x or the next double above 1.0 in z does not, and such an extrusion
// is not lost on writing.
TEST(DxfWriteFrame, ExtrusionTest) {
    struct Case {
        dwg::DwgPoint3 extrusion;
        bool isDefault;
    };
    const std::vector<Case> cases = {
        {{0.0, 0.0, 1.0}, true},
        {{-0.0, -0.0, 1.0}, true},
        {{0.0, 0.0, -1.0}, false},
        {{1e-300, 0.0, 1.0}, false},
        {{0.0, 0.0, std::nextafter(1.0, 2.0)}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dwg::IsDefaultExtrusion(c.extrusion), c.isDefault) << c.extrusion.x;
    }
}

// Neither stream was opened, so the first group already fails. The record writer remembers the
// failure, and `Then` does not run its function, which leaves the counter at 0.
TEST(DxfWriteFrame, AWriteThatFailsStopsTheRecord) {
    dwg::CDwgSeqEnd seqEnd;
    dwg::CDxfStream closed;
    EXPECT_EQ(seqEnd.WriteDxf(closed), -1);
    dwg::CDxfStream unopened;
    dwg::DxfRecordWriter w(unopened);
    int blocks = 0;
    w.Text(0, "X").Then([&] { return ++blocks; });
    EXPECT_EQ(w.Result(), -1);
    EXPECT_EQ(blocks, 0);
}

// The extended data exists but is empty. The last group written is still the entity's own group 6,
// so no extended data group follows it.
TEST(DxfWriteFrame, ExtendedDataOnlyWithItems) {
    dwg::CDwgSeqEnd seqEnd;
    seqEnd.xdata = std::make_unique<dwg::CDwgXData>();
    EXPECT_EQ(Written(seqEnd, R2000).back().first, 6);
}

TEST(DxfWriteFrame, NumbersDoNotFollowTheLocale) {
    dwg::CDwgVPortTableRecord vport;
    vport.viewHeight = 2.0;
    vport.viewWidth = 3.0;
    vport.snapRotation = 0.25;
    // Stays in force until the end of the test, so the write below runs under the comma locale.
    const test_support::ScopedCommaLocale comma;
    // Without an active comma locale the checks would pass and prove nothing, so the test stops
    // here.
    ASSERT_TRUE(comma.Active());
    const DxfGroups groups = Written(vport, R2000);
    EXPECT_EQ(First(groups, 41), "1.5");
    EXPECT_EQ(First(groups, 50), "14.323944878");
}

// A database of layers with these names (drawing layers 0, 1, ...), each holding one entity.
struct LayerFixture {
    CDwgDatabase database;
    // Owned by the database; the index is the drawing layer number.
    std::vector<dwg::CDwgLayerTableRecord*> layers;

    explicit LayerFixture(const std::vector<std::string>& names, int16_t conversion = 0) {
        database.CreateDefaultObjects();
        database.textConversion = conversion;
        for (size_t i = 0; i < names.size(); ++i) {
            layers.push_back(
                database.AddLayerForDrawingLayer(static_cast<int32_t>(i), names[i], -1));
            // Each entity gets its own handle from 0x500 up, and refers to its layer by handle.
            // The name in its group 8 is therefore looked up at save time.
            auto* entity = AddWithHandle<dwg::CDwgSeqEnd>(database, 0x500 + i);
            entity->entityMode = dwg::EntityModeModelSpace;
            entity->layerRef = layers.back()->ownHandle;
        }
    }

    // The LAYER record names and the entities' group 8 texts of the saved file.
    std::pair<std::vector<std::string>, std::vector<std::string>> Saved(int version) {
        const std::string path = TestFilePath("layers.dxf");
        EXPECT_EQ(database.SaveDxf(path, version), 0) << database.errorText;
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        // The file can go now, as its text is already in memory.
        std::remove(path.c_str());
        DxfGroups groups;
        std::string code;
        std::string value;
        // A DXF file is pairs of lines, the group code and then its value.
        while (std::getline(text, code) && std::getline(text, value)) {
            // The file is read as binary and its lines end in CR LF, so getline leaves the CR on
            // the value. An empty value still has that CR to remove.
            value.pop_back();
            groups.emplace_back(std::stoi(code), value);
        }
        std::vector<std::string> records;
        std::vector<std::string> references;
        std::string type;
        for (const auto& [c, v] : groups) {
            // A group 0 changes the type, and the groups after it keep it. The table's own
            // heading, a group 2 "LAYER" under "TABLE", is therefore not counted as a record.
            type = c == 0 ? v : type;
            if (type == "LAYER" && c == 2) {
                records.push_back(v);
            } else if (type == "SEQEND" && c == 8) {
                references.push_back(v);
            }
        }
        return {records, references};
    }
};

TEST(DxfWriteFrame, LayerRecordsAndReferencesWriteOneName) {
    const std::string kanji = "\x88\x9F\x88\xA0"; // two kanji
    struct Case {
        int version;
        int16_t conversion;
        std::vector<std::string> written; // layers 0, 1, 2, 3, 4
    };
    const std::vector<std::string> names = {"", "abc def", kanji, "ABC_DEF", kanji + "x"};
    // R13 and R14 write capitals and turn the blank into an underscore, so "abc def" would meet
    // layer 3's "ABC_DEF" and takes the suffix _2, its layer number plus one. With conversion
    // 0x200 each kanji becomes an underscore: layer 2 gives "__" and "_3", hence "___3". The empty
    // name of layer 0 is written as "0".
    const std::vector<Case> cases = {
        {R2000, 0, {"0", "abc def", kanji, "ABC_DEF", kanji + "x"}},
        {R14, 0, {"0", "ABC_DEF_2", kanji, "ABC_DEF", kanji + "X"}},
        {R2000, 0x200, {"0", "abc def", "___3", "ABC_DEF", "__x_5"}},
        {R13, 0x200, {"0", "ABC_DEF_2", "___3", "ABC_DEF", "__X_5"}},
    };
    for (const Case& c : cases) {
        LayerFixture fixture(names, c.conversion);
        const auto [records, references] = fixture.Saved(c.version);
        EXPECT_EQ(references, c.written) << c.version << " " << c.conversion;
        // No extra LAYER record may appear beside the five, not even for the database's default
        // objects.
        ASSERT_EQ(records.size(), c.written.size());
        EXPECT_EQ(records, references);
        // The drawing's names come back after the save.
        EXPECT_EQ(fixture.layers[1]->head.name, "abc def");
    }
}

// "a.b" and "A,B" differ only in case and in a character the old names do not allow. The two long
// names differ only in character 31, which is lost when they are cut to 26 or fewer.
TEST(DxfWriteFrame, NamesTheRulesMakeEqualAreToldApart) {
    LayerFixture fixture(
        {"", "a.b", "A,B", std::string(30, 'w') + "1", std::string(30, 'w') + "2"});
    const auto [records, references] = fixture.Saved(R14);
    EXPECT_EQ(records, references);
    std::set<std::string> unique(records.begin(), records.end());
    // A set drops duplicates, so equal sizes mean that no two records share a name.
    EXPECT_EQ(unique.size(), records.size());
    for (const std::string& name : records) {
        EXPECT_LE(name.size(), 26U) << name;
    }
}

// A TEXT and an MTEXT of "AB" on a style, with the drawing's width 2, spacing 1 and height 4.
struct SizeFixture {
    CDwgDatabase database;
    // The database owns the style and both texts; these pointers are valid as long as the fixture
    // is.
    dwg::CDwgTextStyleTableRecord* style = nullptr;
    dwg::CDwgText* text = nullptr;
    dwg::CDwgMText* mtext = nullptr;

    SizeFixture(int16_t compensate, int16_t keepText, int16_t vertical) {
        database.CreateDefaultObjects();
        database.dxfsavemwMode = compensate;
        database.dxfsave8Mode = keepText;
        style = database.AddTextStyle("S", 0x400);
        style->vertical = vertical;
        text = AddWithHandle<dwg::CDwgText>(database, 0x401);
        mtext = AddWithHandle<dwg::CDwgMText>(database, 0x402);
        text->styleHandle = style->ownHandle;
        mtext->styleHandle = style->ownHandle;
        text->text = "AB";
        mtext->contents = "AB";
        text->height = mtext->textHeight = 4.0;
        // Differs from the ratio 2 / 4 = 0.5, so a test can tell which of the two was used.
        text->widthFactor = 0.7;
        text->characterWidth = mtext->characterWidth = 2.0;
        text->characterSpacing = mtext->characterSpacing = 1.0;
    }
};

TEST(DxfWriteFrame, TextExportSizes) {
    struct Case {
        int16_t compensate;
        int16_t keepText;
        int16_t vertical;
        double textHeight;
        double textWidth;
        double mtextWidth;
        double spacing;
    };
    // n = 1: the spacing correction is 0 for "AB".
    const std::vector<Case> cases = {
        {0, 1, 0, 4.0, 0.5, 0.5, 1.5},
        {0, 0, 0, 4.0, 0.25, 0.5, 1.5},
        {1, 1, 0, 4.0, 0.41, 0.41, 1.5},
        {1, 0, 0, 4.0, 0.205, 0.41, 1.5},
        {1, 1, 1, 3.28, 0.3048780487804878, 2.0 / 3.28, 1.0},
        {0, 1, 1, 4.0, 0.5, 0.5, 1.0},
    };
    for (const Case& c : cases) {
        SizeFixture fixture(c.compensate, c.keepText, c.vertical);
        EXPECT_DOUBLE_EQ(fixture.text->GetExportHeight(), c.textHeight);
        EXPECT_DOUBLE_EQ(fixture.text->GetExportWidthFactor(), c.textWidth)
            << c.compensate << c.keepText << c.vertical;
        EXPECT_DOUBLE_EQ(fixture.mtext->GetExportHeight(), c.textHeight);
        EXPECT_DOUBLE_EQ(fixture.mtext->GetExportWidthFactor(), c.mtextWidth);
        EXPECT_DOUBLE_EQ(fixture.mtext->GetExportSpacingFactor(), c.spacing);
    }
}

TEST(DxfWriteFrame, TextExportSizesEdges) {
    SizeFixture longer(1, 1, 1);
    longer.text->text = "ABCD"; // n = 2: half the spacing joins the height
    // The height is 4 + 0.5 = 4.5 before the compensation, which gives 3.69.
    EXPECT_DOUBLE_EQ(longer.text->GetExportHeight(), 4.5 * 0.82);
    SizeFixture read(1, 1, 0);
    // With no character width there is no ratio to form, so the text's own width factor 0.7 is
    // used, without compensation.
    read.text->characterWidth = 0.0;
    EXPECT_DOUBLE_EQ(read.text->GetExportWidthFactor(), 0.7);
    // No object has this handle, so the style is not found. The height then stays as it is, and
    // the MTEXT factors fall back to 1.0.
    read.text->styleHandle = Handle(0x999);
    read.mtext->styleHandle = Handle(0x999);
    EXPECT_DOUBLE_EQ(read.text->GetExportHeight(), 4.0);
    EXPECT_DOUBLE_EQ(read.mtext->GetExportWidthFactor(), 1.0);
    EXPECT_DOUBLE_EQ(read.mtext->GetExportSpacingFactor(), 1.0);
    SizeFixture wide(0, 1, 0);
    wide.mtext->characterSpacing = 20.0;
    // 1 + 20 / 2 = 11 is cut to the upper limit 4.
    EXPECT_DOUBLE_EQ(wide.mtext->GetExportSpacingFactor(), 4.0);
    wide.mtext->characterSpacing = -1.9;
    // 1 - 1.9 / 2 = 0.05 is raised to the lower limit 0.75.
    EXPECT_DOUBLE_EQ(wide.mtext->GetExportSpacingFactor(), 0.75);
    // A height of 0 can't divide the character width, so the factor is 1.0.
    wide.mtext->textHeight = 0.0;
    wide.text->text.clear();
    EXPECT_DOUBLE_EQ(wide.mtext->GetExportWidthFactor(), 1.0);
    SizeFixture empty(1, 1, 1);
    empty.text->text.clear();
    // An empty text gets no spacing correction and ends up at 4 * 0.82, the same height as "AB".
    EXPECT_DOUBLE_EQ(empty.text->GetExportHeight(), 3.28);
}

} // namespace
