/*
 * Checks the bit-level form of the data common to entities for R13, R14 and R2000, by writing
 * records and reading them back and by feeding in damaged ones. A record is written in a fixed
 * order: type, common data with an empty slot for the size, the class's own fields, the size put
 * into the slot, and last the handles. The reader marks its start before the type and later uses
 * the size to reach the handles. The remaining tests check that counts, sizes and cut-off data
 * make the read fail.
 */
#include "exchange/dwg/database/dwg_object.h"

#include "exchange/dwg/dwgfile/bit_reader.h"
#include "exchange/dwg/dwgfile/bit_writer.h"
#include "tests/exchange/dwg/database/fake_objects.h"
#include "tests/exchange/dwg/dwgfile/bit_stream_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using dwg::CDwgBitWriter;
using dwg::CDwgObject;
using dwg::DwgVersion;
using dwg_test::Handle;

namespace {

constexpr int16_t LineType = 19;

// Bit positions count down from 7 in a fresh byte, so length 10 with position 7 is 80 bits and
// with position 4 is 83.
int64_t BitsOf(const dwg::DwgBitWriterPosition& position) {
    return int64_t{position.length} * 8 + (7 - position.bitPosition);
}

// The complete bytes and the started one (a zero byte when none is started).
std::vector<uint8_t> AllBytes(const CDwgBitWriter& writer) {
    const auto bytes = writer.GetBytes();
    std::vector<uint8_t> all(bytes.begin(), bytes.end());
    // The span covers complete bytes only; a record that ends inside a byte would lose its last
    // bits without this one.
    all.push_back(bytes.data()[bytes.size()]);
    return all;
}

// One combination of the fields that decide which handles a record stores. Mode 0 stores the
// owner, noLinks 0 the previous and next entity. An own linetype (isByLayerLt 0, or flags 3 in
// R2000) and plot style flags 3 in R2000 store theirs.
struct EntityCase {
    const char* name;
    DwgVersion version;
    int16_t entityMode;
    int16_t isByLayerLt;    // R13/R14
    int16_t linetypeFlags;  // R2000
    int16_t plotStyleFlags; // R2000
    int16_t noLinks;
};

// An entity with every common field away from its default.
void Fill(CDwgObject& entity, const EntityCase& c) {
    entity.ownHandle = Handle(0x2A);
    entity.entityMode = c.entityMode;
    entity.isByLayerLt = c.isByLayerLt;
    entity.linetypeFlags = c.linetypeFlags;
    entity.plotStyleFlags = c.plotStyleFlags;
    entity.noLinks = c.noLinks;
    entity.colour = 3;
    entity.linetypeScale = 2.5;
    entity.invisibility = 1;
    entity.lineweight = 5;
    entity.hasPreview = 1;
    entity.preview = {0xDE, 0xAD, 0xBE};
    // Has to match the number of handles appended below, as the count and the list are separate
    // fields.
    entity.reactorCount = 2;
    entity.reactors.AppendCopy(Handle(0x30, dwg::HandleCodeSoftPointer));
    entity.reactors.AppendCopy(Handle(0x31, dwg::HandleCodeSoftPointer));
    // The references are all set, even those the case does not store, so the test can tell a
    // handle left out of the record from one that was never there.
    entity.ownerRef = Handle(0x1F, dwg::HandleCodeSoftPointer);
    entity.xdictionaryRef = Handle(0x40, dwg::HandleCodeHardOwner);
    entity.layerRef = Handle(0x10, dwg::HandleCodeHardPointer);
    entity.linetypeRef = Handle(0x14, dwg::HandleCodeHardPointer);
    entity.prevEntityRef = Handle(0x29, dwg::HandleCodeSoftPointer);
    entity.nextEntityRef = Handle(0x2B, dwg::HandleCodeSoftPointer);
    entity.plotStyleRef = Handle(0x50, dwg::HandleCodeHardPointer);
}

// An entity record as a class writer makes it: type, common data, its own fields (a radius and
// a field that the reader below leaves unread), the size patched in, the handles.
struct WrittenRecord {
    std::vector<uint8_t> bytes;
    // Bits from the start of the record to the first handle, type included.
    int32_t bitSize = 0;
    // Bits from the start of the record to the end of the last handle.
    int64_t endBits = 0;
};

WrittenRecord WriteRecord(CDwgObject& entity, DwgVersion version) {
    CDwgBitWriter writer;
    writer.SetVersion(version);
    EXPECT_EQ(writer.WriteBitShort(LineType), 0);
    EXPECT_EQ(entity.WriteCommonEntityData(writer), 0);
    writer.WriteBitDouble(7.25);
    // The test stops reading before this number, so it can only reach the handles through the size
    // and not by simply reading on.
    writer.WriteBitLong(123456);
    WrittenRecord record;
    // Measured before the handles are written, because the size covers only what precedes them.
    // The slot it goes into was reserved by WriteCommonEntityData, so that call has to come first.
    record.bitSize = static_cast<int32_t>(BitsOf(writer.GetPosition()));
    EXPECT_EQ(entity.WriteBitSize(writer, record.bitSize), 0);
    EXPECT_EQ(entity.WriteCommonEntityHandles(writer), 0);
    record.endBits = BitsOf(writer.GetPosition());
    record.bytes = AllBytes(writer);
    return record;
}

void ExpectSameHandle(const dwg::CDwgHandle& read, const dwg::CDwgHandle& written,
                      const char* what) {
    // Compare looks at the handle's value and not at its code, so the code needs a check of its
    // own.
    EXPECT_EQ(read.Compare(written), 0) << what;
    EXPECT_EQ(read.GetCode(), written.GetCode()) << what;
}

class CommonEntityData : public ::testing::TestWithParam<EntityCase> {};

TEST_P(CommonEntityData, ReadsBackWhatWasWrittenAndEndsWhereTheHandlesEnd) {
    const EntityCase& c = GetParam();
    CDwgObject written;
    Fill(written, c);
    const WrittenRecord record = WriteRecord(written, c.version);

    dwg_test::ReaderOn reader(std::span<const uint8_t>(record.bytes), c.version);
    // Has to come before the type is read: the size counts from the start of the record, and a
    // later mark would shift the place where the handles are looked for.
    reader->MarkStart();
    EXPECT_EQ(reader->ReadBitShort(), LineType);
    CDwgObject read;
    ASSERT_EQ(read.ReadCommonEntityData(*reader), 0);
    EXPECT_EQ(reader->ReadBitDouble(), 7.25);
    ASSERT_EQ(read.ReadCommonEntityHandles(*reader), 0);
    // Ending on the very bit where the writer ended shows that no stored handle was missed and
    // none was read that is not there.
    EXPECT_EQ(BitsOf({reader->GetBytePosition(), reader->GetBitPosition()}), record.endBits);

    EXPECT_EQ(read.bitSize, record.bitSize);
    ExpectSameHandle(read.ownHandle, written.ownHandle, "own handle");
    EXPECT_EQ(read.eedSize, 0);
    EXPECT_EQ(read.xdata, nullptr);
    EXPECT_EQ(read.hasPreview, 1);
    EXPECT_EQ(read.preview, written.preview);
    EXPECT_EQ(read.entityMode, c.entityMode);
    EXPECT_EQ(read.reactorCount, 2);
    ASSERT_EQ(read.reactors.GetCount(), 2);
    ExpectSameHandle(*read.reactors.GetAt(1), *written.reactors.GetAt(1), "reactor");
    EXPECT_EQ(read.noLinks, c.noLinks);
    EXPECT_EQ(read.colour, 3);
    EXPECT_EQ(read.linetypeScale, 2.5);
    EXPECT_EQ(read.invisibility, 1);
    ExpectSameHandle(read.xdictionaryRef, written.xdictionaryRef, "extension dictionary");
    ExpectSameHandle(read.layerRef, written.layerRef, "layer");

    const bool r2000 = c.version == DwgVersion::R2000;
    EXPECT_EQ(read.lineweight, r2000 ? 5 : 28) << "R13 and R14 store no lineweight";
    if (r2000) {
        EXPECT_EQ(read.linetypeFlags, c.linetypeFlags);
        // The form the version does not store is derived from the one it does. R2000 flags 3 give
        // isByLayerLt 0 and other flags give 1; the other way round, isByLayerLt 0 gives flags 3
        // and otherwise 0.
        EXPECT_EQ(read.isByLayerLt, c.linetypeFlags == 3 ? 0 : 1);
        EXPECT_EQ(read.plotStyleFlags, c.plotStyleFlags);
    } else {
        EXPECT_EQ(read.isByLayerLt, c.isByLayerLt);
        EXPECT_EQ(read.linetypeFlags, c.isByLayerLt == 0 ? 3 : 0);
    }
    const bool ownLinetype = r2000 ? c.linetypeFlags == 3 : c.isByLayerLt == 0;
    // The handles used here fit in one byte, so a count of 1 means the handle was stored and 0
    // that it was left out.
    EXPECT_EQ(read.linetypeRef.GetByteCount(), ownLinetype ? 1 : 0);
    EXPECT_EQ(read.plotStyleRef.GetByteCount(), r2000 && c.plotStyleFlags == 3 ? 1 : 0);
    EXPECT_EQ(read.ownerRef.GetByteCount(), c.entityMode == 0 ? 1 : 0);
    EXPECT_EQ(read.prevEntityRef.GetByteCount(), c.noLinks == 0 ? 1 : 0);
    EXPECT_EQ(read.nextEntityRef.GetByteCount(), c.noLinks == 0 ? 1 : 0);
}

// Across the cases the owner, linetype, plot style and link handles are each stored in some
// records and absent from others. The Linetype3 case sets isByLayerLt to 1 against its flags and
// must still read back 0, since R2000 goes by the flags.
INSTANTIATE_TEST_SUITE_P(
    Versions, CommonEntityData,
    ::testing::Values(EntityCase{"R13_OwnerGiven_ByLayer_Linked", DwgVersion::R13, 0, 1, 0, 0, 0},
                      EntityCase{"R13_PaperSpace_OwnLinetype", DwgVersion::R13, 1, 0, 0, 0, 1},
                      EntityCase{"R14_ModelSpace_OwnLinetype", DwgVersion::R14, 2, 0, 0, 0, 1},
                      EntityCase{"R14_OwnerGiven_ByLayer", DwgVersion::R14, 0, 1, 0, 0, 0},
                      EntityCase{"R2000_Linetype3_NoPlotStyle", DwgVersion::R2000, 2, 1, 3, 0, 1},
                      EntityCase{"R2000_OwnerGiven_PlotStyle", DwgVersion::R2000, 0, 1, 0, 3, 0},
                      EntityCase{"R2000_PaperSpace_ByBlock", DwgVersion::R2000, 1, 1, 1, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommonEntityDataSize, PatchedSizeLeavesTheFieldsAroundItIntact) {
    for (DwgVersion version : {DwgVersion::R14, DwgVersion::R2000}) {
        CDwgObject entity;
        entity.ownHandle = Handle(0x2A);
        CDwgBitWriter writer;
        writer.SetVersion(version);
        // It also serves as the neighbour that a misplaced size would overwrite, which is why it
        // is read back first.
        writer.WriteBit(1); // the slot lies off the byte boundary
        ASSERT_EQ(entity.WriteCommonEntityData(writer), 0);
        const auto end = writer.GetPosition();
        // The value uses all four bytes, each different, so a shifted or swapped byte shows.
        ASSERT_EQ(entity.WriteBitSize(writer, 0x12345678), 0);
        EXPECT_EQ(writer.GetPosition().length, end.length) << "the writer comes back";
        EXPECT_EQ(writer.GetPosition().bitPosition, end.bitPosition);

        const std::vector<uint8_t> bytes = AllBytes(writer);
        dwg_test::ReaderOn reader(std::span<const uint8_t>(bytes), version);
        EXPECT_EQ(reader->ReadBit(), 1);
        CDwgObject read;
        ASSERT_EQ(read.ReadCommonEntityData(*reader), 0);
        EXPECT_EQ(read.bitSize, 0x12345678);
        // In R2000 the own handle follows the size, in R14 it comes before it, so the two versions
        // check both sides of the slot.
        EXPECT_EQ(read.ownHandle.Compare(entity.ownHandle), 0);
    }
}

TEST(CommonEntityDataSize, SizeSlotOutsideTheBufferFails) {
    CDwgObject entity;
    // R13 takes the slot's place from this field. A negative length lies in no buffer, so the call
    // has to fail without writing.
    entity.sizeSlotR13 = {-1, 7};
    CDwgBitWriter writer;
    writer.SetVersion(DwgVersion::R13);
    EXPECT_EQ(entity.WriteBitSize(writer, 10), -1);
}

// The bytes of a record whose reactor count or extended data is the case's, the rest empty.
std::vector<uint8_t> RecordWith(DwgVersion version, const std::function<void(CDwgBitWriter&)>& eed,
                                int32_t reactors) {
    // No type is written here, so readers of these bytes begin directly with ReadCommonEntityData.
    CDwgBitWriter writer;
    writer.SetVersion(version);
    // The size comes first in R2000, but in R13 and R14 only after the extended data and the
    // preview bit, hence the two separate places for it.
    if (version == DwgVersion::R2000) {
        writer.WriteRawLong(0);
    }
    writer.WriteHandle(0, std::vector<uint8_t>{0x2A});
    eed(writer);
    writer.WriteBit(0);
    if (version != DwgVersion::R2000) {
        writer.WriteRawLong(0);
    }
    writer.WriteBitPair(2);
    writer.WriteBitLong(reactors);
    // Gives the fields after the reactor count something to read, so that running out of data is
    // not what makes a case fail.
    writer.WriteZeros(32);
    return AllBytes(writer);
}

TEST(CommonEntityDataLimits, CountsAndSizesBeyondTheDataFailTheObject) {
    // A block size of zero ends the extended data; here it comes at once, so there is none.
    const auto noEed = [](CDwgBitWriter& w) { w.WriteBitShort(0); };
    const auto bigBlock = [](CDwgBitWriter& w) {
        w.WriteBitShort(200); // a block of 200 bytes in a record of a dozen
        w.WriteHandle(5, std::vector<uint8_t>{0x12});
    };
    const auto itemPastBlock = [](CDwgBitWriter& w) {
        w.WriteBitShort(2); // two bytes, but the string item takes five
        w.WriteHandle(5, std::vector<uint8_t>{0x12});
        w.WriteRawChar(0);
        w.WriteRawChar(2);
        w.WriteRawShort(30);
        w.WriteRawChar('a');
        w.WriteRawChar('b');
        w.WriteBitShort(0);
    };
    struct Case {
        const char* name;
        std::function<void(CDwgBitWriter&)> eed;
        int32_t reactors;
        int32_t recordSize;
    };
    const Case cases[] = {
        {"reactor count beyond the stream", noEed, 1000000, 0},
        {"negative reactor count", noEed, -1, 0},
        {"extended-data block beyond the stream", bigBlock, 0, 0},
        {"item running past its block", itemPastBlock, 0, 0},
    };
    for (const Case& c : cases) {
        const auto bytes = RecordWith(DwgVersion::R14, c.eed, c.reactors);
        dwg_test::ReaderOn reader(std::span<const uint8_t>(bytes), DwgVersion::R14);
        reader->MarkStart();
        CDwgObject read;
        read.recordSize = c.recordSize;
        EXPECT_EQ(read.ReadCommonEntityData(*reader), -1) << c.name;
    }
}

TEST(CommonEntityDataLimits, ExtendedDataMustEndWithinTheRecordSize) {
    const auto block = [](CDwgBitWriter& w) {
        // Three bytes hold exactly one item: the code 70 and its two-byte value.
        w.WriteBitShort(3);
        w.WriteHandle(5, std::vector<uint8_t>{0x12});
        w.WriteRawChar(70);
        w.WriteRawChar(0);
        w.WriteRawChar(0);
        w.WriteBitShort(0);
    };
    const auto bytes = RecordWith(DwgVersion::R2000, block, 0);
    // The size field alone fills the first four bytes, so with a record size of 4 the extended
    // data already lies outside. With 40 the same bytes are accepted.
    for (int32_t recordSize : {4, 40}) {
        dwg_test::ReaderOn reader(std::span<const uint8_t>(bytes), DwgVersion::R2000);
        reader->MarkStart();
        CDwgObject read;
        read.recordSize = recordSize;
        EXPECT_EQ(read.ReadCommonEntityData(*reader), recordSize == 4 ? -1 : 0) << recordSize;
    }
}

TEST(CommonEntityDataLimits, TruncatedRecordFailsAtTheFirstMissingField) {
    CDwgObject written;
    // Owner, links, own linetype and plot style are all stored here, so the cuts can fall among
    // every kind of optional handle.
    Fill(written, {"", DwgVersion::R2000, 0, 1, 3, 3, 0});
    const WrittenRecord record = WriteRecord(written, DwgVersion::R2000);
    // At least two bytes are dropped each time. The last byte may be only the empty one added by
    // AllBytes, and a record lacking just that would still be complete.
    for (size_t keep = 0; keep + 1 < record.bytes.size(); keep += 3) {
        std::vector<uint8_t> cut(record.bytes.begin(),
                                 record.bytes.begin() + static_cast<long>(keep));
        dwg_test::ReaderOn reader(std::span<const uint8_t>(cut), DwgVersion::R2000);
        reader->MarkStart();
        // The result is ignored: with very few bytes this read already fails, and the calls below
        // have to report it.
        reader->ReadBitShort();
        CDwgObject read;
        const bool complete =
            read.ReadCommonEntityData(*reader) == 0 && read.ReadCommonEntityHandles(*reader) == 0;
        EXPECT_FALSE(complete) << keep << " bytes";
    }
}

} // namespace
