// The objects every built database starts with: fixed handles in a fixed order, their owners,
// the entries of the controls and dictionaries, the layouts, the multiline style and the preview;
// and the record makers that later records go through.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/dictionaries.h"
#include "exchange/dwg/objects/dim_style.h"
#include "exchange/dwg/objects/layouts.h"
#include "exchange/dwg/objects/multilines.h"
#include "exchange/dwg/objects/table_controls.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/view_records.h"
#include "platform/dib_header.h"

#include <gtest/gtest.h>

#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace dwg;

// "ﾚｲｱｳﾄ1" and "ﾚｲｱｳﾄ2" in code page 932.
const std::string FirstLayout = "\xDA\xB2\xB1\xB3\xC4"
                                "1";
// The literal is split before the digit because a hex escape takes in every hex digit that follows
// it: written in one piece, the last byte and the 2 would form a single escape too large for a
// char.
const std::string SecondLayout = "\xDA\xB2\xB1\xB3\xC4"
                                 "2";

// Where each class keeps its owner.
CDwgHandle OwnerOf(const CDwgObject& object) {
    // The classes keep the owner in fields of different names, so the casts are tried in turn and
    // the first that fits answers. The control objects share one base class and need a single cast
    // here.
    if (const auto* control = dynamic_cast<const CDwgControlObject*>(&object)) {
        return control->nullOwnerRef;
    }
    if (const auto* dictionary = dynamic_cast<const CDwgDictionary*>(&object)) {
        return dictionary->parentRef;
    }
    if (const auto* dictionary = dynamic_cast<const CDwgDictionaryWithDefault*>(&object)) {
        return dictionary->parentRef;
    }
    if (const auto* placeHolder = dynamic_cast<const CDwgPlaceHolder*>(&object)) {
        return placeHolder->parentRef;
    }
    if (const auto* linetype = dynamic_cast<const CDwgLinetypeTableRecord*>(&object)) {
        return linetype->linetypeControlRef;
    }
    if (const auto* layer = dynamic_cast<const CDwgLayerTableRecord*>(&object)) {
        return layer->layerControlRef;
    }
    if (const auto* style = dynamic_cast<const CDwgTextStyleTableRecord*>(&object)) {
        return style->styleControlRef;
    }
    if (const auto* appId = dynamic_cast<const CDwgAppIdTableRecord*>(&object)) {
        return appId->appControlRef;
    }
    if (const auto* style = dynamic_cast<const CDwgMLineStyle*>(&object)) {
        return style->parentHandle;
    }
    if (const auto* record = dynamic_cast<const CDwgBlockHeader*>(&object)) {
        return record->blockControlRef;
    }
    if (const auto* layout = dynamic_cast<const CDwgLayout*>(&object)) {
        return layout->layoutOwnerRef;
    }
    if (const auto* style = dynamic_cast<const CDwgDimStyleTableRecord*>(&object)) {
        return style->dimStyleControlRef;
    }
    if (const auto* header = dynamic_cast<const CDwgVpEntHdrTableRecord*>(&object)) {
        return header->headerControlRef;
    }
    if (const auto* viewport = dynamic_cast<const CDwgVPortTableRecord*>(&object)) {
        return viewport->vportControlRef;
    }
    // BLOCK and ENDBLK objects match none of the casts and end here. A new class with an owner
    // field of its own needs a cast above, or its row in the test would be compared with this
    // common field instead.
    return object.ownerRef;
}

// Layouts keep their name in a field of their own; for the other objects the record name serves,
// and the table of the first test expects it to be empty for controls and dictionaries.
std::string NameOf(const CDwgObject& object) {
    const auto* layout = dynamic_cast<const CDwgLayout*>(&object);
    return layout != nullptr ? layout->layoutName : object.GetRecordName();
}

// A handle's value and code, 0 and the code for an empty one.
struct Ref {
    uint64_t value;
    // The code tells the kind of reference and is compared apart from the value. In the tables
    // below 2 goes with the entries of controls and dictionaries, 3 with the records a control
    // holds in named fields, 4 with the owners of records and dictionaries, and 5 with pointers
    // such as a layer's linetype.
    int code;
};

