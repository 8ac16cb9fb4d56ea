// The record frame of the DWG encoders: where the data-part size stands and what it counts, the
// size prefix and the CRC, the handle orders of R13/R14 and R2000, padding, and the refusals that
// leave the file untouched. The reference records are computed here bit by bit, without the
// project's writer.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/record_writing.h"
#include "exchange/dwg/objects/simple_entities.h"
#include "tests/exchange/dwg/dwgfile/bit_stream_test_support.h"
#include "tests/exchange/dwg/objects/record_encoding_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using dwg::CDwgHandle;
using dwg::DwgVersion;
using dwg_test::BitsToBytes;
using dwg_test::Byte;

namespace {

std::string RawLong(uint32_t value) {
    return Byte(value & 0xFF) + Byte((value >> 8) & 0xFF) + Byte((value >> 16) & 0xFF) +
           Byte(value >> 24);
}

std::string Ref(int code, uint8_t handle) {
    return Byte(static_cast<uint8_t>(code << 4 | 1)) + Byte(handle);
}

std::string EmptyRef(int code) {
    return Byte(static_cast<uint8_t>(code << 4));
}

// CRC-16 with the reflected polynomial 0xA001, bit by bit.
uint16_t ReferenceCrc(uint16_t crc, const std::vector<uint8_t>& bytes) {
    for (uint8_t byte : bytes) {
        crc ^= byte;
        for (int i = 0; i < 8; ++i) {
            crc = (crc & 1) != 0 ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
        }
    }
    return crc;
}

// The whole record around object data given as bits: 2-byte prefix, data, CRC.
std::vector<uint8_t> ReferenceRecord(const std::string& dataBits) {
    std::vector<uint8_t> data = BitsToBytes(dataBits);
    std::vector<uint8_t> record = {static_cast<uint8_t>(data.size() & 0xFF),
                                   static_cast<uint8_t>(data.size() >> 8)};
    record.insert(record.end(), data.begin(), data.end());
    const uint16_t crc = ReferenceCrc(0xC0C1, record);
    record.push_back(static_cast<uint8_t>(crc & 0xFF));
    record.push_back(static_cast<uint8_t>(crc >> 8));
    return record;
}

CDwgHandle Handle(int code, uint8_t value) {
    return CDwgHandle(code, std::vector<uint8_t>{value});
}

// The ENDBLK of the edge list: handle 0x1A, owner 0x19, layer 0x10, all else by default.
std::unique_ptr<dwg::CDwgEndBlk> MakeEndBlock() {
    auto block = std::make_unique<dwg::CDwgEndBlk>();
    block->ownHandle = Handle(dwg::HandleCodePlain, 0x1A);
    block->entityMode = dwg::EntityModeOwnerGiven;
    block->ownerRef = Handle(dwg::HandleCodeSoftPointer, 0x19);
    block->layerRef = Handle(dwg::HandleCodeHardPointer, 0x10);
    return block;
}

std::vector<uint8_t> Hex(std::initializer_list<int> bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(DwgRecordFrame, EndBlockMatchesTheReferenceRecordInBothLayouts) {
    const std::string head = "01" + Byte(5);
    const std::string own = Ref(0, 0x1A);
    const std::string handles = Ref(4, 0x19) + EmptyRef(3) + Ref(5, 0x10);
    // R13/R14: the size slot after the preview flag, the linetype-by-layer bit, no lineweight.
    const std::string r14 = head + own + "10" + "0" + RawLong(73) + "00" + "10" + "1" + "1" + "11" +
                            "01" + "10" + handles;
    // R2000: the size slot after the type, linetype and plot-style flags, the lineweight byte.
    const std::string r2000 = head + RawLong(84) + own + "10" + "0" + "00" + "10" + "1" + "11" +
                              "01" + "00" + "00" + "10" + Byte(28) + handles;

    auto block = MakeEndBlock();
    const std::vector<uint8_t> writtenR14 = dwg_test::Encode(*block, DwgVersion::R14);
    EXPECT_EQ(writtenR14, ReferenceRecord(r14));
    EXPECT_EQ(writtenR14, Hex({0x0F, 0x00, 0x41, 0x40, 0x46, 0xA2, 0x48, 0x00, 0x00, 0x01, 0x7B,
                               0x20, 0x8C, 0x98, 0x28, 0x88, 0x00, 0x83, 0x02}));
    const std::vector<uint8_t> written2000 = dwg_test::Encode(*block, DwgVersion::R2000);
    EXPECT_EQ(written2000, ReferenceRecord(r2000));
    EXPECT_EQ(written2000, Hex({0x10, 0x00, 0x41, 0x55, 0x00, 0x00, 0x00, 0x00, 0x46, 0xA1,
                                0x74, 0x21, 0xC4, 0x11, 0x93, 0x05, 0x11, 0x00, 0xA1, 0x7D}));
}

TEST(DwgRecordFrame, SeqEndIsTheFrameAloneUnderItsOwnType) {
    dwg::CDwgSeqEnd end;
    end.ownHandle = Handle(dwg::HandleCodePlain, 0x1A);
    end.ownerRef = Handle(dwg::HandleCodeSoftPointer, 0x19);
    end.layerRef = Handle(dwg::HandleCodeHardPointer, 0x10);
    const std::string r14 = "01" + Byte(6) + Ref(0, 0x1A) + "10" + "0" + RawLong(73) + "00" + "10" +
                            "1" + "1" + "11" + "01" + "10" + Ref(4, 0x19) + EmptyRef(3) +
                            Ref(5, 0x10);
    EXPECT_EQ(dwg_test::Encode(end, DwgVersion::R14), ReferenceRecord(r14));
}

// An R2000 circle at the origin with radius 0: 96 data bits with thickness 1, 94 without; the
// three handles make 40 more.
TEST(DwgRecordFrame, DataEndingOnAByteBoundaryGetsNoPadding) {
    struct Case {
        double thickness;
        size_t dataBytes;
    };
    for (const Case& c : {Case{1.0, 17}, Case{0.0, 17}}) {
        dwg::CDwgCircle circle;
        circle.ownHandle = Handle(dwg::HandleCodePlain, 0x1A);
        circle.entityMode = dwg::EntityModeOwnerGiven;
        circle.ownerRef = Handle(dwg::HandleCodeSoftPointer, 0x19);
        circle.layerRef = Handle(dwg::HandleCodeHardPointer, 0x10);
        circle.thickness = c.thickness;
        const std::vector<uint8_t> data =
            dwg_test::RecordData(dwg_test::Encode(circle, DwgVersion::R2000));
        ASSERT_EQ(data.size(), c.dataBytes);
        const std::string bits = dwg_test::BytesToBits(data, static_cast<int>(data.size()) * 8);
        const std::string tail = Ref(4, 0x19) + EmptyRef(3) + Ref(5, 0x10);
        const size_t padding = c.thickness != 0.0 ? 0 : 2;
        EXPECT_EQ(bits.substr(bits.size() - tail.size() - padding),
                  tail + std::string(padding, '0'))
            << "thickness " << c.thickness;
        EXPECT_EQ(bits.substr(10, 32), RawLong(c.thickness != 0.0 ? 96 : 94));
    }
}

// Owner mode 0 with a linetype and a plot style of their own and the neighbours linked.
std::unique_ptr<dwg::CDwgLine> MakeLinkedLine() {
    auto made = std::make_unique<dwg::CDwgLine>();
    dwg::CDwgLine& line = *made;
    line.ownHandle = Handle(dwg::HandleCodePlain, 0x30);
    line.entityMode = dwg::EntityModeOwnerGiven;
    line.ownerRef = Handle(dwg::HandleCodeSoftPointer, 0x19);
    line.xdictionaryRef = Handle(dwg::HandleCodeHardOwner, 0x21);
    line.layerRef = Handle(dwg::HandleCodeHardPointer, 0x10);
    line.linetypeRef = Handle(dwg::HandleCodeHardPointer, 0x14);
    line.plotStyleRef = Handle(dwg::HandleCodeHardPointer, 0x0F);
    line.prevEntityRef = Handle(dwg::HandleCodeSoftPointer, 0x2E);
    line.nextEntityRef = Handle(dwg::HandleCodeSoftPointer, 0x32);
    line.noLinks = 0;
    line.isByLayerLt = 0;
    line.linetypeFlags = 3;
    line.plotStyleFlags = 3;
    return made;
}

// The handles end the record; the padding after them is at most 7 zero bits.
void ExpectHandlesEnd(const std::vector<uint8_t>& data, int32_t dataBits, const std::string& tail,
                      const char* label) {
    const std::string bits = dwg_test::BytesToBits(data, static_cast<int>(data.size()) * 8);
    const size_t end = static_cast<size_t>(dataBits) + tail.size();
    ASSERT_LE(end, bits.size()) << label;
    EXPECT_EQ(bits.substr(static_cast<size_t>(dataBits), tail.size()), tail) << label;
    EXPECT_EQ(bits.substr(end), std::string(bits.size() - end, '0')) << label;
    EXPECT_LT(bits.size() - end, 8u) << label;
}

int32_t StoredBitSize(const std::vector<uint8_t>& data, DwgVersion version) {
    dwg_test::ReaderOn reader(std::span<const uint8_t>(data), version);
    reader->ReadBitShort();
    if (version == DwgVersion::R2000) {
        return reader->ReadRawLong();
    }
    dwg::DwgHandleRef own = reader->ReadHandleRef();
    (void)own;
    reader->ReadBitShort();
    reader->ReadBit();
    return reader->ReadRawLong();
}

TEST(DwgRecordFrame, HandleOrderOfEachVersionWithAndWithoutLinks) {
    const std::string owner = Ref(4, 0x19);
    const std::string xdictionary = Ref(3, 0x21);
    const std::string links = Ref(4, 0x2E) + Ref(4, 0x32);
    const std::string layer = Ref(5, 0x10);
    const std::string linetype = Ref(5, 0x14);
    const std::string plotStyle = Ref(5, 0x0F);
    struct Case {
        const char* label;
        DwgVersion version;
        bool linked;
        bool ownStyles;
        std::string tail;
    };
    const Case cases[] = {
        {"R14 linked", DwgVersion::R14, true, true, owner + xdictionary + layer + linetype + links},
        {"R13 unlinked by layer", DwgVersion::R13, false, false, owner + xdictionary + layer},
        {"R2000 linked", DwgVersion::R2000, true, true,
         owner + xdictionary + links + layer + linetype + plotStyle},
        {"R2000 unlinked by layer", DwgVersion::R2000, false, false, owner + xdictionary + layer},
    };
    for (const Case& c : cases) {
        auto made = MakeLinkedLine();
        dwg::CDwgLine& line = *made;
        if (!c.linked) {
            line.noLinks = 1;
        }
        if (!c.ownStyles) {
            line.isByLayerLt = 1;
            line.linetypeFlags = 0;
            line.plotStyleFlags = 0;
        }
        const std::vector<uint8_t> data = dwg_test::RecordData(dwg_test::Encode(line, c.version));
        ExpectHandlesEnd(data, StoredBitSize(data, c.version), c.tail, c.label);
        auto decoded = dwg_test::RoundTrip<dwg::CDwgLine>(line, c.version);
        ASSERT_NE(decoded, nullptr) << c.label;
        EXPECT_EQ(decoded->noLinks, line.noLinks) << c.label;
        if (c.linked) {
            EXPECT_EQ(decoded->prevEntityRef.Compare(line.prevEntityRef), 0) << c.label;
            EXPECT_EQ(decoded->nextEntityRef.Compare(line.nextEntityRef), 0) << c.label;
            EXPECT_EQ(decoded->plotStyleRef.Compare(line.plotStyleRef),
                      c.version == DwgVersion::R2000 ? 0 : -1)
                << c.label;
        }
    }
}

// A REGION whose modeler text makes the object data exactly the size asked for.
std::unique_ptr<dwg::CDwgRegion> RegionOfDataSize(size_t target) {
    auto made = std::make_unique<dwg::CDwgRegion>();
    dwg::CDwgRegion& region = *made;
    region.ownHandle = Handle(dwg::HandleCodePlain, 0x40);
    region.modelerVersion = dwg::CDwgModelerEntity::StoredModelerVersion;
    region.modelerData.assign(target - 40, 'x');
    for (int step = 0; step < 8; ++step) {
        const size_t size =
            dwg_test::RecordData(dwg_test::Encode(region, DwgVersion::R2000)).size();
        if (size == target) {
            break;
        }
        region.modelerData.resize(region.modelerData.size() + target - size, 'x');
    }
    return made;
}

TEST(DwgRecordFrame, SizePrefixTakesFourBytesFrom32768DataBytesOn) {
    struct Case {
        size_t dataBytes;
        std::vector<uint8_t> prefix;
    };
    const Case cases[] = {{32767, {0xFF, 0x7F}}, {32768, {0x00, 0x80, 0x01, 0x00}}};
    for (const Case& c : cases) {
        auto region = RegionOfDataSize(c.dataBytes);
        const std::vector<uint8_t> record = dwg_test::Encode(*region, DwgVersion::R2000);
        ASSERT_EQ(record.size(), c.prefix.size() + c.dataBytes + 2);
        EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.begin() + c.prefix.size()), c.prefix);
        // RecordData checks that the CRC covers the prefix too.
        EXPECT_EQ(dwg_test::RecordData(record).size(), c.dataBytes);
    }
}

