#pragma once
// The one table of object types: for every type number, the DWG record and the DXF name that
// lead to it, its class, its classObjectFlag, which of the two readers can build it and the
// constructor that builds it. The DWG object loader and the DXF readers build objects only
// through the factories below, so a class exists for the readers once its row has a constructor.

#include "exchange/dwg/dwgfile/dwg_version.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace dwg {

class CDwgClassList;
class CDwgObject;

// How the DWG object loader reaches a type.
enum class DwgReading : uint8_t {
    None,        // never built from DWG
    Yes,         // by its fixed record type number
    Skipped,     // the record is passed over
    R2000Only,   // by its fixed number in R2000 files; passed over in R13 and R14 files
    ByClassName, // by the DXF name of the class record that the record's number names
};

// How the DXF readers reach a type.
enum class DxfReading : uint8_t {
    None,             // never built from DXF
    ByName,           // the group 0 name alone
    ByVertexFlags,    // "VERTEX": the first group 70 decides (look-ahead of the DXF reader)
    BySubclass,       // "POLYLINE": the subclass markers and groups 71 and 72 decide
    ByDimensionType,  // "DIMENSION": the first group 70 decides
    ByTablesReader,   // the control objects, built by the TABLES reader
    ThroughClassType, // DXF builds the class-based type of the same name instead
};

using DwgObjectMaker = std::unique_ptr<CDwgObject> (*)();

template <typename Class> std::unique_ptr<CDwgObject> MakeDwgObject() {
    return std::make_unique<Class>();
}

struct DwgTypeRow {
    int16_t type;
    std::string_view dwgName;   // the DWG object the record type stands for; "" when none
    std::string_view dxfName;   // the group 0 name; "" when none
    std::string_view className; // the class built
    int16_t classObjectFlag;
    DwgReading dwg;
    DxfReading dxf;
    DwgObjectMaker make; // null while the class is not built yet
};

// Every row, in type-number order.
std::span<const DwgTypeRow> GetDwgTypeRows();
// The first row of that type number (602: TABLESTYLE), or null.
const DwgTypeRow* FindTypeRow(int type);

// The row a DWG record of that type number builds: fixed numbers directly (77 to 79 only in
// R2000 files), other numbers through the class record of that number and its DXF name. Null
// for records that are passed over.
const DwgTypeRow* FindDwgRecordType(int recordType, DwgVersion version,
                                    const CDwgClassList& classes);
// The fixed record type of an entity a program stored for an application it belongs to.
constexpr int ProxyEntityType = 498;
// The DXF name of a DWG record the loader passes over when it is an entity: its class record's
// for a class-numbered type, the type table's for a fixed one; empty for other objects.
std::string PassedEntityName(int recordType, const CDwgClassList& classes);
// The row of a DXF group 0 name, compared exactly; "OLEFRAME" gives the OLE2FRAME row, names
// the table lacks give the catch-all row (9999). For "VERTEX", "POLYLINE" and "DIMENSION" it is the
// first row of the name, and the DXF reader's look-ahead picks among the rows of that name.
const DwgTypeRow& FindDxfType(std::string_view name);

// Builds the row's class with the row's type number and classObjectFlag (so LWPOLYLINE, HATCH
// and XRECORD read under their fixed numbers, and PLOTSETTINGS, keep them); null while the class
// is not built.
std::unique_ptr<CDwgObject> CreateObject(const DwgTypeRow& row);
// The factory of the DWG object loader; null for a record that is passed over.
std::unique_ptr<CDwgObject> CreateObjectByDwgType(int recordType, DwgVersion version,
                                                  const CDwgClassList& classes);
// The factory of the DXF readers; null for the names whose type the look-ahead decides.
std::unique_ptr<CDwgObject> CreateObjectByDxfName(std::string_view name);

} // namespace dwg