// The two checks don't stop the test, so a wrong value and a wrong code are reported together,
// both under the text in what.
void ExpectRef(const CDwgHandle& handle, Ref expected, const std::string& what) {
    EXPECT_EQ(handle.ToUInt64(), expected.value) << what;
    EXPECT_EQ(handle.GetCode(), expected.code) << what;
}

// An empty expected list asks for an empty handle list. An empty handle inside a list still counts
// as an entry and is written as value 0 with its code.
void ExpectRefs(const CDwgHandleList& list, const std::vector<Ref>& expected,
                const std::string& what) {
    // A different length ends this helper before the loop could read past the list. The assertion
    // returns from the helper alone, so the calling test goes on with its next check.
    ASSERT_EQ(list.GetCount(), static_cast<int>(expected.size())) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        ExpectRef(*list.GetAt(static_cast<int>(i)), expected[i], what + " " + std::to_string(i));
    }
}

class DefaultObjects : public ::testing::Test {
protected:
    // The font settings have to be in place before the objects are made: the SHX name ends up in
    // the Standard text style, and the font names are used up by the call. A failed assertion here
    // keeps the test body from running.
    void SetUp() override {
        m_database.fontNames = {"face"};
        m_database.shxFontName = "simplex.shx";
        ASSERT_EQ(m_database.CreateDefaultObjects(), 0);
    }

    // Finds an object by its fixed handle and casts it to the expected class. It throws because
    // the assertion macros can't be used in a function that returns a value; the framework reports
    // the exception as a failure of the test. The message gives the handle in decimal, so 0x1E
    // reads 30.
    template <typename Object> Object& At(uint64_t handle) {
        auto* object =
            dynamic_cast<Object*>(m_database.FindByHandle(CDwgDatabase::MakeHandle(handle)));
        if (object == nullptr) {
            throw std::runtime_error("no object of the kind at " + std::to_string(handle));
        }
        return *object;
    }

    CDwgDatabase m_database;
};

