// The DWG encoders of dictionaries, groups, layouts, index objects, leaders and multilines:
// records for R13, R14 and R2000 decoded again field by field, the version rows, the refusals,
// and the default database's dictionaries, layouts, place-holder and multiline style.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dictionaries.h"
#include "exchange/dwg/objects/index_objects.h"
#include "exchange/dwg/objects/layouts.h"
#include "exchange/dwg/objects/leaders.h"
#include "exchange/dwg/objects/multilines.h"
#include "tests/exchange/dwg/objects/record_encoding_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using dwg::CDwgHandle;
using dwg::DwgVersion;
using dwg_test::AllVersions;
using dwg_test::DataBits;
using dwg_test::ExpectRefused;
using dwg_test::GiveHandle;
using dwg_test::HandleRef;
using dwg_test::RoundTrip;

namespace {

// The count is a field of its own and has to agree with the lists: the encoder refuses a
// dictionary that states more entries than it holds. Names and handles are paired by position,
// ACAD_GROUP with 0x0D and ACAD_LAYOUT with 0x1A.
void FillEntries(dwg::DwgDictionaryEntries& entries) {
    entries.names = {"ACAD_GROUP", "ACAD_LAYOUT"};
    entries.handles.AppendCopy(HandleRef(dwg::HandleCodeSoftOwner, 0x0D));
    entries.handles.AppendCopy(HandleRef(dwg::HandleCodeSoftOwner, 0x1A));
    entries.count = 2;
}

TEST(DwgContainerEncoders, DictionaryFieldsByVersion) {
    dwg::CDwgDictionary dictionary;
    GiveHandle(dictionary, 0x0C);
    FillEntries(dictionary.entries);
    // All three values differ from the decoder's defaults, so a field that a version does not
    // carry shows up as the default after the round trip, and one that it does carry as the value
    // set here. One object can thus serve every version.
    dictionary.r14Byte = 1;
    dictionary.cloningFlag = 2;
    dictionary.hardOwnerFlag = 1;
    struct Case {
        DwgVersion version;
        int16_t r14Byte;
        int16_t cloning;
        int16_t hardOwner;
    };
    // The decoder's defaults where a version has no field: byte 0, cloning 1, hard owner 0.
    for (const Case& c : {Case{DwgVersion::R13, 0, 1, 0}, Case{DwgVersion::R14, 1, 1, 0},
                          Case{DwgVersion::R2000, 0, 2, 1}}) {
        auto decoded = RoundTrip<dwg::CDwgDictionary>(dictionary, c.version);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->r14Byte, c.r14Byte);
        EXPECT_EQ(decoded->cloningFlag, c.cloning);
        EXPECT_EQ(decoded->hardOwnerFlag, c.hardOwner);
        EXPECT_EQ(decoded->entries.names, dictionary.entries.names);
        ASSERT_EQ(decoded->entries.handles.GetCount(), 2);
        // The handle was given the soft-owner code and is compared with one of code 0, so Compare
        // goes by the handle value and leaves the code out. The other checks against HandleRef(0,
        // ...) below rest on the same rule.
        EXPECT_EQ(decoded->entries.handles.GetAt(1)->Compare(HandleRef(0, 0x1A)), 0);
    }
    // R14 adds one raw byte to the R13 record and nothing else, hence exactly 8 bits.
    EXPECT_EQ(DataBits(dictionary, DwgVersion::R14) - DataBits(dictionary, DwgVersion::R13), 8);
    dictionary.entries.count = 3;
    ExpectRefused(dictionary, DwgVersion::R14, "three entries stated, two held");
}

