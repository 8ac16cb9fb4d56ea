/*
 * Checks the table that ties DXF names and DWG record numbers to the classes built for them. A DXF
 * name leads to a row through FindDxfType, which falls back to a catch-all row, while
 * FindDwgRecordType takes a number, a version and the drawing's class list and gives null for a
 * record to pass over. CreateObjectByDxfName goes one step further and builds the object, except
 * for names whose kind depends on later groups. The tests share no state; the one for DWG records
 * fills a class list of its own.
 */
#include "exchange/dwg/objects/object_type_table.h"

#include "exchange/dwg/database/class_list.h"
#include "exchange/dwg/database/dwg_object.h"
#include "exchange/dwg/database/object_types.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using dwg::DwgVersion;
using dwg::FindDwgRecordType;
using dwg::FindDxfType;

namespace {

// The flag sorts the names into three groups: 2 for drawn entities, 1 for objects of the OBJECTS
// section, and 0 for table records and for parts such as BLOCK, VERTEX and SEQEND. A name shared
// by several types gives the lowest of them: VERTEX gives 10 although 11 to 14 carry the name too.
TEST(ObjectTypeTable, EveryDxfNameGivesItsTypeAndFlag) {
    struct Case {
        const char* name;
        int type;
        int flag;
    };
    const Case cases[] = {
        {"TEXT", 1, 2},
        {"ATTRIB", 2, 2},
        {"ATTDEF", 3, 2},
        {"BLOCK", 4, 0},
        {"ENDBLK", 5, 0},
        {"SEQEND", 6, 0},
        {"INSERT", 7, 2},
        {"MINSERT", 8, 2},
        {"VERTEX", 10, 0},
        {"POLYLINE", 15, 2},
        {"ARC", 17, 2},
        {"CIRCLE", 18, 2},
        {"LINE", 19, 2},
        {"DIMENSION", 20, 2},
        {"POINT", 27, 2},
        {"3DFACE", 28, 2},
        {"SOLID", 31, 2},
        {"TRACE", 32, 2},
        {"SHAPE", 33, 2},
        {"VIEWPORT", 34, 2},
        {"ELLIPSE", 35, 2},
        {"SPLINE", 36, 2},
        {"REGION", 37, 2},
        {"3DSOLID", 38, 2},
        {"BODY", 39, 2},
        {"RAY", 40, 2},
        {"XLINE", 41, 2},
        {"DICTIONARY", 42, 1},
        {"MTEXT", 44, 2},
        {"LEADER", 45, 2},
        {"TOLERANCE", 46, 2},
        {"MLINE", 47, 2},
        {"BLOCK_RECORD", 49, 0},
        {"LAYER", 51, 0},
        {"STYLE", 53, 0},
        {"LTYPE", 57, 0},
        {"VIEW", 61, 0},
        {"UCS", 63, 0},
        {"VPORT", 65, 0},
        {"APPID", 67, 0},
        {"DIMSTYLE", 69, 0},
        {"GROUP", 72, 1},
        {"MLINESTYLE", 73, 1},
        {"ACDBDICTIONARYWDFLT", 500, 1},
        {"ACDBPLACEHOLDER", 501, 1},
        {"LAYOUT", 502, 1},
        {"LWPOLYLINE", 503, 2},
        {"IMAGE", 504, 2},
        {"OLE2FRAME", 505, 2},
        {"HATCH", 506, 2},
        {"DICTIONARYVAR", 507, 1},
        {"RASTERVARIABLES", 508, 1},
        {"IMAGEDEF", 509, 1},
        {"IMAGEDEF_REACTOR", 510, 1},
        {"IDBUFFER", 511, 1},
        {"SPATIAL_FILTER", 512, 1},
        {"XRECORD", 513, 1},
        {"SORTENTSTABLE", 514, 1},
        {"LAYER_INDEX", 515, 1},
        {"SPATIAL_INDEX", 516, 1},
        {"PLOTSETTINGS", 518, 1},
        {"HELIX", 600, 2},
        {"ACAD_TABLE", 601, 2},
        {"TABLESTYLE", 602, 2},
        {"MULTILEADER", 602, 2},
    };
    for (const Case& c : cases) {
        const dwg::DwgTypeRow& row = FindDxfType(c.name);
        EXPECT_EQ(row.type, c.type) << c.name;
        EXPECT_EQ(row.classObjectFlag, c.flag) << c.name;
        EXPECT_EQ(row.dxfName, c.name);
    }
    // TABLESTYLE and MULTILEADER share type 602, so the number alone cannot tell the rows apart
    // and the class name is compared as well.
    EXPECT_EQ(FindDxfType("MULTILEADER").className, "CDwgMultiLeader");
}

// The R13 name of the OLE frame, which our own DXF writer writes, builds the OLE2FRAME class.
TEST(ObjectTypeTable, TheR13OleFrameNameBuildsTheOleFrame) {
    // Comparing addresses shows that both names lead to one row and not to two rows with equal
    // contents.
    EXPECT_EQ(&FindDxfType("OLEFRAME"), &FindDxfType("OLE2FRAME"));
    const auto frame = dwg::CreateObjectByDxfName("OLEFRAME");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->typeNumber, 505);
    EXPECT_EQ(frame->classObjectFlag, 2);
    // The second name is matched by case just as the names in the table are.
    EXPECT_EQ(FindDxfType("OleFrame").type, dwg::DwgTypeUnknown);
}