// Checks the whole object list slot by slot, so a change in the order of creation fails even where
// the handles stay right.
TEST_F(DefaultObjects, ObjectsInTheirOrderWithTheirHandlesOwnersAndReactors) {
    struct Row {
        uint64_t handle;
        int type;
        std::string name;
        Ref owner;
        uint64_t reactor; // 0: none
    };
    // The rows stand in slot order, which is not handle order: the linetypes 0x14 to 0x16 come
    // before layer 0x10. Handle 0x4 is left out, so 0x29 as the last handle goes with 40 rows. The
    // second paper space shares its record name with the first, while its BLOCK is called
    // "*Paper_Space0".
    const Row rows[] = {
        {0x1, DwgTypeBlockControl, "", {0, 4}, 0},
        {0x2, DwgTypeLayerControl, "", {0, 4}, 0},
        {0x3, DwgTypeStyleControl, "", {0, 4}, 0},
        {0x5, DwgTypeLinetypeControl, "", {0, 4}, 0},
        {0x6, DwgTypeViewControl, "", {0, 4}, 0},
        {0x7, DwgTypeUcsControl, "", {0, 4}, 0},
        {0x8, DwgTypeVPortControl, "", {0, 4}, 0},
        {0x9, DwgTypeAppIdControl, "", {0, 4}, 0},
        {0xA, DwgTypeDimStyleControl, "", {0, 4}, 0},
        {0xB, DwgTypeVpEntHdrControl, "", {0, 4}, 0},
        {0xC, DwgTypeDictionary, "", {0, 4}, 0},
        {0xD, DwgTypeDictionary, "", {0xC, 4}, 0xC},
        {0xE, DwgTypeDictionaryWithDefault, "", {0xC, 4}, 0xC},
        {0xF, DwgTypePlaceHolder, "", {0xE, 4}, 0xE},
        {0x14, DwgTypeLinetype, "ByBlock", {0x5, 4}, 0},
        {0x15, DwgTypeLinetype, "ByLayer", {0x5, 4}, 0},
        {0x16, DwgTypeLinetype, "Continuous", {0x5, 4}, 0},
        {0x10, DwgTypeLayer, "0", {0x2, 4}, 0},
        {0x11, DwgTypeStyle, "Standard", {0x3, 4}, 0},
        {0x12, DwgTypeAppId, "ACAD", {0x9, 4}, 0},
        {0x13, DwgTypeAppId, "CORVEX", {0x9, 4}, 0},
        {0x17, DwgTypeDictionary, "", {0xC, 4}, 0xC},
        {0x18, DwgTypeMLineStyle, "STANDARD", {0x17, 4}, 0x17},
        {0x19, DwgTypeDictionary, "", {0xC, 4}, 0xC},
        {0x1A, DwgTypeDictionary, "", {0xC, 4}, 0xC},
        {0x1B, DwgTypeBlockHeader, "*Paper_Space", {0x1, 4}, 0},
        {0x1C, DwgTypeBlock, "*Paper_Space", {0, 3}, 0},
        {0x1D, DwgTypeEndBlk, "", {0, 3}, 0},
        {0x1E, DwgTypeLayout, FirstLayout, {0x1A, 4}, 0x1A},
        {0x1F, DwgTypeBlockHeader, "*Model_Space", {0x1, 4}, 0},
        {0x20, DwgTypeBlock, "*Model_Space", {0, 3}, 0},
        {0x21, DwgTypeEndBlk, "", {0, 3}, 0},
        {0x22, DwgTypeLayout, "Model", {0x1A, 4}, 0x1A},
        {0x23, DwgTypeBlockHeader, "*Paper_Space", {0x1, 4}, 0},
        {0x24, DwgTypeBlock, "*Paper_Space0", {0x23, 4}, 0},
        {0x25, DwgTypeEndBlk, "", {0x23, 4}, 0},
        {0x26, DwgTypeLayout, SecondLayout, {0x1A, 4}, 0x1A},
        {0x27, DwgTypeDimStyle, "ISO-25", {0xA, 4}, 0},
        {0x28, DwgTypeVpEntHdr, "", {0xB, 4}, 0},
        {0x29, DwgTypeVPort, "*Active", {0x8, 4}, 0},
    };
    // The loop below indexes the rows by slot, so a different count has to end the test first.
    ASSERT_EQ(m_database.GetObjectCount(), static_cast<int>(std::size(rows)));
    for (int slot = 0; slot < m_database.GetObjectCount(); ++slot) {
        const Row& row = rows[slot];
        const CDwgObject& object = *m_database.GetObjectAt(slot);
        const std::string what = "slot " + std::to_string(slot);
        EXPECT_EQ(object.ownHandle.ToUInt64(), row.handle) << what;
        EXPECT_EQ(object.typeNumber, row.type) << what;
        EXPECT_EQ(NameOf(object), row.name) << what;
        ExpectRef(OwnerOf(object), row.owner, what + " owner");
        // Where a row names a reactor it is the owning dictionary. The count is stored beside the
        // list, so both are checked and have to agree.
        if (row.reactor == 0) {
            EXPECT_EQ(object.reactorCount, 0) << what;
        } else {
            EXPECT_EQ(object.reactorCount, 1) << what;
            ExpectRefs(object.reactors, {{row.reactor, 4}}, what + " reactor");
        }
        // The lookup by handle has to give the very object in the slot, not an equal one: list and
        // lookup must stay in step.
        EXPECT_EQ(m_database.FindByHandle(object.ownHandle), &object) << what;
    }
    // Asking for a handle also uses it up, so this comes after the checks of the list. The highest
    // default handle is 0x29, and a record made next must not collide with it.
    EXPECT_EQ(m_database.NewHandle().ToUInt64(), 0x2Au) << "every later object follows from 2A";
    EXPECT_EQ(m_database.headerVars.Find("HANDSEED")->groupCode, 5);
    EXPECT_TRUE(m_database.fontNames.empty());
}