TEST(DwgContainerEncoders, EmptyDictionariesAndTheDefaultEntry) {
    dwg::CDwgDictionary empty;
    GiveHandle(empty, 0x0C);
    dwg::CDwgDictionaryWithDefault withDefault;
    GiveHandle(withDefault, 0x0E);
    withDefault.cloningFlag = 1;
    withDefault.hardOwnerFlag = 1;
    withDefault.defaultEntryRef = HandleRef(dwg::HandleCodeHardPointer, 0x0F);
    for (DwgVersion version : AllVersions) {
        auto e = RoundTrip<dwg::CDwgDictionary>(empty, version);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->entries.count, 0);
        auto d = RoundTrip<dwg::CDwgDictionaryWithDefault>(withDefault, version);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->cloningFlag, 1) << "the flags stand in every version";
        EXPECT_EQ(d->hardOwnerFlag, 1);
        EXPECT_EQ(d->defaultEntryRef.Compare(withDefault.defaultEntryRef), 0);
    }
    // Up to here the dictionary had no entries, so no entry handles stood beside the default
    // reference. With two entries the decoder has to take exactly as many handles as the count
    // states, or the default comes out wrong.
    FillEntries(withDefault.entries);
    auto filled = RoundTrip<dwg::CDwgDictionaryWithDefault>(withDefault, DwgVersion::R14);
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(filled->entries.names, withDefault.entries.names);
    EXPECT_EQ(filled->defaultEntryRef.Compare(withDefault.defaultEntryRef), 0);
}

TEST(DwgContainerEncoders, GroupVariableAndPlaceHolder) {
    dwg::CDwgGroup group;
    GiveHandle(group, 0x50);
    group.description = "parts";
    group.selectable = 1;
    for (uint8_t member : {0x51, 0x52, 0x53}) {
        group.entityHandles.AppendCopy(HandleRef(dwg::HandleCodeSoftPointer, member));
    }
    group.entityCount = 3;
    group.parentRef = HandleRef(dwg::HandleCodeSoftPointer, 0x0D);
    dwg::CDwgDictionaryVar variable;
    GiveHandle(variable, 0x60);
    variable.schema = 0;
    dwg::CDwgPlaceHolder placeHolder;
    GiveHandle(placeHolder, 0x0F);
    placeHolder.parentRef = HandleRef(dwg::HandleCodeSoftPointer, 0x0E);
    for (DwgVersion version : AllVersions) {
        auto g = RoundTrip<dwg::CDwgGroup>(group, version);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->description, "parts");
        EXPECT_EQ(g->selectable, 1);
        ASSERT_EQ(g->entityHandles.GetCount(), 3);
        EXPECT_EQ(g->entityHandles.GetAt(2)->Compare(HandleRef(0, 0x53)), 0);
        auto p = RoundTrip<dwg::CDwgPlaceHolder>(placeHolder, version);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->parentRef.Compare(placeHolder.parentRef), 0);
    }
    // The place-holder's data part ends with the reactor count: type 501 as BS (18 bits), own
    // handle, no extended data, the size slot, BL 0.
    EXPECT_EQ(DataBits(placeHolder, DwgVersion::R14), 18 + 16 + 2 + 32 + 2);
    // R13 files list the variable's class too, so every version holds its record.
    for (DwgVersion version : AllVersions) {
        variable.value = "";
        auto v = RoundTrip<dwg::CDwgDictionaryVar>(variable, version);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->value, "");
        variable.value = "1";
        v = RoundTrip<dwg::CDwgDictionaryVar>(variable, version);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->value, "1");
    }
    group.entityCount = 4;
    ExpectRefused(group, DwgVersion::R2000, "four members stated, three held");
}

