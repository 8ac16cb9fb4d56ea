#pragma once
// What every DXF writer of the object classes does around its own groups: a chain of group writes
// that stops at the first failure (the groups written before it stay in the file), the value
// rules (angles in degrees, the default extrusion left out, thickness only when set, handles as
// hexadecimal), the heads of entity and table records, and the look-ups of the records that
// handles name.

#include "exchange/dwg/database/dwg_object.h"
#include "exchange/dwg/dxffile/dxf_stream.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace dwg {

constexpr int DxfOutputR13 = 0;
constexpr int DxfOutputR14 = 1;
constexpr int DxfOutputR2000 = 2;

// The object that a reference of the object leads to (a relative reference taken from the
// object's own handle), when it has that type; null otherwise or outside a database.
CDwgObject* FindReferencedRecord(const CDwgObject& object, const CDwgHandle& reference, int type);

// Whether an extrusion is the default (0, 0, 1): x and y compared as reals, z by its bits.
bool IsDefaultExtrusion(const DwgPoint3& extrusion);

class DxfRecordWriter {
public:
    explicit DxfRecordWriter(CDxfStream& stream) : m_stream(stream) {}

    CDxfStream& Stream() const { return m_stream; }
    bool IsR2000() const { return m_stream.GetVersion() == DxfOutputR2000; }
    bool Ok() const { return !m_failed; }
    // 0 when every group was written, -1 after the first failure.
    int Result() const { return m_failed ? -1 : 0; }

    DxfRecordWriter& Int(int code, int32_t value);
    DxfRecordWriter& Real(int code, double value);
    DxfRecordWriter& Text(int code, std::string_view value);
    DxfRecordWriter& Handle(int code, const CDwgHandle& handle);
    // Held in radians, written in degrees.
    DxfRecordWriter& Angle(int code, double radians);
    // code, code + 10 (and code + 20).
    DxfRecordWriter& Point(int code, double x, double y);
    DxfRecordWriter& Point(int code, double x, double y, double z);
    DxfRecordWriter& Point(int code, const DwgPoint3& point);
    // 210/220/230 unless the direction is the default.
    DxfRecordWriter& Extrusion(const DwgPoint3& extrusion);
    // 39 unless 0.
    DxfRecordWriter& Thickness(double thickness);
    // A group block of its own (a callable giving 0 or -1), run while nothing has failed.
    template <typename Block> DxfRecordWriter& Then(Block block) {
        if (!m_failed && block() != 0) {
            m_failed = true;
        }
        return *this;
    }

    // The head of an entity: 0 the type name and the common entity groups.
    DxfRecordWriter& EntityHead(CDwgObject& object, std::string_view typeName);
    // The head of an object of the OBJECTS section: 0 the type name, the handle and the 102
    // blocks.
    DxfRecordWriter& ObjectHead(CDwgObject& object, std::string_view typeName);
    // The head of a table record up to its own marker: 0 the type name, the handle (group
    // handleCode), the extension-dictionary and reactor blocks, 330 the owner, then 100
    // "AcDbSymbolTableRecord" and 100 the marker.
    DxfRecordWriter& TableRecordHead(CDwgObject& object, std::string_view typeName,
                                     const CDwgHandle& owner, std::string_view marker,
                                     int handleCode = 5);
    // The extended data, when the object holds items.
    DxfRecordWriter& XData(CDwgObject& object);
    // 2 the name of the block record that a reference of the object names (its BLOCK's, or the
    // name it was read under), by the table-name rule; left out when the record or its name is
    // missing.
    DxfRecordWriter& BlockName(const CDwgObject& object, const CDwgHandle& blockRecord);

private:
    DxfRecordWriter& Done(int result);

    CDxfStream& m_stream;
    bool m_failed = false;
};

} // namespace dwg
