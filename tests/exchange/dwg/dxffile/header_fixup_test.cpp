/*
 * Checks NormalizeHeaderVars, which turns the header variables as a DXF file gives them into the
 * form the header writer works from. Each table row fills an empty database with objects and
 * variables, runs the pass once and looks the results up by name. References gain the handle of
 * the object they name, points are split into named coordinates, dates gain day and time entries,
 * and several settings are packed into one Flags value. A further test sends the result through
 * WriteDxfHeaderSection, and the last one shows that the pass adds its entries anew on each run.
 */
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "tests/exchange/dwg/database/fake_objects.h"
#include "tests/exchange/dwg/dxffile/dxf_groups_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using dwg::CDwgDatabase;
using dwg::CDwgHeaderValue;
using dwg::DwgHeaderType;
using dwg_test::Add;
using dwg_test::DxfGroups;
using dwg_test::VariableGroups;

namespace {

// A value the fix-up left in the store: the first of its name.
struct Expected {
    std::string name;
    DwgHeaderType type;
    // A double holds 16-bit and 32-bit integers exactly, so one field serves all three numeric
    // types. It is ignored for Text.
    double number; // the real, 32-bit or 16-bit value
    // Compared as a whole string, so the order of the tags matters.
    std::string tags;
    // Compared for every type: an entry that keeps the name it was read with must state it here,
    // and the default expects no text.
    std::string text = {};
};

void ExpectValue(const CDwgDatabase& database, const Expected& expected) {
    SCOPED_TRACE(expected.name);
    const CDwgHeaderValue* value = database.headerVars.Find(expected.name);
    // A failed ASSERT returns only from this helper, so the caller goes on with the next expected
    // value. It also protects the dereferences below.
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->type, expected.type);
    EXPECT_EQ(value->tags, expected.tags);
    switch (expected.type) {
    case DwgHeaderType::Real:
        EXPECT_EQ(value->real, expected.number);
        break;
    case DwgHeaderType::Long:
        EXPECT_EQ(value->longValue, static_cast<int32_t>(expected.number));
        break;
    case DwgHeaderType::Short:
        EXPECT_EQ(value->shortValue, static_cast<int16_t>(expected.number));
        break;
    case DwgHeaderType::Text:
        // Nothing numeric to compare; the text is checked for all types after the switch.
        break;
    }
    EXPECT_EQ(value->text, expected.text);
}

constexpr auto Real = DwgHeaderType::Real;
constexpr auto Long = DwgHeaderType::Long;
constexpr auto Short = DwgHeaderType::Short;
constexpr auto Text = DwgHeaderType::Text;

// Flags of a store without any of the flag variables: CELWEIGHT by layer (29), LWDISPLAY off,
// EXTNAMES and PSTYLEMODE on.
constexpr int NoFlagVariables = 29 | 0x200 | 0x800 | 0x2000;