// The type number and the plotSettings flag are set as a pair. The layout fields are filled for
// plot settings too, although that record has no place for them: a layoutName that decodes as
// empty then proves that they were left out, which an object without a name could not show.
std::unique_ptr<dwg::CDwgLayout> MakeLayout(bool plotSettings) {
    auto layout = std::make_unique<dwg::CDwgLayout>();
    layout->typeNumber = dwg::DwgTypeLayout;
    if (plotSettings) {
        layout->plotSettings = 1;
        layout->typeNumber = dwg::DwgTypePlotSettings;
    }
    GiveHandle(*layout, 0x70);
    layout->pageSetupName = "A4";
    layout->printerName = "none_device";
    layout->paperWidth = 297.0;
    layout->plotViewName = "view";
    layout->scaleFactor = 2.0;
    layout->paperImageOriginY = 5.0;
    layout->layoutName = "Layout1";
    layout->tabOrder = 1;
    layout->limitsMaxX = 420.0;
    layout->limitsMaxY = 297.0;
    layout->extentsMax = {1.0, 2.0, 3.0};
    layout->layoutOwnerRef = HandleRef(dwg::HandleCodeSoftPointer, 0x1A);
    layout->paperSpaceBlockRef = HandleRef(dwg::HandleCodeSoftPointer, 0x1B);
    layout->namedUcsRef = HandleRef(dwg::HandleCodeHardPointer, 0x71);
    return layout;
}

TEST(DwgContainerEncoders, LayoutAndPlotSettingsHandleSets) {
    auto layout = MakeLayout(false);
    auto settings = MakeLayout(true);
    for (DwgVersion version : AllVersions) {
        auto l = RoundTrip<dwg::CDwgLayout>(*layout, version);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->pageSetupName, "A4");
        EXPECT_EQ(l->paperWidth, 297.0);
        EXPECT_EQ(l->plotViewName, "view");
        EXPECT_EQ(l->paperImageOriginY, 5.0);
        EXPECT_EQ(l->layoutName, "Layout1");
        EXPECT_EQ(l->limitsMaxX, 420.0);
        EXPECT_EQ(l->extentsMax.z, 3.0);
        EXPECT_EQ(l->paperSpaceBlockRef.Compare(layout->paperSpaceBlockRef), 0);
        EXPECT_EQ(l->namedUcsRef.Compare(layout->namedUcsRef), 0);
        // MakeLayout does not set this reference. An unset handle has to come back as one without
        // bytes, and without shifting the references that are set beside it.
        EXPECT_EQ(l->lastActiveViewportRef.GetByteCount(), 0);
        auto s = RoundTrip<dwg::CDwgLayout>(*settings, version);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->plotSettings, 1);
        EXPECT_EQ(s->scaleFactor, 2.0);
        EXPECT_EQ(s->layoutName, "") << "no layout data";
    }
    // The layout data and its four handles make the whole difference.
    EXPECT_GT(DataBits(*layout, DwgVersion::R2000), DataBits(*settings, DwgVersion::R2000));
}

// No field of either record depends on the version: R13 and R14 files get the R2000 record.
TEST(DwgContainerEncoders, IdBufferAndLayerIndexInEveryVersion) {
    dwg::CDwgIdBuffer buffer;
    GiveHandle(buffer, 0x80);
    for (uint8_t id : {0x81, 0x82, 0x83}) {
        buffer.objectIds.AppendCopy(HandleRef(dwg::HandleCodeSoftPointer, id));
    }
    // Fewer ids may be stated than are held: the encoder writes the first two, 0x81 and 0x82, and
    // drops 0x83. Stating more than are held is refused, as the count of 4 further down shows.
    buffer.idCount = 2;
    dwg::CDwgLayerIndex none;
    GiveHandle(none, 0x90);
    none.timeStamp = {2451545, 43200000};
    dwg::CDwgLayerIndex index;
    GiveHandle(index, 0x91);
    // The parts of an entry sit at the same position in three lists, here each as long as
    // entryCount. The handle is that of the id buffer made above, though only as a number, since
    // no database is involved.
    index.entryCount = 1;
    index.indexValues = {4};
    index.names = {"0"};
    index.entryHandles.AppendCopy(HandleRef(dwg::HandleCodeHardOwner, 0x80));
    for (DwgVersion version : {DwgVersion::R13, DwgVersion::R14, DwgVersion::R2000}) {
        SCOPED_TRACE(static_cast<int>(version));
        auto b = RoundTrip<dwg::CDwgIdBuffer>(buffer, version);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->objectIds.GetCount(), 2) << "the first two of three";
        EXPECT_EQ(b->objectIds.GetAt(1)->Compare(HandleRef(0, 0x82)), 0);
        auto empty = RoundTrip<dwg::CDwgLayerIndex>(none, version);
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->timeStamp.day, 2451545);
        EXPECT_EQ(empty->timeStamp.milliseconds, 43200000);
        EXPECT_EQ(empty->entryCount, 0);
        auto one = RoundTrip<dwg::CDwgLayerIndex>(index, version);
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(one->names, index.names);
        EXPECT_EQ(one->indexValues, index.indexValues);
        EXPECT_EQ(one->entryHandles.GetCount(), 1);
    }
    buffer.idCount = 4;
    ExpectRefused(buffer, DwgVersion::R2000, "four ids stated, three held");
}