// Compares addresses: the getters have to give the same objects that the fixed handles lead to. A
// default object that gets another handle breaks this test even if the getter still works.
TEST_F(DefaultObjects, TheDatabaseKnowsItsControlsRootAndModelSpace) {
    EXPECT_EQ(m_database.GetBlockControl(), &At<CDwgBlockControl>(0x1));
    EXPECT_EQ(m_database.GetVpEntHdrControl(), &At<CDwgVpEntHdrControl>(0xB));
    EXPECT_EQ(m_database.GetRootDictionary(), &At<CDwgDictionary>(0xC));
    EXPECT_EQ(m_database.GetModelSpaceRecord(), &At<CDwgBlockHeader>(0x1F));
    EXPECT_EQ(m_database.plotStyleHandle.ToUInt64(), 0xFu);
    EXPECT_EQ(m_database.GetContinuousLinetypeHandle().ToUInt64(), 0x16u);
    EXPECT_EQ(m_database.GetLayerZeroHandle().ToUInt64(), 0x10u);
    EXPECT_EQ(m_database.GetStandardStyleHandle().ToUInt64(), 0x11u);
    // The layer records and the layer names are parallel lists; index 0 in both belongs to layer
    // "0".
    EXPECT_EQ(m_database.layerRecords[0], &At<CDwgLayerTableRecord>(0x10));
    EXPECT_EQ(m_database.layerNames[0], "0");
}

// A control's list is not a full list of its records. The first paper space, model space, ByBlock
// and ByLayer stand in named references with code 3 and are missing from the entries.
TEST_F(DefaultObjects, ControlsListTheirRecords) {
    struct Case {
        uint64_t control;
        std::vector<Ref> entries;
    };
    // Block control 0x1 thus lists 0x23 alone, and linetype control 0x5 lists Continuous alone.
    // The viewport control begins with two empty handles, so its one viewport 0x29 is the third
    // entry.
    const Case cases[] = {
        {0x1, {{0x23, 2}}},
        {0x2, {{0x10, 2}}},
        {0x3, {{0x11, 2}}},
        {0x5, {{0x16, 2}}},
        {0x6, {}},
        {0x7, {}},
        {0x8, {{0, 2}, {0, 2}, {0x29, 2}}},
        {0x9, {{0x12, 2}, {0x13, 2}}},
        {0xA, {{0x27, 2}}},
        {0xB, {{0x28, 2}}},
    };
    for (const Case& c : cases) {
        // Fetched through the common base class, so one loop serves every kind of control in the
        // table.
        const auto& control = At<CDwgControlObject>(c.control);
        const std::string what = "control " + std::to_string(c.control);
        ExpectRefs(control.entries, c.entries, what);
        // The stored count includes the empty handles: 3 for control 0x8.
        EXPECT_EQ(control.entryCount, static_cast<int32_t>(c.entries.size())) << what;
    }
    const auto& blocks = At<CDwgBlockControl>(0x1);
    ExpectRef(blocks.paperSpaceRef, {0x1B, 3}, "paper space");
    ExpectRef(blocks.modelSpaceRef, {0x1F, 3}, "model space");
    const auto& linetypes = At<CDwgLinetypeControl>(0x5);
    ExpectRef(linetypes.byBlockRef, {0x14, 3}, "ByBlock");
    ExpectRef(linetypes.byLayerRef, {0x15, 3}, "ByLayer");
}