TEST(HeaderFixup, TurnsTheDxfFormIntoTheWritersForm) {
    struct Case {
        const char* name;
        std::function<void(CDwgDatabase&)> fill;
        std::vector<Expected> expected;
        // Names that must not be in the store after the pass, because they were renamed away or
        // never had a source.
        std::vector<std::string> absent = {};
    };
    const Case cases[] = {
        {"CLAYER names a layer of the file",
         [](CDwgDatabase& d) {
             // The lookup ignores case: "walls" finds the layer WALLS and its handle 2A goes into
             // the tags, while the text keeps the spelling that was read. A name without a match
             // leaves an empty H: tag and does not make the pass fail.
             Add(d, dwg::DwgTypeLayer, 0x2A, "WALLS");
             d.headerVars.AddText(8, "CLAYER", "walls");
         },
         {{"CLAYER", Short, 5, "G:8,H:2A", "walls"}}},
        {"CLAYER names no layer",
         [](CDwgDatabase& d) { d.headerVars.AddText(8, "CLAYER", "MISSING"); },
         {{"CLAYER", Short, 5, "G:8,H:", "MISSING"}}},
        {"the other references look in their own tables",
         [](CDwgDatabase& d) {
             Add(d, dwg::DwgTypeStyle, 0x11, "NOTES");
             Add(d, dwg::DwgTypeLinetype, 0x12, "DASHED");
             Add(d, dwg::DwgTypeUcs, 0x13, "FRONT");
             // Handles are written as whole bytes with two digits each, so 0x1F0 appears as 01F0.
             Add(d, dwg::DwgTypeBlockHeader, 0x1F0, "_ARROW");
             d.headerVars.AddText(7, "DIMTXSTY", "Notes");
             d.headerVars.AddText(6, "CELTYPE", "DASHED");
             d.headerVars.AddText(2, "PUCSNAME", "FRONT");
             d.headerVars.AddText(2, "UCSORTHOREF", "FRONT");
             d.headerVars.AddText(1, "DIMBLK1", "_Arrow");
             // DASHED exists, but as a linetype and not as a text style. The empty handle expected
             // for TEXTSTYLE shows that each variable searches only its own kind of object.
             d.headerVars.AddText(7, "TEXTSTYLE", "DASHED");
         },
         {{"DIMTXSTY", Short, 5, "G:7,H:11", "Notes"},
          {"CELTYPE", Short, 5, "G:6,H:12", "DASHED"},
          {"PUCSNAME", Short, 5, "G:2,H:13", "FRONT"},
          {"UCSORTHOREF", Short, 5, "G:2,H:13", "FRONT"},
          {"DIMBLK1", Short, 5, "G:1,H:01F0", "_Arrow"},
          {"TEXTSTYLE", Short, 5, "G:7,H:", "DASHED"}}},
        {"INSBASE becomes three named coordinates",
         [](CDwgDatabase& d) {
             // The codes 10, 20 and 30 decide the suffixes _1, _2 and _3. Only the first
             // coordinate carries the variable name in its N: tag; the others say NONE. Nothing
             // stays under the plain name.
             d.headerVars.AddReal(10, "INSBASE", 1.0);
             d.headerVars.AddReal(20, "INSBASE", 2.0);
             d.headerVars.AddReal(30, "INSBASE", 3.0);
         },
         {{"INSBASE _1", Real, 1.0, "G:10,N:INSBASE"},
          {"INSBASE _2", Real, 2.0, "G:20,N:NONE"},
          {"INSBASE _3", Real, 3.0, "G:30,N:NONE"}},
         {"INSBASE"}},
        {"LIMMIN keeps a group 30 under its own name",
         [](CDwgDatabase& d) {
             d.headerVars.AddReal(10, "LIMMIN", 4.0);
             d.headerVars.AddReal(20, "LIMMIN", 5.0);
             // LIMMIN has two coordinates, so this third one is not renamed, and a lookup of plain
             // LIMMIN now finds 6.0.
             d.headerVars.AddReal(30, "LIMMIN", 6.0);
             // A code that belongs to no coordinate leaves the entry untouched, without tags.
             d.headerVars.AddReal(40, "PEXTMIN", 7.0);
         },
         {{"LIMMIN _1", Real, 4.0, "G:10,N:LIMMIN"},
          {"LIMMIN _2", Real, 5.0, "G:20,N:NONE"},
          {"LIMMIN", Real, 6.0, ""},
          {"PEXTMIN", Real, 7.0, ""}},
         {"LIMMIN _3"}},
        {"TDCREATE is split into day and time",
         [](CDwgDatabase& d) { d.headerVars.AddReal(40, "TDCREATE", 2451545.75); },
         {{"TDCREATE", Real, 2451545.75, ""},
          {"TDCREATE(DATE)", Long, 2451545, "NOOUT"},
          {"TDCREATE(TIME)", Long, 0, "NOOUT"}},
         {"TDUPDATE(DATE)", "TDINDWG(DATE)", "TDUSRTIMER(DATE)"}},
        {"a duration is cut toward zero and a date out of range gives 0",
         [](CDwgDatabase& d) {
             // Cutting toward zero gives -1, where rounding down would give -2.
             d.headerVars.AddReal(40, "TDINDWG", -1.5);
             // 1e300 does not fit a 32-bit day count, so the day becomes 0.
             d.headerVars.AddReal(40, "TDUSRTIMER", 1e300);
         },
         {{"TDINDWG(DATE)", Long, -1, "NOOUT"}, {"TDUSRTIMER(DATE)", Long, 0, "NOOUT"}}},
        {"tags are replaced and HANDSEED is kept as it was read",
         [](CDwgDatabase& d) {
             // These enter the store without tags, and the pass fills them in by variable name.
             // The value itself does not matter: ATTDIA with 0 is tagged like BLIPMODE with 1.
             d.headerVars.AddShort(70, "BLIPMODE", 1);
             d.headerVars.AddShort(70, "ATTDIA", 0);
             d.headerVars.AddReal(50, "ANGBASE", 0.5);
             d.headerVars.AddReal(40, "FACETRES", 0.5);
             d.headerVars.AddShort(62, "CECOLOR", 3);
             // HANDSEED changes its name and type and loses its text. Its digits move into the tag
             // as they were read, so 20A is not padded to 020A as an object's handle would be.
             d.headerVars.AddText(5, "HANDSEED", "20A");
         },
         {{"BLIPMODE", Short, 1, "V:R13R14"},
          {"ATTDIA", Short, 0, "V:R13R14"},
          {"ANGBASE", Real, 0.5, "G:50"},
          {"FACETRES", Real, 0.5, "NOOUT"},
          {"CECOLOR", Short, 3, "G:62"},
          {"HANDSEED ORG", Short, 0, "G:5,H:20A"}}},
        {"control objects, dictionaries and standard records become handles",
         [](CDwgDatabase& d) {
             // Only the layer control object exists here. The entries for the block and viewport
             // control objects are still made, with an empty handle.
             Add(d, dwg::DwgTypeLayerControl, 0x2);
             // Standard records are found without regard to case too: this one answers for
             // BLOCK_RECORD(*MODEL_SPACE).
             Add(d, dwg::DwgTypeBlockHeader, 0x1F, "*Model_Space");
             Add(d, dwg::DwgTypeLinetype, 0x14, "ByLayer");
             dwg_test::FakeObject* root = Add(d, dwg::DwgTypeDictionary, 0xC);
             // The search goes from dictionary to dictionary: ACAD_LAYOUT leads to 0x1A, and the
             // ACAD_PLOTSETTINGS entry in there gives 0x1B. ACAD_MLINESTYLE is not listed, so its
             // handle stays empty.
             root->entries = {{"ACAD_GROUP", 0xD}, {"ACAD_LAYOUT", 0x1A}};
             dwg_test::FakeObject* layouts = Add(d, dwg::DwgTypeDictionary, 0x1A);
             layouts->owner = dwg_test::Handle(0xC);
             layouts->entries = {{"ACAD_PLOTSETTINGS", 0x1B}};
             Add(d, dwg::DwgTypeGroup, 0xD);
             Add(d, dwg::DwgTypeDictionary, 0x1B);
         },
         {{"LAYER CONTROL OBJECT", Short, 3, "H:02"},
          {"BLOCK CONTROL OBJECT", Short, 3, "H:"},
          {"VIEWPORT CONTROL OBJECT", Short, 3, "H:"},
          {"DICTIONARY(ACAD_GROUP)", Short, 5, "H:0D"},
          {"DICTIONARY(NAMED_OBJECTS)", Short, 3, "H:0C"},
          {"DICTIONARY(LAYPUTS)", Short, 5, "H:1A"},
          {"DICTIONARY(PLOTSETTINGS)", Short, 5, "H:1B"},
          {"DICTIONARY(ACAD_MLINESTYLE)", Short, 5, "H:"},
          {"BLOCK_RECORD(*MODEL_SPACE)", Short, 5, "H:1F"},
          {"BLOCK_RECORD(*PAPER_SPACE)", Short, 5, "H:"},
          {"LTYPE(BYLAYER)", Short, 5, "H:14"},
          {"LTYPE(CONTINUOUS)", Short, 5, "H:"}}},
        {"CEPSNTYPE 3 without CPSNID changes nothing",
         [](CDwgDatabase& d) { d.headerVars.AddShort(380, "CEPSNTYPE", 3); },
         {{"CEPSNTYPE", Short, 3, ""}},
         {"CPSNID"}},
        {"CEPSNTYPE 3 with CPSNID makes it a handle",
         [](CDwgDatabase& d) {
             // CPSNID is converted only when CEPSNTYPE is 3 and the variable itself is there. Its
             // text already is a handle, so it goes into the tag without a lookup by name.
             d.headerVars.AddShort(380, "CEPSNTYPE", 3);
             d.headerVars.AddText(390, "CPSNID", "1F");
         },
         {{"CPSNID", Short, 5, "G:390,H:1F", "1F"}}},
        {"another CEPSNTYPE leaves CPSNID alone",
         [](CDwgDatabase& d) {
             // With any other type, 1 here, CPSNID must stay a Text entry without tags.
             d.headerVars.AddShort(380, "CEPSNTYPE", 1);
             d.headerVars.AddText(390, "CPSNID", "1F");
         },
         {{"CPSNID", Text, 0, "", "1F"}}},
        {"Flags from CELWEIGHT and LWDISPLAY with the other flags missing",
         [](CDwgDatabase& d) {
             // Weight -3 is index 31, or 0x1F. LWDISPLAY is on, so 0x200 is left out, and the
             // missing EXTNAMES and PSTYLEMODE count as on and add 0x800 and 0x2000: together
             // 0x281F.
             d.headerVars.AddShort(370, "CELWEIGHT", -3);
             d.headerVars.AddShort(290, "LWDISPLAY", 1);
         },
         {{"Flags", Long, 0x281F, ""}}},
        {"Flags without any flag variable",
         [](CDwgDatabase&) {},
         {{"Flags", Long, NoFlagVariables, ""}}},
        {"Flags with every flag variable",
         [](CDwgDatabase& d) {
             // LWDISPLAY and XEDIT set their bits, 0x200 and 0x400, when they are 0, while
             // OLESTARTUP sets 0x4000 when it is 1. EXTNAMES and PSTYLEMODE at 0 leave 0x800 and
             // 0x2000 clear. With 11 for the weight, 0x40 for ENDCAPS and 0x180 for JOINSTYLE the
             // sum is 0x47CB.
             d.headerVars.AddShort(370, "CELWEIGHT", 50);
             d.headerVars.AddShort(280, "ENDCAPS", 2);
             d.headerVars.AddShort(280, "JOINSTYLE", 7);
             d.headerVars.AddShort(290, "LWDISPLAY", 0);
             d.headerVars.AddShort(290, "XEDIT", 0);
             d.headerVars.AddShort(290, "EXTNAMES", 0);
             d.headerVars.AddShort(290, "PSTYLEMODE", 0);
             d.headerVars.AddShort(290, "OLESTARTUP", 1);
         },
         // Lineweight 50 is index 11; JOINSTYLE keeps its two low bits.
         {{"Flags", Long, 11 | (2 << 5) | (3 << 7) | 0x200 | 0x400 | 0x4000, ""}}},
        {"an unknown CELWEIGHT counts as by layer",
         [](CDwgDatabase& d) { d.headerVars.AddShort(370, "CELWEIGHT", 17); },
         {{"Flags", Long, NoFlagVariables, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a database of its own, because the pass appends to the store and entries
        // of an earlier row would be found first.
        CDwgDatabase database;
        c.fill(database);
        EXPECT_EQ(database.NormalizeHeaderVars(), 0);
        for (const Expected& expected : c.expected) {
            ExpectValue(database, expected);
        }
        for (const std::string& name : c.absent) {
            EXPECT_EQ(database.headerVars.Find(name), nullptr) << name;
        }
    }
}

TEST(HeaderFixup, TheHeaderWriterWritesWhatWasRead) {
    CDwgDatabase database;
    Add(database, dwg::DwgTypeLayer, 0x2A, "WALLS");
    Add(database, dwg::DwgTypeBlockHeader, 0x2B, "_DOT");
    auto& vars = database.headerVars;
    vars.AddText(8, "CLAYER", "walls");
    vars.AddText(7, "TEXTSTYLE", "NOWHERE");
    vars.AddText(1, "DIMBLK", "_DOT");
    // Only the first element spells out the pair; the list takes its type from it, and the bare
    // braces that follow are converted to it.
    for (const auto& [code, value] : {std::pair{10, 1.0}, {20, 2.0}, {30, 3.0}}) {
        vars.AddReal(code, "INSBASE", value);
    }
    for (const auto& [code, value] : {std::pair{10, 4.0}, {20, 5.0}, {30, 6.0}}) {
        vars.AddReal(code, "LIMMIN", value);
    }
    // The pass has to run before the writer, which takes its references and coordinates from the
    // entries made here.
    database.NormalizeHeaderVars();
    const DxfGroups groups = dwg_test::WrittenGroups(
        [&](dwg::CDxfStream& stream) { return database.WriteDxfHeaderSection(stream); }, 2);
    // The writer takes the name from the object behind the handle: CLAYER was read as "walls" and
    // comes out as "WALLS". TEXTSTYLE found no object and is written as "Standard". The third
    // value of LIMMIN kept its plain name and is not written.
    const std::vector<std::pair<std::string, DxfGroups>> expected = {
        {"$CLAYER", {{8, "WALLS"}}},
        {"$TEXTSTYLE", {{7, "Standard"}}},
        {"$DIMBLK", {{1, ""}}},
        {"$INSBASE", {{10, "1.0"}, {20, "2.0"}, {30, "3.0"}}},
        {"$LIMMIN", {{10, "4.0"}, {20, "5.0"}}},
    };
    for (const auto& [variable, written] : expected) {
        EXPECT_EQ(VariableGroups(groups, variable), written) << variable;
    }
}

TEST(HeaderFixup, RunningTwiceAppendsTwice) {
    CDwgDatabase database;
    // TDUPDATE alone gives the pass one variable to start from; it stays in the store under its
    // own name.
    database.headerVars.AddReal(40, "TDUPDATE", 2451545.0);
    database.NormalizeHeaderVars();
    const int once = database.headerVars.GetCount();
    database.NormalizeHeaderVars();
    // If one run appends n entries, the store holds 1 + n after the first and 1 + 2n after the
    // second, which is twice the first count less one. The pass does not notice its own earlier
    // results, so it should run once for each load.
    EXPECT_EQ(database.headerVars.GetCount(), 2 * once - 1);
    int position = 0;
    int flags = 0;
    // Find would return just the first entry of the name. Walking on with the shared position
    // shows that the second run added another Flags entry instead of replacing the first.
    for (auto* value = database.headerVars.FindFirst(position, "Flags"); value != nullptr;
         value = database.headerVars.FindNext(position, "Flags")) {
        ++flags;
    }
    EXPECT_EQ(flags, 2);
}

} // namespace
