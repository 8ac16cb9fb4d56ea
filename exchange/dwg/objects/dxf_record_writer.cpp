/*
 * Writes DXF records as chains of calls, each method returning the writer itself. Int, Real and
 * Text put single groups on the stream and pass the outcome to Done; the point, angle and handle
 * methods build on them. After a failure these three write nothing more, so a record can be
 * chained without a check after each call. A head method belongs at the start of the chain,
 * because a record begins with its group 0.
 */
#include "exchange/dwg/objects/dxf_record_writer.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_header.h"

#include <bit>

namespace dwg {

CDwgObject* FindReferencedRecord(const CDwgObject& object, const CDwgHandle& reference, int type) {
    const CDwgDatabase* database = object.GetDatabase();
    if (database == nullptr) {
        return nullptr;
    }
    // A reference may be relative to the object that holds it, so it is resolved against that
    // object's handle. A record of another type counts as not found.
    CDwgObject* found = database->FindByHandle(reference.Resolve(object.ownHandle));
    return found != nullptr && found->typeNumber == type ? found : nullptr;
}

bool IsDefaultExtrusion(const DwgPoint3& extrusion) {
    // An x or y of -0.0 passes as 0.0, but z must be exactly 1.0: with 0.999999 the extrusion is
    // not the default and gets written.
    return extrusion.x == 0.0 && extrusion.y == 0.0 &&
           std::bit_cast<uint64_t>(extrusion.z) == std::bit_cast<uint64_t>(1.0);
}

DxfRecordWriter& DxfRecordWriter::Done(int result) {
    // A failure sticks; a later result of 0 does not clear it.
    m_failed = m_failed || result != 0;
    return *this;
}

DxfRecordWriter& DxfRecordWriter::Int(int code, int32_t value) {
    return m_failed ? *this : Done(m_stream.WriteGroupInt(code, value));
}

DxfRecordWriter& DxfRecordWriter::Real(int code, double value) {
    return m_failed ? *this : Done(m_stream.WriteGroupReal(code, value));
}

DxfRecordWriter& DxfRecordWriter::Text(int code, std::string_view value) {
    return m_failed ? *this : Done(m_stream.WriteGroupText(code, value));
}

DxfRecordWriter& DxfRecordWriter::Handle(int code, const CDwgHandle& handle) {
    return Text(code, handle.ToDxfText());
}

DxfRecordWriter& DxfRecordWriter::Angle(int code, double radians) {
    return Real(code, RadiansToDegrees(radians));
}

DxfRecordWriter& DxfRecordWriter::Point(int code, double x, double y) {
    return Real(code, x).Real(code + 10, y);
}

DxfRecordWriter& DxfRecordWriter::Point(int code, double x, double y, double z) {
    // Code 10 writes groups 10, 20 and 30; code 210 writes 210, 220 and 230.
    return Real(code, x).Real(code + 10, y).Real(code + 20, z);
}

DxfRecordWriter& DxfRecordWriter::Point(int code, const DwgPoint3& point) {
    return Point(code, point.x, point.y, point.z);
}

DxfRecordWriter& DxfRecordWriter::Extrusion(const DwgPoint3& extrusion) {
    // The default (0, 0, 1) is left out, since DXF readers assume it when the groups are absent.
    return IsDefaultExtrusion(extrusion) ? *this : Point(210, extrusion);
}

DxfRecordWriter& DxfRecordWriter::Thickness(double thickness) {
    return thickness != 0.0 ? Real(39, thickness) : *this;
}

DxfRecordWriter& DxfRecordWriter::EntityHead(CDwgObject& object, std::string_view typeName) {
    return Text(0, typeName).Then([&] { return object.WriteDxfCommonEntity(m_stream); });
}

DxfRecordWriter& DxfRecordWriter::ObjectHead(CDwgObject& object, std::string_view typeName) {
    return Text(0, typeName).Then([&] { return object.WriteDxfCommonObject(m_stream); });
}

DxfRecordWriter& DxfRecordWriter::TableRecordHead(CDwgObject& object, std::string_view typeName,
                                                  const CDwgHandle& owner, std::string_view marker,
                                                  int handleCode) {
    // The order is fixed: type name, handle, extension dictionary, reactors, owner, then the
    // subclass markers. The caller passes the handle's code because DXF gives a DIMSTYLE record's
    // handle in group 105 and that of other table records in group 5.
    Text(0, typeName).Handle(handleCode, object.ownHandle);
    Then([&] { return object.WriteDxfXDictionary(m_stream); });
    Then([&] { return object.WriteDxfReactors(m_stream); });
    return Handle(330, owner.Resolve(object.ownHandle))
        .Text(100, "AcDbSymbolTableRecord")
        .Text(100, marker);
}

DxfRecordWriter& DxfRecordWriter::XData(CDwgObject& object) {
    return object.GetXDataCount() > 0 ? Then([&] { return object.WriteDxfXData(m_stream); })
                                      : *this;
}

DxfRecordWriter& DxfRecordWriter::BlockName(const CDwgObject& object,
                                            const CDwgHandle& blockRecord) {
    const auto* record = dynamic_cast<const CDwgBlockHeader*>(
        FindReferencedRecord(object, blockRecord, DwgTypeBlockHeader));
    // A block record that is not found, or has no name, leaves group 2 out. That does not count as
    // a failure, and the chain goes on.
    const std::string name = record != nullptr ? record->GetBlockName() : std::string();
    return !name.empty() ? Text(2, m_stream.MakeTableName(name)) : *this;
}

} // namespace dwg