TEST_F(DefaultObjects, DictionariesHoldTheStandardEntries) {
    struct Case {
        uint64_t dictionary;
        std::vector<std::string> names;
        std::vector<Ref> handles;
    };
    // Names and handles are parallel, entry by entry. The expected order is that of the names, not
    // of the handles: "Model" with layout 0x22 stands before the first paper layout 0x1E, and
    // ACAD_GROUP to ACAD_PLOTSTYLENAME run alphabetically. The multiline style is entered as
    // "Standard" though its own name is "STANDARD".
    const Case cases[] = {
        {0xC,
         {"ACAD_GROUP", "ACAD_LAYOUT", "ACAD_MLINESTYLE", "ACAD_PLOTSETTINGS",
          "ACAD_PLOTSTYLENAME"},
         {{0xD, 2}, {0x1A, 2}, {0x17, 2}, {0x19, 2}, {0xE, 2}}},
        {0xD, {}, {}},
        {0x17, {"Standard"}, {{0x18, 2}}},
        {0x19, {}, {}},
        {0x1A, {"Model", FirstLayout, SecondLayout}, {{0x22, 2}, {0x1E, 2}, {0x26, 2}}},
    };
    for (const Case& c : cases) {
        const auto& dictionary = At<CDwgDictionary>(c.dictionary);
        const std::string what = "dictionary " + std::to_string(c.dictionary);
        EXPECT_EQ(dictionary.entries.names, c.names) << what;
        ExpectRefs(dictionary.entries.handles, c.handles, what);
        EXPECT_EQ(dictionary.GetEntryCount(), static_cast<int>(c.names.size())) << what;
    }
    // The dictionary with a default is a class of its own and is checked apart. Its default is the
    // placeholder 0xF that "Normal" also names, once as an entry with code 2 and once as the
    // default with code 5.
    const auto& plotStyles = At<CDwgDictionaryWithDefault>(0xE);
    EXPECT_EQ(plotStyles.entries.names, std::vector<std::string>{"Normal"});
    ExpectRefs(plotStyles.entries.handles, {{0xF, 2}}, "plot styles");
    EXPECT_EQ(plotStyles.entries.count, 1);
    ExpectRef(plotStyles.defaultEntryRef, {0xF, 5}, "default plot style");
    // The key is stored in capitals and asked for in small letters, so the search has to ignore
    // case. It gives the object itself, not its handle.
    EXPECT_EQ(m_database.FindNamedObject("acad_layout"), &At<CDwgDictionary>(0x1A));
}

TEST_F(DefaultObjects, BlockRecordsTheirEntitiesAndLayouts) {
    struct Case {
        uint64_t record;
        int16_t entityMode;
        Ref entityOwner;
        int16_t plotLayoutFlags;
        int16_t plotType;
        int16_t scaleType;
        int16_t tabOrder;
    };
    // The four objects of a space have consecutive handles: record, BLOCK, ENDBLK, layout. For
    // model space these are 0x1F, 0x20, 0x21 and 0x22, and the loop derives the last three from
    // the record. The model layout's plot flags differ from the paper ones by one bit: 1712 = 688
    // + 1024.
    const Case cases[] = {
        {0x1B, EntityModePaperSpace, {0, 3}, 688, 5, 16, 1},
        {0x1F, EntityModeModelSpace, {0, 3}, 1712, 0, 0, 0},
        {0x23, EntityModeOwnerGiven, {0x23, 4}, 688, 5, 16, 2},
    };
    for (const Case& c : cases) {
        const std::string what = "record " + std::to_string(c.record);
        const auto& record = At<CDwgBlockHeader>(c.record);
        // The outer two references lead to the BLOCK and the ENDBLK; the two between them are
        // empty but still have to be there, with code 4.
        ExpectRefs(record.handles, {{c.record + 1, 3}, {0, 4}, {0, 4}, {c.record + 2, 3}}, what);
        ExpectRef(record.layoutRef, {c.record + 3, 5}, what + " layout");
        for (uint64_t entity : {c.record + 1, c.record + 2}) {
            const CDwgObject& object = *m_database.FindByHandle(CDwgDatabase::MakeHandle(entity));
            EXPECT_EQ(object.entityMode, c.entityMode) << what;
            ExpectRef(object.layerRef, {0x10, 5}, what + " layer");
            // In the first paper space and in model space the entity mode already tells the space,
            // so the owner stays empty. The entities of 0x23 have a mode that calls for an owner
            // and carry the record's handle.
            ExpectRef(object.ownerRef, c.entityOwner, what + " entity owner");
        }
        const auto& layout = At<CDwgLayout>(c.record + 3);
        EXPECT_EQ(layout.layoutFlags, 1) << what;
        EXPECT_EQ(layout.plotSettings, 0) << what;
        EXPECT_EQ(layout.plotLayoutFlags, c.plotLayoutFlags) << what;
        EXPECT_EQ(layout.plotType, c.plotType) << what;
        EXPECT_EQ(layout.scaleType, c.scaleType) << what;
        EXPECT_EQ(layout.tabOrder, c.tabOrder) << what;
        // Record and layout refer to each other, the record with code 5 and the layout with code
        // 4. Changing one side alone breaks the pair.
        ExpectRef(layout.paperSpaceBlockRef, {c.record, 4}, what + " layout block");
    }
}

