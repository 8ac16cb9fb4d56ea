#pragma once
// Entity records built with the bit writer as a class writer would make them, for the tests of
// the DWG decoders and of the object loader.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/dwg_object.h"
#include "exchange/dwg/dwgfile/bit_writer.h"
#include "exchange/dwg/dwgfile/dwg_crc.h"
#include "exchange/dwg/objects/object_type_table.h"
#include "tests/exchange/dwg/dwgfile/bit_stream_test_support.h"
#include "tests/exchange/dwg/dxffile/dxf_groups_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace dwg_test {

using FieldWriter = std::function<void(dwg::CDwgBitWriter&)>;

// The object data of an entity record: the type, the common data of an entity with that handle
// (layer reference 0x10, no links), the fields, the bit size patched in, the common handles.
inline std::vector<uint8_t> EntityData(int type, uint64_t handle, dwg::DwgVersion version,
                                       const FieldWriter& fields,
                                       const FieldWriter& handles = nullptr) {
    dwg::CDwgObject entity;
    entity.ownHandle =
        dwg::CDwgHandle(dwg::HandleCodePlain, std::vector<uint8_t>{static_cast<uint8_t>(handle)});
    entity.entityMode = dwg::EntityModeModelSpace;
    entity.layerRef = dwg::CDwgHandle(dwg::HandleCodeHardPointer, std::vector<uint8_t>{0x10});
    dwg::CDwgBitWriter writer;
    writer.SetVersion(version);
    EXPECT_EQ(writer.WriteBitShort(static_cast<int16_t>(type)), 0);
    EXPECT_EQ(entity.WriteCommonEntityData(writer), 0);
    fields(writer);
    const auto position = writer.GetPosition();
    EXPECT_EQ(entity.WriteBitSize(writer, position.length * 8 + (7 - position.bitPosition)), 0);
    EXPECT_EQ(entity.WriteCommonEntityHandles(writer), 0);
    if (handles) {
        handles(writer);
    }
    writer.AlignByte();
    const auto bytes = writer.GetBytes();
    return {bytes.begin(), bytes.end()};
}

// The object data of a non-entity record (controls, table records): the type, the common
// object data (own handle, no extended data, the reactor count), the fields, the bit size
// patched in, the handles.
inline std::vector<uint8_t> ObjectData(int type, uint64_t handle, dwg::DwgVersion version,
                                       const FieldWriter& fields, const FieldWriter& handles,
                                       int reactorCount = 0) {
    const bool r2000 = version == dwg::DwgVersion::R2000;
    dwg::CDwgBitWriter writer;
    writer.SetVersion(version);
    writer.WriteBitShort(static_cast<int16_t>(type));
    dwg::DwgBitWriterPosition sizeSlot = writer.GetPosition();
    if (r2000) {
        writer.WriteRawLong(0);
    }
    writer.WriteHandle(dwg::HandleCodePlain, std::vector<uint8_t>{static_cast<uint8_t>(handle)});
    writer.WriteBitShort(0);
    if (!r2000) {
        sizeSlot = writer.GetPosition();
        writer.WriteRawLong(0);
    }
    writer.WriteBitLong(reactorCount);
    fields(writer);
    const auto end = writer.GetPosition();
    EXPECT_EQ(writer.SetPosition(sizeSlot), 0);
    writer.WriteRawLong(end.length * 8 + (7 - end.bitPosition));
    EXPECT_EQ(writer.SetPosition(end), 0);
    handles(writer);
    writer.AlignByte();
    const auto bytes = writer.GetBytes();
    return {bytes.begin(), bytes.end()};
}

// Three BD values, a point or a direction.
inline void WriteBd3(dwg::CDwgBitWriter& writer, double x, double y, double z) {
    writer.WriteBitDouble(x);
    writer.WriteBitDouble(y);
    writer.WriteBitDouble(z);
}

// A reference of that code to a one-byte handle.
inline void WriteRef(dwg::CDwgBitWriter& writer, int code, uint8_t handle) {
    writer.WriteHandle(code, std::vector<uint8_t>{handle});
}