// Gives a leader whose version-dependent fields are all non-zero, so that a field missing from a
// version's record can be told from one that was written. The y list is one shorter than the x and
// z lists and than pointCount.
std::unique_ptr<dwg::CDwgLeader> MakeLeader() {
    auto leader = std::make_unique<dwg::CDwgLeader>();
    GiveHandle(*leader, 0xA0);
    leader->pathType = 1;
    leader->vertexX = {0.0, 10.0, 20.0};
    leader->vertexY = {0.0, 5.0};
    leader->vertexZ = {0.0, 0.0, 0.0};
    leader->pointCount = 3;
    leader->endPointProjection = {1.0, 2.0, 3.0};
    leader->dimensionGap = 0.625;
    leader->boxHeight = 2.5;
    leader->arrowheadType = 4;
    leader->arrowSize = 1.5;
    leader->byBlockColour = 7;
    leader->unnamedShort = 9;
    leader->hookLineFlag = 1;
    leader->annotationHandle = HandleRef(dwg::HandleCodeHardPointer, 0xA1);
    leader->dimStyleHandle = HandleRef(dwg::HandleCodeHardPointer, 0x1D);
    return leader;
}

TEST(DwgContainerEncoders, LeaderRowsByVersion) {
    auto leader = MakeLeader();
    for (DwgVersion version : AllVersions) {
        const bool r13 = version == DwgVersion::R13;
        const bool r2000 = version == DwgVersion::R2000;
        auto decoded = RoundTrip<dwg::CDwgLeader>(*leader, version);
        ASSERT_NE(decoded, nullptr);
        // A leader's count is cut down, not refused as a dictionary's is: the smallest of
        // pointCount 3 and the list lengths 3, 2 and 3 is 2, so the third vertex with x = 20 is
        // lost.
        EXPECT_EQ(decoded->pointCount, 2) << "as many vertices as the shortest list";
        EXPECT_EQ(decoded->vertexX, (std::vector<double>{0.0, 10.0}));
        EXPECT_EQ(decoded->vertexY, (std::vector<double>{0.0, 5.0}));
        EXPECT_EQ(decoded->pathType, 1);
        EXPECT_EQ(decoded->boxHeight, 2.5);
        // R13 has no end point projection, while R2000 drops the gap, the arrowhead type and size
        // and the by-block colour. R14 carries all five, so the expectations need two separate
        // flags.
        EXPECT_EQ(decoded->endPointProjection.z, r13 ? 0.0 : 3.0);
        EXPECT_EQ(decoded->dimensionGap, r2000 ? 0.0 : 0.625);
        EXPECT_EQ(decoded->arrowheadType, r2000 ? 0 : 4);
        EXPECT_EQ(decoded->arrowSize, r2000 ? 0.0 : 1.5);
        EXPECT_EQ(decoded->byBlockColour, r2000 ? 0 : 7);
        EXPECT_EQ(decoded->unnamedShort, 9);
        EXPECT_EQ(decoded->hookLineFlag, 1);
        EXPECT_EQ(decoded->annotationHandle.Compare(leader->annotationHandle), 0);
        EXPECT_EQ(decoded->dimStyleHandle.Compare(leader->dimStyleHandle), 0);
    }
}