// The stored size counts the type code and the slot itself, up to the last data field.
TEST(DwgRecordFrame, StoredBitSizeRunsFromTheTypeCodeToTheLastDataField) {
    dwg::CDwgBlock block;
    block.ownHandle = Handle(dwg::HandleCodePlain, 0x1B);
    block.layerRef = Handle(dwg::HandleCodeHardPointer, 0x10);
    block.name = "AB";
    for (DwgVersion version : dwg_test::AllVersions) {
        const int32_t endBlockBits = version == DwgVersion::R2000 ? 84 : 73;
        auto end = MakeEndBlock();
        const std::vector<uint8_t> endData = dwg_test::RecordData(dwg_test::Encode(*end, version));
        EXPECT_EQ(StoredBitSize(endData, version), endBlockBits);
        const std::vector<uint8_t> data = dwg_test::RecordData(dwg_test::Encode(block, version));
        // The same frame as the ENDBLK's; the name adds BS 2 and two bytes.
        EXPECT_EQ(StoredBitSize(data, version), endBlockBits + 10 + 16);
    }
}

TEST(DwgRecordFrame, ObjectWithoutExtendedDataWritesBitShortZero) {
    auto block = MakeEndBlock();
    const std::vector<uint8_t> data =
        dwg_test::RecordData(dwg_test::Encode(*block, DwgVersion::R14));
    EXPECT_EQ(dwg_test::BytesToBits(data, 28).substr(26), "10");
}

