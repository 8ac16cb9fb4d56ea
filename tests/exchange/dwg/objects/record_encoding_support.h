#pragma once
// Records written by the classes' DWG encoders into a file and taken back: the record's bytes as
// they reach the file, its object data with the size prefix and the CRC checked, and the record
// decoded again by the class's own decoder.

#include "exchange/dwg/database/dwg_object.h"
#include "exchange/dwg/dwgfile/bit_writer.h"
#include "exchange/dwg/dwgfile/dwg_crc.h"
#include "exchange/dwg/objects/object_type_table.h"
#include "tests/exchange/dwg/objects/entity_record_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace dwg_test {

// What an encoder appended to an empty file, and its result.
struct EncodedRecord {
    int result = -1;
    std::vector<uint8_t> bytes;
};

inline EncodedRecord EncodeRecord(dwg::CDwgObject& object, dwg::DwgVersion version) {
    const std::filesystem::path path =
        std::filesystem::path(testing::TempDir()) / "encoded_record.bin";
    EncodedRecord encoded;
    {
        dwg::CDwgBitWriter writer;
        writer.SetVersion(version);
        EXPECT_EQ(writer.Open(path.string()), 0);
        encoded.result = object.WriteDwg(writer);
    }
    std::ifstream file(path, std::ios::binary);
    encoded.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return encoded;
}

// The bytes of a record that must be written.
inline std::vector<uint8_t> Encode(dwg::CDwgObject& object, dwg::DwgVersion version) {
    EncodedRecord encoded = EncodeRecord(object, version);
    EXPECT_EQ(encoded.result, 0);
    return encoded.bytes;
}

// The size prefix (2 bytes, or 4 from 32768 bytes on) of a whole record.
inline size_t SizePrefixBytes(const std::vector<uint8_t>& record) {
    return record.size() > 1 && (record[1] & 0x80) != 0 ? 4 : 2;
}

// The data size the prefix of a record states.
inline size_t StatedDataSize(const std::vector<uint8_t>& record) {
    size_t size = record[0] | (record[1] & 0x7F) << 8;
    if (SizePrefixBytes(record) == 4) {
        size |= static_cast<size_t>(record[2] | record[3] << 8) << 15;
    }
    return size;
}

// The object data of a whole record, after checking that the prefix states its length and that
// the CRC covers prefix and data; empty when they do not agree.
inline std::vector<uint8_t> RecordData(const std::vector<uint8_t>& record) {
    if (record.size() < 4) {
        ADD_FAILURE() << "record of " << record.size() << " bytes";
        return {};
    }
    const size_t prefix = SizePrefixBytes(record);
    const size_t size = StatedDataSize(record);
    if (prefix + size + 2 != record.size()) {
        ADD_FAILURE() << "size " << size << " in a record of " << record.size() << " bytes";
        return {};
    }
    const std::span<const uint8_t> covered(record.data(), prefix + size);
    const uint16_t crc = dwg::DwgCrc16(dwg::DwgCrcSeedSection, covered);
    EXPECT_EQ(record[prefix + size], crc & 0xFF);
    EXPECT_EQ(record[prefix + size + 1], crc >> 8);
    return {record.begin() + static_cast<long>(prefix),
            record.begin() + static_cast<long>(prefix + size)};
}

// A new object of the same type, as the object loader builds it.
inline std::unique_ptr<dwg::CDwgObject> NewObjectLike(const dwg::CDwgObject& object) {
    const dwg::DwgTypeRow* row = dwg::FindTypeRow(object.typeNumber);
    return row != nullptr ? dwg::CreateObject(*row) : nullptr;
}

// The object encoded and decoded again into a new object of its type; null when either failed.
template <typename T>
std::unique_ptr<T> RoundTrip(dwg::CDwgObject& object, dwg::DwgVersion version) {
    const std::vector<uint8_t> data = RecordData(Encode(object, version));
    std::unique_ptr<dwg::CDwgObject> decoded = NewObjectLike(object);
    if (data.empty() || decoded == nullptr || Decode(*decoded, data, version) != 0) {
        ADD_FAILURE() << "type " << object.typeNumber << " did not come back";
        return nullptr;
    }
    return std::unique_ptr<T>(dynamic_cast<T*>(decoded.release()));
}

// The decoded copy encodes to the very same bytes: every field the record holds came back.
inline void ExpectStableEncoding(dwg::CDwgObject& object, dwg::DwgVersion version) {
    const std::vector<uint8_t> first = Encode(object, version);
    auto decoded = RoundTrip<dwg::CDwgObject>(object, version);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(Encode(*decoded, version), first) << "type " << object.typeNumber;
}

// A reference of that code to a one-byte handle.
inline dwg::CDwgHandle HandleRef(int code, uint8_t value) {
    return dwg::CDwgHandle(code, std::vector<uint8_t>{value});
}

inline void GiveHandle(dwg::CDwgObject& object, uint8_t handle) {
    object.ownHandle = HandleRef(dwg::HandleCodePlain, handle);
}

// An entity of model space with that handle on layer 0x10.
inline void PlaceEntity(dwg::CDwgObject& entity, uint8_t handle) {
    GiveHandle(entity, handle);
    entity.layerRef = HandleRef(dwg::HandleCodeHardPointer, 0x10);
    entity.entityMode = dwg::EntityModeModelSpace;
}

inline void ExpectPoint(const dwg::DwgPoint3& actual, const dwg::DwgPoint3& expected,
                        const char* what) {
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
    EXPECT_EQ(actual.z, expected.z) << what;
}

// Every handle of the list, in order, with its code.
inline void ExpectHandles(const dwg::CDwgHandleList& actual, const dwg::CDwgHandleList& expected,
                          const char* what) {
    ASSERT_EQ(actual.GetCount(), expected.GetCount()) << what;
    for (int i = 0; i < expected.GetCount(); ++i) {
        EXPECT_EQ(actual.GetAt(i)->Compare(*expected.GetAt(i)), 0) << what << " " << i;
        EXPECT_EQ(actual.GetAt(i)->GetCode(), expected.GetAt(i)->GetCode()) << what << " " << i;
    }
}

// The data-part size the encoded record states, in bits; -1 when it did not come back.
inline int32_t DataBits(dwg::CDwgObject& object, dwg::DwgVersion version) {
    auto decoded = RoundTrip<dwg::CDwgObject>(object, version);
    return decoded != nullptr ? decoded->bitSize : -1;
}

// The encoder refuses the object and the file stays empty.
inline void ExpectRefused(dwg::CDwgObject& object, dwg::DwgVersion version, const char* why) {
    const EncodedRecord refused = EncodeRecord(object, version);
    EXPECT_EQ(refused.result, -1) << why;
    EXPECT_TRUE(refused.bytes.empty()) << why;
}

inline constexpr dwg::DwgVersion AllVersions[] = {dwg::DwgVersion::R13, dwg::DwgVersion::R14,
                                                  dwg::DwgVersion::R2000};

} // namespace dwg_test