TEST_F(DefaultObjects, StandardRecordsAndMultilineStyle) {
    const auto& layer = At<CDwgLayerTableRecord>(0x10);
    EXPECT_EQ(layer.colour, 7);
    EXPECT_EQ(layer.drawingLayer, 0);
    ExpectRef(layer.linetypeRef, {0x16, 5}, "layer linetype");
    // The same placeholder 0xF that the plot style dictionary holds as "Normal" and as its
    // default.
    ExpectRef(layer.plotStyleRef, {0xF, 5}, "layer plot style");
    const auto& style = At<CDwgTextStyleTableRecord>(0x11);
    EXPECT_EQ(style.lastHeight, 2.5);
    // This name comes from the fixture's setting; the big font on the next line was not set there
    // and is the build's own default.
    EXPECT_EQ(style.fontFile, "simplex.shx");
    EXPECT_EQ(style.bigFontFile, "extfont.shx");
    EXPECT_EQ(At<CDwgLinetypeTableRecord>(0x16).description, "Solid line");
    EXPECT_EQ(At<CDwgLinetypeTableRecord>(0x14).description, "");
    ExpectRef(At<CDwgDimStyleTableRecord>(0x27).dimTxstyRef, {0x11, 5}, "dimension text style");

    const auto& lines = At<CDwgMLineStyle>(0x18);
    EXPECT_EQ(lines.fillColour, 256);
    EXPECT_EQ(lines.startAngle, std::numbers::pi / 2);
    EXPECT_EQ(lines.endAngle, std::numbers::pi / 2);
    // Offsets, colours and linetypes are parallel lists with one value per line, so the three
    // below must have this length. The two lines lie half a unit to either side, one unit apart.
    EXPECT_EQ(lines.lineCount, 2);
    EXPECT_EQ(lines.lineOffsets, (std::vector<double>{0.5, -0.5}));
    EXPECT_EQ(lines.lineColours, (std::vector<int16_t>{256, 256}));
    EXPECT_EQ(lines.lineLinetypes, (std::vector<int16_t>{32767, 32767}));
}

TEST_F(DefaultObjects, PreviewIsABlankBitmapBehindAZeroHeader) {
    EXPECT_EQ(m_database.previewHeader, std::vector<uint8_t>(80, 0));
    EXPECT_TRUE(m_database.previewWmf.empty());
    const std::vector<uint8_t>& bitmap = m_database.previewBmp;
    // 40 bytes of header, 256 colours of 4 bytes and 180 x 122 = 21960 pixels make 40 + 1024 +
    // 21960 = 23024. The width is a multiple of 4, so the rows need no padding. The size is
    // asserted first because the header and the ranges below are read straight from these bytes.
    ASSERT_EQ(bitmap.size(), 23024u);
    const platform::DibHeader header = platform::DecodeDibHeader(bitmap.data());
    EXPECT_EQ(header.size, 40u);
    EXPECT_EQ(header.width, 180);
    EXPECT_EQ(header.height, 122);
    EXPECT_EQ(header.planes, 1);
    EXPECT_EQ(header.bitCount, 8);
    EXPECT_EQ(header.compression, 0u);
    EXPECT_EQ(header.imageSize, 21960u);
    // With 8 bits a pixel, 0 stands for the full palette of 256 colours, so the pixels begin 1024
    // bytes after the header.
    EXPECT_EQ(header.colorsUsed, 0u);
    const auto palette = bitmap.begin() + 40;
    EXPECT_EQ(std::vector<uint8_t>(palette, palette + 4), (std::vector<uint8_t>{255, 255, 255, 0}))
        << "colour 0 is white";
    // Colours 246 to 255, ten times 4 bytes, up to the end of the palette at 1024.
    EXPECT_EQ(std::vector<uint8_t>(palette + 246 * 4, palette + 1024), std::vector<uint8_t>(40, 0))
        << "the last ten colours are empty";
    EXPECT_EQ(std::vector<uint8_t>(palette + 1024, bitmap.end()), std::vector<uint8_t>(21960, 0))
        << "every pixel is colour 0";
}

