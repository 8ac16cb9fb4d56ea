// The class section of a DWG file: read into the database's class list; written from the
// built-in class table, whatever classes the drawing uses, so that the type numbers of
// class-based objects always agree with the file's class numbers.

#include "exchange/dwg/dwgfile/dwg_file_container.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/dwgfile/bit_reader.h"
#include "exchange/dwg/dwgfile/bit_writer.h"

#include <algorithm>
#include <string>

namespace dwg {
namespace {

// The 16-byte marks handed to WriteFramedSection for the two ends of the section. The loader reads
// the first one only to get past it.
constexpr DwgSentinel ClassSectionStart = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                           0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
constexpr DwgSentinel ClassSectionEnd = {0x72, 0x5E, 0x3B, 0x47, 0x3B, 0x56, 0x07, 0x3A,
                                         0x3F, 0x23, 0x0B, 0xA0, 0x18, 0x30, 0x49, 0x75};

// Ends the application names of the express-tool classes, as other files carry an address
// there; readers never look at it.
constexpr std::string_view ExpressToolContact = "support@corvex.invalid";
// This name and the two below stop at the last bar because WriteClassRecord appends
// ExpressToolContact to them.
constexpr std::string_view WipeOutName = "WipeOut|AutoCAD Express Tool|";
constexpr std::string_view RTextName = "RText|AutoCAD Express Tool|";
constexpr std::string_view ArcTextName = "ATEXT|AutoCAD Express Tool|";

constexpr std::string_view Standard2000 = "AutoCAD 2000";
// The quotation marks are part of the stored text, here and in the table's older names.
constexpr std::string_view StandardOlder = "\"AutoCAD 2000\"";
// These two numbers go into the itemClassId field of a record: 498 for the entity rows of the
// table, 499 for the object rows.
constexpr int16_t EntityClass = 498;
constexpr int16_t ObjectClass = 499;

struct BuiltInClass {
    int16_t number;
    std::string_view dxfName;
    std::string_view className;
    int16_t itemClassId;
    // Indexed by the numeric value of DwgVersion, so the order here has to match the order of that
    // enumeration.
    std::array<uint16_t, 3> proxyFlags; // R13, R14, R2000
    std::string_view appName2000;
    std::string_view appNameOlder; // R13 and R14
    bool expressTool = false;      // the names end with the contact address
};

// One value each for R13, R14 and R2000: a Plain class is written with 0x8000 in an R13 file and
// with 0 in the other two.
constexpr std::array<uint16_t, 3> Plain = {0x8000, 0, 0};
constexpr std::array<uint16_t, 3> Proxy = {0x8000, 0, 0x8000};
constexpr std::array<uint16_t, 3> Graphic = {0x807F, 0x7F, 0x807F};
constexpr std::array<uint16_t, 3> Reactor = {0x8001, 1, 0x8001};

// The numbers run from 500 to 525 without a gap, and rows are written in this order. The two
// zombie classes must stay last, because BuiltInClassCount leaves them out by shortening the
// count. The array size is spelled out, so a new row needs it raised, while a removed row without
// a lower size would leave an all-zero record at the end.
constexpr std::array<BuiltInClass, 26> BuiltInClasses = {{
    {500, "ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault", ObjectClass, Plain, Standard2000,
     StandardOlder},
    {501, "ACDBPLACEHOLDER", "AcDbPlaceHolder", ObjectClass, Plain, Standard2000, StandardOlder},
    {502, "LAYOUT", "AcDbLayout", ObjectClass, Plain, Standard2000, StandardOlder},
    {503, "LWPOLYLINE", "AcDbPolyline", EntityClass, Proxy, Standard2000, "\"AutoCAD\""},
    {504, "IMAGE", "AcDbRasterImage", EntityClass, Graphic, "ISM", "ISM"},
    {505, "OLE2FRAME", "AcDbOle2Frame", EntityClass, Proxy, Standard2000, "\"\""},
    {506, "HATCH", "AcDbHatch", EntityClass, Proxy, Standard2000, "\"ACAD_SEDONA\""},
    {507, "DICTIONARYVAR", "AcDbDictionaryVar", ObjectClass, Proxy, Standard2000, "\"AutoCAD\""},
    {508, "RASTERVARIABLES", "AcDbRasterVariables", ObjectClass, Proxy, "ISM", "ISM"},
    {509, "IMAGEDEF", "AcDbRasterImageDef", ObjectClass, Proxy, "ISM", "ISM"},
    {510, "IMAGEDEF_REACTOR", "AcDbRasterImageDefReactor", ObjectClass, Reactor, "ISM", "ISM"},
    {511, "IDBUFFER", "AcDbIdBuffer", ObjectClass, Proxy, Standard2000, "\"Acad\""},
    {512, "SPATIAL_FILTER", "AcDbSpatialFilter", ObjectClass, Proxy, Standard2000, "\"Acad\""},
    {513, "XRECORD", "AcDbXrecord", ObjectClass, Proxy, Standard2000, "\"<Built In>\""},
    {514, "SORTENTSTABLE", "AcDbSortentsTable", ObjectClass, Proxy, Standard2000, "\"AutoCAD\""},
    {515, "LAYER_INDEX", "AcDbLayerIndex", ObjectClass, Proxy, Standard2000, "\"Acad\""},
    {516, "SPATIAL_INDEX", "AcDbSpatialIndex", ObjectClass, Proxy, Standard2000, "\"Acad\""},
    {517, "OBJECT_PTR", "CAseDLPNTableRecord", ObjectClass, Reactor, "\"ASE-LPNTableRecord\"",
     "\"ASE-LPNTableRecord\""},
    {518, "PLOTSETTINGS", "AcDbPlotSettings", ObjectClass, Proxy, Standard2000, StandardOlder},
    {519, "VBA_PROJECT", "AcDbVbaProject", ObjectClass, Proxy, "acadvba", "\"acadvba\""},
    {520, "WIPEOUT", "AcDbWipeout", EntityClass, Graphic, WipeOutName, WipeOutName, true},
    {521, "WIPEOUTVARIABLES", "AcDbWipeoutVariables", ObjectClass, Proxy, WipeOutName, WipeOutName,
     true},
    {522, "RTEXT", "RText", EntityClass, Proxy, RTextName, RTextName, true},
    {523, "ARCALIGNEDTEXT", "AcDbArcAlignedText", EntityClass, Proxy, ArcTextName, ArcTextName,
     true},
    {524, "DxfZombieEntity", "AcDbDxfZombieEntity", EntityClass, {0, 0, 0}, "", "\"AutoCAD\""},
    {525, "DxfZombieObject", "AcDbDxfZombieObject", ObjectClass, {0, 0, 0}, "", "\"AutoCAD\""},
}};

// R13 files carry the two zombie classes as well.
size_t BuiltInClassCount(DwgVersion version) {
    // 26 records for R13, and 24 (numbers 500 to 523) for the others.
    return version == DwgVersion::R13 ? BuiltInClasses.size() : BuiltInClasses.size() - 2;
}

// The order of the fields must match the reads in loadDWGClassSec, since nothing in the stream
// names them. A failure part way leaves the fields already written in the buffer.
int WriteClassRecord(CDwgBitWriter& writer, const BuiltInClass& record) {
    const DwgVersion version = writer.GetVersion();
    // Relies on SaveDWGClasssec having refused unknown versions; another value would index past
    // the three flags.
    const uint16_t flags = record.proxyFlags[static_cast<size_t>(version)];
    std::string appName(version == DwgVersion::R2000 ? record.appName2000 : record.appNameOlder);
    if (record.expressTool) {
        appName += ExpressToolContact;
    }
    // Flags such as 0x8000 turn negative in the cast, so WriteBitShort uses its full form and
    // keeps all 16 bits. The || chain also fixes the order of the writes and stops at the first
    // failure.
    if (writer.WriteBitShort(record.number) != 0 ||
        writer.WriteBitShort(static_cast<int16_t>(flags)) != 0 || writer.WriteText(appName) != 0 ||
        writer.WriteText(record.className) != 0 || writer.WriteText(record.dxfName) != 0 ||
        writer.WriteBit(0) != 0) {
        return -1;
    }
    return writer.WriteBitShort(record.itemClassId);
}

} // namespace

// Returns -1 for an unknown version text, a failed attach or a failed read. Classes read before a
// failure stay in classList, so a caller cannot take -1 to mean an unchanged list.
int CDwgDatabase::loadDWGClassSec(std::FILE* stream) {
    const auto version = DwgVersionFromText(versionText);
    const int64_t sectionSize = locatorSize[DwgLocatorClasses];
    CDwgBitReader reader;
    if (!version.has_value() ||
        DwgAttachAt(reader, stream, locatorSeeker[DwgLocatorClasses], sectionSize) != 0) {
        return -1;
    }
    reader.SetVersion(*version);
    std::array<uint8_t, 16> sentinel{};
    reader.ReadBytes(sentinel, static_cast<int>(sentinel.size()));
    // Held in 64 bits so that adding 19 to a large size from the file cannot overflow.
    const int64_t dataSize = reader.ReadRawLong();
    // Up to the last byte of the class data, and never past the section's end.
    const int64_t end = std::min(19 + dataSize, sectionSize - 19);
    // The last record may end inside the final data byte, so reaching that byte ends the loop; its
    // leftover bits are not taken for another record. A record takes at least 13 bits, so each
    // pass moves on or sets the error flag.
    while (!reader.HasError() && reader.GetBytePosition() < end) {
        // Each field is read in a statement of its own because C++ does not fix the order in which
        // call arguments are evaluated.
        const int16_t number = reader.ReadBitShort();
        const int16_t flags = reader.ReadBitShort();
        const std::string appName = reader.ReadText();
        const std::string className = reader.ReadText();
        const std::string dxfName = reader.ReadText();
        const int16_t wasZombie = reader.ReadBit();
        const int16_t itemClassId = reader.ReadBitShort();
        // After a failed read the remaining fields hold neutral values, so this incomplete record
        // is dropped.
        if (!reader.HasError()) {
            // The casts undo the signed form of BS: flags of 0x8000 arrive as -32768 and become
            // 0x8000 again.
            classList.AddClass(static_cast<uint16_t>(number), static_cast<uint16_t>(flags), appName,
                               className, dxfName, wasZombie, static_cast<uint16_t>(itemClassId));
        }
    }
    return reader.HasError() ? -1 : 0;
}

int CDwgDatabase::SaveDWGClasssec(CDwgBitWriter& writer) {
    const DwgVersion version = writer.GetVersion();
    if (!IsKnownDwgVersion(version)) {
        return -1;
    }
    // Tell counts flushed bytes only, so earlier pieces must have been flushed for this to be the
    // section's true offset. It is set before the writing and keeps its new value when that fails.
    locatorSeeker[DwgLocatorClasses] = writer.Tell();
    // The callback writes the class records alone and returns -1 as soon as one of them fails.
    const int size = WriteFramedSection(writer, ClassSectionStart, ClassSectionEnd, [&] {
        for (size_t i = 0; i < BuiltInClassCount(version); ++i) {
            if (WriteClassRecord(writer, BuiltInClasses[i]) != 0) {
                return -1;
            }
        }
        return 0;
    });
    if (size < 0) {
        return -1;
    }
    // Stored only on success; loadDWGClassSec later uses it with the offset to find and bound the
    // section.
    locatorSize[DwgLocatorClasses] = size;
    return 0;
}

} // namespace dwg