// A whole record as it stands in the file: MS size, the data, the CRC. A size given explicitly
// stands in the record instead of the true one.
inline std::vector<uint8_t> ObjectRecord(const std::vector<uint8_t>& data, int statedSize = -1) {
    dwg::CDwgBitWriter writer;
    const int size = statedSize >= 0 ? statedSize : static_cast<int>(data.size());
    EXPECT_EQ(writer.WriteBytes(data), 0);
    EXPECT_EQ(writer.InsertModularShort(size, 0), 0);
    const uint16_t crc = dwg::DwgCrc16(dwg::DwgCrcSeedSection, writer.GetBytes());
    EXPECT_EQ(writer.WriteRawShort(static_cast<int16_t>(crc)), 0);
    const auto bytes = writer.GetBytes();
    return {bytes.begin(), bytes.end()};
}

// Decodes the object data into the object as the object loader does: the start marked, the
// type read, then the class's decoder.
inline int Decode(dwg::CDwgObject& object, const std::vector<uint8_t>& data,
                  dwg::DwgVersion version) {
    ReaderOn reader(std::span<const uint8_t>(data), version);
    reader->MarkStart();
    reader->ReadBitShort();
    return object.ReadDwg(*reader);
}

// An entity record of that type (handle 0x2A) decoded by the class the type table builds, as the
// object loader decodes it. Null when the decoder failed.
inline std::unique_ptr<dwg::CDwgObject> DecodeEntity(int type, dwg::DwgVersion version,
                                                     const FieldWriter& fields,
                                                     const FieldWriter& handles = nullptr) {
    const dwg::DwgTypeRow* row = dwg::FindTypeRow(type);
    std::unique_ptr<dwg::CDwgObject> object = row != nullptr ? dwg::CreateObject(*row) : nullptr;
    if (object == nullptr ||
        Decode(*object, EntityData(type, 0x2A, version, fields, handles), version) != 0) {
        return nullptr;
    }
    return object;
}

// DecodeEntity with the object as its class; null when the decoder failed.
template <typename T>
std::unique_ptr<T> DecodeEntityAs(int type, dwg::DwgVersion version, const FieldWriter& fields,
                                  const FieldWriter& handles = nullptr) {
    auto object = DecodeEntity(type, version, fields, handles);
    return std::unique_ptr<T>(dynamic_cast<T*>(object.release()));
}

// How a DXF parse of ParseEntity ended: its result and the text of the group left current.
struct DxfParseEnd {
    int result = 0;
    std::string current;
};

// The entity parsed as the DXF entity readers parse it: the groups after a group 0 of that name,
// then ENDSEC; the object added to the database first and filed by its handle after. Without
// end the parse is expected to succeed at ENDSEC.
template <typename T>
T* ParseEntity(dwg::CDwgDatabase& database, const char* name, const DxfGroups& groups,
               int version = 2, DxfParseEnd* end = nullptr) {
    DxfGroups all = {{0, name}};
    all.insert(all.end(), groups.begin(), groups.end());
    all.emplace_back(0, "ENDSEC");
    GroupStream stream(all, version);
    auto* object = static_cast<T*>(database.AddObject(std::make_unique<T>()));
    const int result = object->ReadDxf(stream.stream);
    database.InsertSorted(object);
    if (end != nullptr) {
        *end = {result, stream.stream.Group().text};
    } else {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(stream.stream.Group().text, "ENDSEC");
    }
    return object;
}

// Adds a new T to the database and lets it parse the groups, which stand between a group 0 of
// its own and the group 0 of the next object; the parser's result is checked.
template <typename T>
T* ParseInto(dwg::CDwgDatabase& database, const DxfGroups& groups, int expected = 0) {
    DxfParseEnd end;
    T* object = ParseEntity<T>(database, "OBJECT", groups, 2, &end);
    EXPECT_EQ(end.result, expected);
    return object;
}

} // namespace dwg_test