// Goes through the record makers after the default objects. A handle of -1 asks for the next free
// one, any other value given here is taken as it is, and the viewport maker has no handle argument
// at all.
TEST(RecordMakers, LaterRecordsTakeNewHandlesAndEnterTheirControls) {
    CDwgDatabase database;
    database.CreateDefaultObjects();
    CDwgLinetypeTableRecord* linetype = database.AddLinetype("LTYPE1", "HIDDEN", -1);
    CDwgTextStyleTableRecord* style = database.AddTextStyle("KANJI0", -1);
    // A given handle doesn't move the counter: the viewport made next still gets 0x2C, directly
    // after the text style's 0x2B.
    CDwgAppIdTableRecord* appId = database.AddAppId("PLOTTER", 0x300);
    CDwgVPortTableRecord* viewport = database.AddVPort("Other");
    // With a parent given, the new dictionary is owned by it and the root stays what it was;
    // without one it becomes the root, as the next test shows.
    CDwgDictionary* dictionary =
        database.AddDictionary(static_cast<CDwgDictionary*>(database.GetRootDictionary()), -1);
    EXPECT_EQ(linetype->ownHandle.ToUInt64(), 0x2Au);
    EXPECT_EQ(linetype->description, "HIDDEN");
    EXPECT_EQ(style->ownHandle.ToUInt64(), 0x2Bu);
    EXPECT_EQ(appId->ownHandle.ToUInt64(), 0x300u);
    // The byte count follows from the value: 0x300 doesn't fit in one byte.
    EXPECT_EQ(appId->ownHandle.GetByteCount(), 2);
    EXPECT_EQ(viewport->ownHandle.ToUInt64(), 0x2Cu);
    EXPECT_EQ(dictionary->ownHandle.ToUInt64(), 0x2Du);
    ExpectRef(dictionary->parentRef, {0xC, 4}, "dictionary owner");
    EXPECT_EQ(database.GetRootDictionary()->ownHandle.ToUInt64(), 0xCu) << "still the root";

    ExpectRefs(static_cast<CDwgControlObject*>(database.GetLinetypeControl())->entries,
               {{0x16, 2}, {0x2A, 2}}, "linetypes");
    ExpectRefs(static_cast<CDwgControlObject*>(database.GetStyleControl())->entries,
               {{0x11, 2}, {0x2B, 2}}, "styles");
    ExpectRefs(static_cast<CDwgControlObject*>(database.GetAppIdControl())->entries,
               {{0x12, 2}, {0x13, 2}, {0x300, 2}}, "applications");
    // The two empty entries and "*Active" are counted along with the new viewport.
    EXPECT_EQ(static_cast<CDwgControlObject*>(database.GetVPortControl())->entryCount, 4);
    ExpectRef(style->styleControlRef, {0x3, 4}, "style owner");
}

// Here the default objects are not made, so there are no controls to enter the records in. The
// makers still have to add the records to the database and leave their owner empty.
TEST(RecordMakers, WithoutControlsTheRecordsStandAlone) {
    CDwgDatabase database;
    CDwgLinetypeTableRecord* byLayer = database.AddLinetype("bylayer", "", 0x15);
    CDwgTextStyleTableRecord* style = database.AddTextStyle("Standard", 0x11);
    // Comes after the text style, whose handle 0x11 the dimension style is expected to refer to.
    CDwgDimStyleTableRecord* dimStyle = database.AddDimStyle("ISO-25", 0x27);
    CDwgDictionary* root = database.AddDictionary(nullptr, 0xC);
    EXPECT_EQ(database.GetObjectCount(), 4);
    EXPECT_TRUE(byLayer->linetypeControlRef.IsNull());
    EXPECT_TRUE(style->styleControlRef.IsNull());
    ExpectRef(dimStyle->dimTxstyRef, {0x11, 5}, "text style of the dimension style");
    EXPECT_EQ(database.GetRootDictionary(), root);
}

} // namespace