TEST(DwgRecordFrame, ReactorCountAboveItsListWritesNothing) {
    auto block = MakeEndBlock();
    block->reactorCount = 1;
    const dwg_test::EncodedRecord refused = dwg_test::EncodeRecord(*block, DwgVersion::R2000);
    EXPECT_EQ(refused.result, -1);
    EXPECT_TRUE(refused.bytes.empty());
    block->reactors.AppendCopy(Handle(dwg::HandleCodeSoftPointer, 0x55));
    auto decoded = dwg_test::RoundTrip<dwg::CDwgEndBlk>(*block, DwgVersion::R2000);
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(decoded->reactors.GetCount(), 1);
    EXPECT_EQ(decoded->reactors.GetAt(0)->Compare(*block->reactors.GetAt(0)), 0);
}

TEST(DwgRecordFrame, FailedAppendReportsAndSetsTheWritersErrorFlag) {
    auto block = MakeEndBlock();
    dwg::CDwgBitWriter writer;
    writer.SetVersion(DwgVersion::R14);
    EXPECT_EQ(block->WriteDwg(writer), -1);
    EXPECT_TRUE(writer.HasError());
}

// The types R2000 numbers as fixed go into older files under the class numbers that the written
// class section lists; every other type, and every R2000 record, keeps its number.
TEST(DwgRecordFrame, TypesFixedOnlyInR2000TakeTheirClassNumberInOlderFiles) {
    const struct {
        int type;
        int olderCode;
    } cases[] = {
        {dwg::DwgTypeOle2FrameFixed, dwg::DwgTypeOle2Frame},
        {dwg::DwgTypeLwPolylineFixed, dwg::DwgTypeLwPolyline},
        {dwg::DwgTypeHatchFixed, dwg::DwgTypeHatch},
        {dwg::DwgTypeXRecordFixed, dwg::DwgTypeXRecord},
        {dwg::DwgTypeXRecord, dwg::DwgTypeXRecord},
        {dwg::DwgTypeLine, dwg::DwgTypeLine},
    };
    for (const auto& c : cases) {
        dwg::CDwgLine object;
        object.typeNumber = static_cast<int16_t>(c.type);
        for (DwgVersion version : dwg_test::AllVersions) {
            dwg::CDwgBitWriter writer;
            writer.SetVersion(version);
            ASSERT_EQ(dwg::WriteTypeCode(writer, object), 0);
            writer.AlignByte();
            dwg_test::ReaderOn reader(std::span<const uint8_t>(writer.GetBytes()), version);
            EXPECT_EQ(reader->ReadBitShort(), version == DwgVersion::R2000 ? c.type : c.olderCode)
                << "type " << c.type << " version " << static_cast<int>(version);
        }
    }
}