// The argument sets only linesInStyle; each of the two vertices gets two parameter records
// whatever is asked for. MakeMLine(2) is therefore consistent, and other values build the
// mismatches that the encoder has to refuse.
std::unique_ptr<dwg::CDwgMLine> MakeMLine(int lines) {
    auto mline = std::make_unique<dwg::CDwgMLine>();
    GiveHandle(*mline, 0xB0);
    mline->scale = 2.0;
    mline->justification = 1;
    mline->openClosed = dwg::MLineClosed;
    mline->linesInStyle = static_cast<int16_t>(lines);
    for (int v = 0; v < 2; ++v) {
        auto vertex = std::make_unique<dwg::CDwgMLineVertex>();
        vertex->point = {static_cast<double>(v) * 10.0, 0.0, 0.0};
        vertex->vertexDirection = {1.0, 0.0, 0.0};
        for (int l = 0; l < 2; ++l) {
            auto parameters = std::make_unique<dwg::CDwgMLineParams>();
            parameters->segmentParameters = {static_cast<double>(l), 5.0};
            // Only the second line gets a fill parameter, so one vertex covers both an empty list
            // and a filled one.
            if (l == 1) {
                parameters->areaFillParameters = {0.5};
            }
            vertex->lines.Add(std::move(parameters));
        }
        mline->AddVertex(std::move(vertex));
    }
    mline->vertexCountRead = 2;
    mline->styleHandle = HandleRef(dwg::HandleCodeHardPointer, 0x18);
    return mline;
}

TEST(DwgContainerEncoders, MLineParametersPerVertexAndLine) {
    auto mline = MakeMLine(2);
    for (DwgVersion version : AllVersions) {
        auto decoded = RoundTrip<dwg::CDwgMLine>(*mline, version);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->scale, 2.0);
        EXPECT_EQ(decoded->justification, 1);
        EXPECT_EQ(decoded->openClosed, dwg::MLineClosed);
        ASSERT_EQ(decoded->GetVertexCount(), 2);
        // The second vertex comes out right only if every parameter list of the first was read at
        // its proper length. Its point lies at x = 1 * 10 = 10.
        const dwg::CDwgMLineVertex& vertex = *decoded->GetVertex(1);
        EXPECT_EQ(vertex.point.x, 10.0);
        ASSERT_EQ(vertex.lines.GetCount(), 2);
        EXPECT_EQ(vertex.lines.GetAt(0)->segmentParameters, (std::vector<double>{0.0, 5.0}));
        EXPECT_TRUE(vertex.lines.GetAt(0)->areaFillParameters.empty()) << "a count of 0";
        EXPECT_EQ(vertex.lines.GetAt(1)->areaFillParameters, (std::vector<double>{0.5}));
        EXPECT_EQ(decoded->styleHandle.Compare(mline->styleHandle), 0);
    }
    auto tooMany = MakeMLine(3);
    ExpectRefused(*tooMany, DwgVersion::R2000, "three style lines, two parameter records");
    auto bigStyle = MakeMLine(256);
    ExpectRefused(*bigStyle, DwgVersion::R2000, "more than 255 lines");
    // Changed only after the loop, since every round trip above needs the count to match the two
    // vertices.
    mline->vertexCountRead = 3;
    ExpectRefused(*mline, DwgVersion::R14, "three vertices stated, two held");
}