// FindDxfType returns a reference, so a caller never has to test for null and must compare the
// type instead. Names are matched by case, which is why "Line" and "line" miss the row of LINE,
// and an empty name is an ordinary miss.
TEST(ObjectTypeTable, OtherNamesGiveTheCatchAll) {
    for (const char* name : {"Line", "line", "WIPEOUT", "", "TABLE", "BLOCK_HEADER"}) {
        const dwg::DwgTypeRow& row = FindDxfType(name);
        EXPECT_EQ(row.type, dwg::DwgTypeUnknown) << '"' << name << '"';
        EXPECT_EQ(row.classObjectFlag, 0);
        EXPECT_EQ(row.className, "CDwgUnknownObject");
    }
}

// These names cover several classes, and the name alone does not tell which one to build. The
// result is null and not a guess, so a caller must look at the groups that follow.
TEST(ObjectTypeTable, LookAheadNamesAreLeftToTheDxfReader) {
    for (const char* name : {"VERTEX", "POLYLINE", "DIMENSION"}) {
        EXPECT_EQ(dwg::CreateObjectByDxfName(name), nullptr) << name;
    }
    std::set<int> vertexTypes;
    for (const dwg::DwgTypeRow& row : dwg::GetDwgTypeRows()) {
        if (row.dxfName == "VERTEX") {
            vertexTypes.insert(row.type);
            EXPECT_EQ(row.dxf, dwg::DxfReading::ByVertexFlags);
        }
    }
    EXPECT_EQ(vertexTypes, (std::set<int>{10, 11, 12, 13, 14}));
}

TEST(ObjectTypeTable, DwgRecordTypesByNumberVersionAndClass) {
    dwg::CDwgClassList classes;
    // The first argument is the number the drawing gives the class, and it need not equal the type
    // in the table. HATCH is class 510 here but type 506, and the low number 9 is given to a class
    // as well.
    classes.AddClass(500, 0, "", "AcDbDictionaryWithDefault", "ACDBDICTIONARYWDFLT", 0, 0x1F3);
    classes.AddClass(510, 0, "", "AcDbHatch", "HATCH", 0, 0x1F2);
    classes.AddClass(511, 0, "", "AcDbPlotSettings", "PLOTSETTINGS", 0, 0x1F3);
    classes.AddClass(9, 0, "", "AcDbSomething", "SORTENTSTABLE", 0, 0x1F3);
    classes.AddClass(520, 0, "", "AcDbWipeout", "WIPEOUT", 0, 0x1F2);
    struct Case {
        int recordType;
        DwgVersion version;
        int expected; // 0: passed over
    };
    // Numbers with a fixed meaning depend on the version: 74 and 78 are read in R2000 but passed
    // over in R14, while 77 is read in all three. The others go through the class list: 511 is
    // PLOTSETTINGS and gives 518. Class 520 is listed but its name has no row, and 530 is not
    // listed, so both give 0.
    const Case cases[] = {
        {19, DwgVersion::R13, 19},     {78, DwgVersion::R2000, 78},   {78, DwgVersion::R14, 0},
        {77, DwgVersion::R2000, 77},   {79, DwgVersion::R13, 0},      {37, DwgVersion::R2000, 37},
        {39, DwgVersion::R14, 39},     {510, DwgVersion::R2000, 506}, {500, DwgVersion::R14, 500},
        {511, DwgVersion::R2000, 518}, {9, DwgVersion::R2000, 514},   {520, DwgVersion::R2000, 0},
        {530, DwgVersion::R2000, 0},   {43, DwgVersion::R2000, 0},    {70, DwgVersion::R14, 70},
        {0, DwgVersion::R14, 0},       {74, DwgVersion::R2000, 74},   {74, DwgVersion::R14, 0},
        {77, DwgVersion::R14, 77},     {77, DwgVersion::R13, 77},
    };
    for (const Case& c : cases) {
        const dwg::DwgTypeRow* row = FindDwgRecordType(c.recordType, c.version, classes);
        EXPECT_EQ(row != nullptr ? row->type : 0, c.expected)
            << c.recordType << " in version " << static_cast<int>(c.version);
    }
    EXPECT_EQ(FindDwgRecordType(78, DwgVersion::R2000, classes)->className,
              FindDwgRecordType(510, DwgVersion::R2000, classes)->className)
        << "both HATCH records build the same class, each keeping its own number";
}

TEST(ObjectTypeTable, RowsAreInTypeOrderAndAgreeWithTheirReaders) {
    int previous = 0;
    for (const dwg::DwgTypeRow& row : dwg::GetDwgTypeRows()) {
        // Equal neighbours are allowed, because two rows have type 602.
        EXPECT_GE(row.type, previous);
        previous = row.type;
        const bool inDwg = row.dwg != dwg::DwgReading::None;
        // The type's range tells how a record is read from DWG: below 500 by its fixed number,
        // from 500 to 599 by the name of its class, and from 600 on not at all. A new row has to
        // take a number from the range that fits its reader.
        EXPECT_EQ(inDwg, row.type < 600) << row.className;
        EXPECT_EQ(row.dwg == dwg::DwgReading::ByClassName, row.type >= 500 && row.type < 600)
            << row.className;
    }
    EXPECT_EQ(dwg::FindTypeRow(9), nullptr);
    // With two rows of this type, the search by number gives the one for TABLESTYLE.
    EXPECT_EQ(dwg::FindTypeRow(602)->dxfName, "TABLESTYLE");
}

} // namespace