// The DWG save drops from the entity chains and the counts every object that says it has no
// record, before any record is written: each type's encoder writes a record in exactly the
// versions in which its objects say they have one. Each object is one of a database's, which
// hands out the handles of the records an LWPOLYLINE takes in R13.
TEST(DwgRecordFrame, EveryTypeWritesARecordExactlyWhereItSaysItHasOne) {
    int withoutRecord = 0;
    for (const dwg::DwgTypeRow& row : dwg::GetDwgTypeRows()) {
        std::unique_ptr<dwg::CDwgObject> made = dwg::CreateObject(row);
        if (made == nullptr) {
            continue;
        }
        dwg_test::PlaceEntity(*made, 0x40);
        dwg::CDwgDatabase database;
        database.headerVars.AddText("HANDSEED", "60");
        dwg::CDwgObject* object = database.AddObject(std::move(made));
        for (DwgVersion version : dwg_test::AllVersions) {
            SCOPED_TRACE(std::string(row.className) + " version " +
                         std::to_string(static_cast<int>(version)));
            const dwg_test::EncodedRecord encoded = dwg_test::EncodeRecord(*object, version);
            ASSERT_EQ(encoded.result, 0);
            EXPECT_EQ(!encoded.bytes.empty(), object->HasDwgRecord(version));
            withoutRecord += object->HasDwgRecord(version) ? 0 : 1;
        }
    }
    // Tables, table styles, multileaders, helices and unknown objects, in every version; the four
    // kinds of raster images in R13.
    EXPECT_EQ(withoutRecord, 5 * 3 + 4);
}

} // namespace