TEST(DwgContainerEncoders, MLineStyleWithAndWithoutLines) {
    dwg::CDwgMLineStyle style;
    GiveHandle(style, 0x18);
    style.name = "STANDARD";
    style.fillColour = 256;
    style.endAngle = 1.5;
    for (DwgVersion version : AllVersions) {
        auto decoded = RoundTrip<dwg::CDwgMLineStyle>(style, version);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->name, "STANDARD");
        EXPECT_EQ(decoded->lineCount, 0);
        EXPECT_EQ(decoded->endAngle, 1.5);
    }
    // The three lists are parallel, one element for each line, and lineCount states their common
    // length. The round trips above cover a style with no lines.
    style.lineCount = 2;
    style.lineOffsets = {0.5, -0.5};
    style.lineColours = {256, 1};
    style.lineLinetypes = {32767, 32766};
    auto decoded = RoundTrip<dwg::CDwgMLineStyle>(style, DwgVersion::R2000);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->lineOffsets, style.lineOffsets);
    EXPECT_EQ(decoded->lineColours, style.lineColours);
    EXPECT_EQ(decoded->lineLinetypes, style.lineLinetypes);
    // The line count is an 8-bit count: 200 lines read back as 200, not as a negative count.
    style.lineCount = 200;
    // Read as a signed byte, 200 would become 200 - 256 = -56. The lists are refilled to the new
    // length because a list shorter than the count is refused, as the missing colour at the end of
    // the test shows.
    style.lineOffsets.assign(200, 0.25);
    style.lineColours.assign(200, 3);
    style.lineLinetypes.assign(200, 32767);
    auto many = RoundTrip<dwg::CDwgMLineStyle>(style, DwgVersion::R2000);
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(many->lineCount, 200);
    EXPECT_EQ(many->lineOffsets, style.lineOffsets);
    style.lineColours.pop_back();
    ExpectRefused(style, DwgVersion::R2000, "200 lines, 199 colours");
}

// The containers of a built database come back whole; R2000-only types are taken in R2000.
TEST(DwgContainerEncoders, DefaultDatabaseContainersComeBackWhole) {
    const std::set<int> types = {dwg::DwgTypeDictionary,   dwg::DwgTypeDictionaryWithDefault,
                                 dwg::DwgTypePlaceHolder,  dwg::DwgTypeLayout,
                                 dwg::DwgTypePlotSettings, dwg::DwgTypeMLineStyle,
                                 dwg::DwgTypeGroup,        dwg::DwgTypeDictionaryVar};
    dwg::CDwgDatabase database;
    ASSERT_EQ(database.CreateDefaultObjects(), 0);
    std::set<int> met;
    for (int slot = 0; slot < database.GetObjectCount(); ++slot) {
        dwg::CDwgObject* object = database.GetObjectAt(slot);
        if (types.count(object->typeNumber) == 0) {
            continue;
        }
        met.insert(object->typeNumber);
        for (DwgVersion version : AllVersions) {
            SCOPED_TRACE("type " + std::to_string(object->typeNumber));
            // Decoded as the base class because the type changes from object to object. The entry
            // accessors are reached through the base as well, so the same loop serves all the
            // types and compares nothing where the entry count is 0.
            auto decoded = RoundTrip<dwg::CDwgObject>(*object, version);
            ASSERT_NE(decoded, nullptr);
            EXPECT_EQ(decoded->GetEntryCount(), object->GetEntryCount());
            for (int i = 0; i < object->GetEntryCount(); ++i) {
                EXPECT_EQ(decoded->GetEntryName(i), object->GetEntryName(i));
                EXPECT_EQ(decoded->GetEntryHandle(i).Compare(object->GetEntryHandle(i)), 0);
            }
            dwg_test::ExpectStableEncoding(*object, version);
        }
    }
    // Without this check a database holding none of the types would pass with nothing compared.
    // Plot settings, groups and dictionary variables are taken when present but not demanded. The
    // braces turn the constants into int, so that the list has a single element type.
    for (int type :
         {int{dwg::DwgTypeDictionary}, int{dwg::DwgTypeDictionaryWithDefault},
          int{dwg::DwgTypePlaceHolder}, int{dwg::DwgTypeLayout}, int{dwg::DwgTypeMLineStyle}}) {
        EXPECT_EQ(met.count(type), 1u) << type;
    }
}

} // namespace
