// Dictionaries, groups, dictionary variables, extended records, place-holders and id buffers:
// their DWG frames by version, their DXF groups, the entry look-ups and the DWG byte form of an
// extended record's data.

#include "exchange/dwg/objects/dictionaries.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "tests/exchange/dwg/database/fake_objects.h"
#include "tests/exchange/dwg/objects/entity_record_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using dwg::CDwgBitWriter;
using dwg::CDwgDatabase;
using dwg::CDwgDictionary;
using dwg::CDwgXRecord;
using dwg::DwgVersion;
using dwg_test::Decode;
using dwg_test::WriteRef;

namespace {

constexpr int Soft = dwg::HandleCodeSoftPointer;
constexpr int HardOwner = dwg::HandleCodeHardOwner;
constexpr int Hard = dwg::HandleCodeHardPointer;
constexpr int SoftOwner = dwg::HandleCodeSoftOwner;

// The frame's handles: parent 0x0C, the reactors, no extension dictionary.
void WriteFrameHandles(CDwgBitWriter& w, int reactors = 0) {
    // The frame's references come first in the handle part, ahead of entry, member or default
    // handles, so callers run this before they write their own. The reactors argument has to equal
    // the reactor count passed to ObjectData: DictionaryData gives 1 to both.
    WriteRef(w, Soft, 0x0C);
    for (int i = 0; i < reactors; ++i) {
        WriteRef(w, Soft, 0x0C);
    }
    // An absent extension dictionary is still written, as a null reference. Leaving it out would
    // make the decoder take the next handle, such as the first entry's, in its place.
    WriteRef(w, HardOwner, 0);
}

void WriteNames(CDwgBitWriter& w) {
    w.WriteText("ACAD_GROUP");
    w.WriteText("ACAD_MLINESTYLE");
}

// Names stand in the data part and handles in the handle part, matched by position alone, so the
// order must be that of WriteNames: ACAD_GROUP is 0x0D and ACAD_MLINESTYLE 0x0E.
void WriteEntryHandles(CDwgBitWriter& w) {
    WriteRef(w, SoftOwner, 0x0D);
    WriteRef(w, SoftOwner, 0x0E);
}

std::vector<uint8_t> DictionaryData(DwgVersion version) {
    return dwg_test::ObjectData(
        dwg::DwgTypeDictionary, 0x0F, version,
        [&](CDwgBitWriter& w) {
            w.WriteBitLong(2);
            // Between the count and the names each version has something else: R13 nothing, R14
            // one raw byte, R2000 the cloning flag as a short and the hard-owner flag as a byte.
            // Reading by the wrong version's rule would start the first name at the wrong bit.
            if (version == DwgVersion::R14) {
                w.WriteRawChar(0xFF);
            } else if (version == DwgVersion::R2000) {
                w.WriteBitShort(2);
                w.WriteRawChar(1);
            }
            WriteNames(w);
        },
        [](CDwgBitWriter& w) {
            WriteFrameHandles(w, 1);
            WriteEntryHandles(w);
        },
        1);
}

// The three numbers are the values expected after decoding, with 0, 1 and 0 standing where the
// version has no such field. The name becomes the test's suffix, so it must be unique and hold
// only letters, digits and underscores.
struct DictionaryDwgCase {
    const char* name;
    DwgVersion version;
    int16_t r14Byte;
    int16_t cloning;
    int16_t hardOwner;
};

class DictionaryDwg : public ::testing::TestWithParam<DictionaryDwgCase> {};

TEST_P(DictionaryDwg, ReadsTheFlagsOfItsVersion) {
    const DictionaryDwgCase& c = GetParam();
    CDwgDictionary dictionary;
    ASSERT_EQ(Decode(dictionary, DictionaryData(c.version), c.version), 0);
    // For R14 the byte 0xFF is read as signed, so 255 - 256 = -1 is expected.
    EXPECT_EQ(dictionary.r14Byte, c.r14Byte);
    EXPECT_EQ(dictionary.cloningFlag, c.cloning);
    EXPECT_EQ(dictionary.hardOwnerFlag, c.hardOwner);
    EXPECT_EQ(dictionary.GetEntryCount(), 2);
    EXPECT_EQ(dictionary.GetEntryName(1), "ACAD_MLINESTYLE");
    EXPECT_EQ(dictionary.GetEntryHandle(1).ToUInt64(), 0x0Eu);
    EXPECT_EQ(dictionary.GetEntryHandle(1).GetCode(), SoftOwner);
    EXPECT_EQ(dictionary.reactors.GetCount(), 1);
    EXPECT_EQ(dictionary.GetOwnerHandle().ToUInt64(), 0x0Cu);
}

INSTANTIATE_TEST_SUITE_P(Cases, DictionaryDwg,
                         ::testing::Values(DictionaryDwgCase{"R13", DwgVersion::R13, 0, 1, 0},
                                           DictionaryDwgCase{"R14", DwgVersion::R14, -1, 1, 0},
                                           DictionaryDwgCase{"R2000", DwgVersion::R2000, 0, 2, 1}),
                         [](const auto& info) { return info.param.name; });

// A count that the bits left cannot hold fails before anything is read for it.
TEST(DictionaryDwgLimits, ACountBeyondTheRecordFails) {
    const auto data = dwg_test::ObjectData(
        dwg::DwgTypeDictionary, 0x0F, DwgVersion::R13,
        [](CDwgBitWriter& w) {
            w.WriteBitLong(1'000'000);
            WriteNames(w);
        },
        [](CDwgBitWriter& w) { WriteFrameHandles(w); });
    CDwgDictionary dictionary;
    EXPECT_EQ(Decode(dictionary, data, DwgVersion::R13), -1);
    EXPECT_TRUE(dictionary.entries.names.empty());
}

// The dictionary with a default reads its flags in every version, after the count.
TEST(DictionaryWithDefaultDwg, FlagsAfterTheCountInR14AndTheDefaultLast) {
    for (DwgVersion version : {DwgVersion::R14, DwgVersion::R2000}) {
        const auto data = dwg_test::ObjectData(
            dwg::DwgTypeDictionaryWithDefault, 0x0F, version,
            [](CDwgBitWriter& w) {
                w.WriteBitLong(2);
                // These flags are here for R14 too, where a plain dictionary has a single raw
                // byte. The two classes therefore differ in the step between the count and the
                // names.
                w.WriteBitShort(1);
                w.WriteRawChar(1);
                WriteNames(w);
            },
            [](CDwgBitWriter& w) {
                WriteFrameHandles(w);
                WriteEntryHandles(w);
                WriteRef(w, Hard, 0x0D);
            });
        dwg::CDwgDictionaryWithDefault dictionary;
        ASSERT_EQ(Decode(dictionary, data, version), 0);
        EXPECT_EQ(dictionary.cloningFlag, 1);
        EXPECT_EQ(dictionary.hardOwnerFlag, 1);
        EXPECT_EQ(dictionary.GetEntryCount(), 2);
        EXPECT_EQ(dictionary.GetEntryName(0), "ACAD_GROUP");
        EXPECT_EQ(dictionary.defaultEntryRef.ToUInt64(), 0x0Du);
    }
}

TEST(GroupDwg, FlagsDescriptionAndEntities) {
    const auto data = dwg_test::ObjectData(
        dwg::DwgTypeGroup, 0x40, DwgVersion::R2000,
        [](CDwgBitWriter& w) {
            w.WriteText("doors");
            // The two flags get different values, 1 and 0, so reading them in the wrong order
            // fails the test.
            w.WriteBitShort(1);
            w.WriteBitShort(0);
            w.WriteBitLong(2);
        },
        [](CDwgBitWriter& w) {
            WriteFrameHandles(w);
            WriteRef(w, Hard, 0x51);
            WriteRef(w, Hard, 0x52);
        });
    dwg::CDwgGroup group;
    ASSERT_EQ(Decode(group, data, DwgVersion::R2000), 0);
    EXPECT_EQ(group.description, "doors");
    EXPECT_EQ(group.unnamed, 1);
    EXPECT_EQ(group.selectable, 0);
    EXPECT_EQ(group.entityCount, 2);
    EXPECT_EQ(group.entityHandles.GetAt(1)->ToUInt64(), 0x52u);
}

TEST(IdBufferDwg, LeadingByteAndIds) {
    const auto data = dwg_test::ObjectData(
        dwg::DwgTypeIdBuffer, 0x40, DwgVersion::R14,
        [](CDwgBitWriter& w) {
            // This byte stands before the count and must be passed over; otherwise the count would
            // be read 8 bits too early and not come out as 3.
            w.WriteRawChar(0);
            w.WriteBitLong(3);
        },
        [](CDwgBitWriter& w) {
            WriteFrameHandles(w);
            for (uint8_t id : {0x60, 0x61, 0x62}) {
                WriteRef(w, Soft, id);
            }
        });
    dwg::CDwgIdBuffer buffer;
    ASSERT_EQ(Decode(buffer, data, DwgVersion::R14), 0);
    EXPECT_EQ(buffer.idCount, 3);
    EXPECT_EQ(buffer.objectIds.GetAt(2)->ToUInt64(), 0x62u);
}

TEST(DictionaryVarDwg, SchemaAndValue) {
    const auto data = dwg_test::ObjectData(
        dwg::DwgTypeDictionaryVar, 0x40, DwgVersion::R2000,
        [](CDwgBitWriter& w) {
            w.WriteRawChar(0);
            w.WriteText("1:1");
        },
        [](CDwgBitWriter& w) { WriteFrameHandles(w); });
    dwg::CDwgDictionaryVar variable;
    ASSERT_EQ(Decode(variable, data, DwgVersion::R2000), 0);
    EXPECT_EQ(variable.value, "1:1");
    EXPECT_EQ(variable.GetOwnerHandle().ToUInt64(), 0x0Cu);
}

// The place-holder passes over what stands before its handles.
TEST(PlaceHolderDwg, MovesToItsHandles) {
    const auto data = dwg_test::ObjectData(
        dwg::DwgTypePlaceHolder, 0x40, DwgVersion::R2000,
        [](CDwgBitWriter& w) { w.WriteBitLong(123456); },
        [](CDwgBitWriter& w) { WriteFrameHandles(w); });
    // The long in the data part belongs to no field that is checked. The owner comes out as 0x0C
    // only if the decoder goes to the start of the handles instead of reading on from where the
    // common fields end.
    dwg::CDwgPlaceHolder holder;
    ASSERT_EQ(Decode(holder, data, DwgVersion::R2000), 0);
    EXPECT_EQ(holder.GetOwnerHandle().ToUInt64(), 0x0Cu);
}

std::vector<uint8_t> XRecordData(DwgVersion version, int32_t statedCount) {
    return dwg_test::ObjectData(
        dwg::DwgTypeXRecord, 0x40, version,
        [&](CDwgBitWriter& w) {
            // The stated count is independent of the four bytes that follow, which lets the limit
            // tests state a wrong one. The bytes are one item: group code 0x0046 = 70, low byte
            // first, then the 16-bit value 5.
            w.WriteBitLong(statedCount);
            for (uint8_t b : {0x46, 0x00, 0x05, 0x00}) {
                w.WriteRawChar(b);
            }
            if (version == DwgVersion::R2000) {
                w.WriteBitShort(1);
            }
        },
        [](CDwgBitWriter& w) { WriteFrameHandles(w); });
}

TEST(XRecordDwg, DataBytesAndTheR2000CloningFlag) {
    for (DwgVersion version : {DwgVersion::R14, DwgVersion::R2000}) {
        CDwgXRecord record;
        ASSERT_EQ(Decode(record, XRecordData(version, 4), version), 0);
        EXPECT_EQ(record.data, (std::vector<uint8_t>{0x46, 0x00, 0x05, 0x00}));
        EXPECT_EQ(record.cloningFlag, version == DwgVersion::R2000 ? 1 : 0);
        EXPECT_EQ(record.parentRef.ToUInt64(), 0x0Cu);
    }
}

TEST(XRecordDwg, AByteCountBeyondTheRecordFailsBeforeReading) {
    CDwgXRecord record;
    EXPECT_EQ(Decode(record, XRecordData(DwgVersion::R14, 1 << 20), DwgVersion::R14), -1);
    EXPECT_TRUE(record.data.empty());
    // A negative count is smaller than any number of bytes left, so an upper limit alone would let
    // it through. The case above states 1 << 20 = 1,048,576 bytes where four were written.
    CDwgXRecord negative;
    EXPECT_EQ(Decode(negative, XRecordData(DwgVersion::R14, -4), DwgVersion::R14), -1);
}

TEST(DictionaryDxf, EntriesFrom350And360KeepNamesAndHandlesInStep) {
    CDwgDatabase database;
    // Group 3 opens an entry and the 350 or 360 after it supplies the handle; the 360 entry is
    // kept with the soft-owner code too. Handle texts are hexadecimal, and a parent of 0 is stored
    // as a reference without bytes.
    const auto* d = dwg_test::ParseInto<CDwgDictionary>(database, {{5, "C"},
                                                                   {330, "0"},
                                                                   {280, "1"},
                                                                   {281, "1"},
                                                                   {3, "A"},
                                                                   {350, "1F"},
                                                                   {3, "B"},
                                                                   {360, "2A"}});
    EXPECT_EQ(d->ownHandle.ToUInt64(), 0x0Cu);
    EXPECT_EQ(d->hardOwnerFlag, 1);
    EXPECT_EQ(d->GetEntryCount(), 2);
    EXPECT_EQ(d->GetEntryName(1), "B");
    EXPECT_EQ(d->GetEntryHandle(1).ToUInt64(), 0x2Au);
    EXPECT_EQ(d->GetEntryHandle(1).GetCode(), SoftOwner);
    EXPECT_EQ(d->GetOwnerHandle().GetByteCount(), 0) << "the root dictionary";
}

TEST(DictionaryDxf, ADictionaryEndingAfterANameHasNoHandleForIt) {
    CDwgDatabase database;
    // The count follows the names, so a name without a handle still counts as an entry: two here,
    // with one handle given. The look-up for index 1 then has to yield an empty handle, just as an
    // index out of range does.
    const auto* d =
        dwg_test::ParseInto<CDwgDictionary>(database, {{3, "A"}, {350, "1F"}, {3, "B"}});
    EXPECT_EQ(d->GetEntryCount(), 2);
    EXPECT_EQ(d->GetEntryName(1), "B");
    EXPECT_EQ(d->GetEntryHandle(1).GetByteCount(), 0);
    for (int index : {-1, 2, 100}) {
        EXPECT_EQ(d->GetEntryName(index), "") << index;
        EXPECT_EQ(d->GetEntryHandle(index).GetByteCount(), 0) << index;
    }
}

TEST(DictionaryWithDefaultDxf, Only350IsAnEntryAnd340IsTheDefault) {
    CDwgDatabase database;
    // The plain dictionary takes 360 as an entry and this class does not, so handle 30 is dropped
    // and the count stays 1. The default reference gets the soft-pointer code here, whereas group
    // 340 in a group object makes a hard pointer.
    const auto* d = dwg_test::ParseInto<dwg::CDwgDictionaryWithDefault>(
        database, {{281, "1"}, {3, "Normal"}, {350, "2F"}, {360, "30"}, {340, "2F"}});
    EXPECT_EQ(d->GetEntryCount(), 1);
    EXPECT_EQ(d->cloningFlag, 1);
    EXPECT_EQ(d->defaultEntryRef.ToUInt64(), 0x2Fu);
    EXPECT_EQ(d->defaultEntryRef.GetCode(), Soft);
}

TEST(GroupDxf, FlagsAndEntities) {
    CDwgDatabase database;
    // None of these groups states the number of members; entityCount comes from counting the 340
    // groups, two here.
    const auto* g = dwg_test::ParseInto<dwg::CDwgGroup>(
        database, {{300, "doors"}, {70, "1"}, {71, "0"}, {340, "51"}, {340, "52"}});
    EXPECT_EQ(g->description, "doors");
    EXPECT_EQ(g->unnamed, 1);
    EXPECT_EQ(g->selectable, 0);
    EXPECT_EQ(g->entityCount, 2);
    EXPECT_EQ(g->entityHandles.GetAt(0)->GetCode(), Hard);
}

TEST(IdBufferDxf, TheFirst330IsTheParentAndTheRestAreIds) {
    CDwgDatabase database;
    const auto* b = dwg_test::ParseInto<dwg::CDwgIdBuffer>(
        database, {{330, "C"}, {100, "AcDbIdBuffer"}, {330, "60"}, {330, "61"}, {330, "62"}});
    EXPECT_EQ(b->parentRef.ToUInt64(), 0x0Cu);
    EXPECT_EQ(b->idCount, 3);
    EXPECT_EQ(b->objectIds.GetAt(2)->ToUInt64(), 0x62u);
}

TEST(DictionaryVarAndPlaceHolderDxf, ValueAndParent) {
    CDwgDatabase database;
    const auto* v = dwg_test::ParseInto<dwg::CDwgDictionaryVar>(
        database, {{100, "DictionaryVariables"}, {280, "0"}, {1, "1:1"}, {330, "2A"}});
    EXPECT_EQ(v->value, "1:1");
    EXPECT_EQ(v->parentRef.ToUInt64(), 0x2Au);
    const auto* p = dwg_test::ParseInto<dwg::CDwgPlaceHolder>(database, {{330, "2B"}});
    EXPECT_EQ(p->GetOwnerHandle().ToUInt64(), 0x2Bu);
}

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    return {values.begin(), values.end()};
}

std::vector<uint8_t> DoubleBytes(double value) {
    std::vector<uint8_t> bytes(8);
    // Copies the value as it lies in memory, so the expected bytes follow the byte order of the
    // machine. On a little-endian one 1.5 is six zero bytes, then F8 3F.
    std::memcpy(bytes.data(), &value, 8);
    return bytes;
}

struct XRecordCase {
    const char* name;
    dwg_test::DxfGroups groups;
    std::vector<uint8_t> data;
};

class XRecordDxf : public ::testing::TestWithParam<XRecordCase> {};

// Point groups in step, such as 10, 20, 30, become one item: the code of the first, then three
// reals. A y or z group that does not continue the open point starts a point of its own, with its
// value first and zeros after, so 11, 31, 21 gives three items. Each point item takes 2 + 3 * 8 =
// 26 bytes.
TEST_P(XRecordDxf, GroupsAfterTheMarkerBecomeTheDwgByteForm) {
    CDwgDatabase database;
    // The first 280 after the marker is the cloning flag, and the case's groups have to be
    // appended after both. A 280 among them is then already data, as in the case with the value 7,
    // where the flag stays 1.
    dwg_test::DxfGroups groups = {{5, "40"}, {330, "C"}, {100, "AcDbXrecord"}, {280, "1"}};
    groups.insert(groups.end(), GetParam().groups.begin(), GetParam().groups.end());
    const auto* record = dwg_test::ParseInto<CDwgXRecord>(database, groups);
    EXPECT_EQ(record->data, GetParam().data);
    EXPECT_EQ(record->dataByteCount, static_cast<int32_t>(GetParam().data.size()));
    EXPECT_EQ(record->cloningFlag, 1);
    EXPECT_EQ(record->ownHandle.ToUInt64(), 0x40u);
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// 600 hexadecimal digits make 300 bytes of 0xAA. The length in front of a chunk is one byte, so an
// item can hold at most 255 and the 300 are split into 255 and 45.
const std::string Hex300(600, 'A');

// An item is the group code in two bytes, low byte first, then a value whose form depends on the
// code. 330 is 0x014A, so it begins 4A 01. Text has a two-byte length, the byte 0x26 and the
// characters; ^J and ^M count as the one character they stand for, so A^JB has length 3. A handle
// takes eight bytes, low byte first: 1A2B is 2B 1A and six zeros. A byte-sized value keeps its low
// byte, 258 giving 2. Codes without a form add nothing, not even the code.
INSTANTIATE_TEST_SUITE_P(
    Cases, XRecordDxf,
    ::testing::Values(
        XRecordCase{"TextShortAndReal",
                    {{1, "AB"}, {70, "5"}, {40, "1.5"}},
                    Concat({Bytes({0x01, 0, 0x02, 0, 0x26, 0x41, 0x42}), Bytes({0x46, 0, 5, 0}),
                            Bytes({0x28, 0}), DoubleBytes(1.5)})},
        XRecordCase{"Handle", {{330, "1F"}}, Bytes({0x4A, 0x01, 0x1F, 0, 0, 0, 0, 0, 0, 0})},
        XRecordCase{"LongHandleLeastSignificantFirst",
                    {{360, "1A2B"}},
                    Bytes({0x68, 0x01, 0x2B, 0x1A, 0, 0, 0, 0, 0, 0})},
        XRecordCase{"PointIsOneItemOfThreeReals",
                    {{10, "1"}, {20, "2"}, {30, "3"}},
                    Concat({Bytes({10, 0}), DoubleBytes(1), DoubleBytes(2), DoubleBytes(3)})},
        XRecordCase{"PointGroupsOutOfStepOpenPointsOfTheirOwn",
                    {{11, "1"}, {31, "3"}, {21, "2"}},
                    Concat({Bytes({11, 0}), DoubleBytes(1), DoubleBytes(0), DoubleBytes(0),
                            Bytes({31, 0}), DoubleBytes(3), DoubleBytes(0), DoubleBytes(0),
                            Bytes({21, 0}), DoubleBytes(2), DoubleBytes(0), DoubleBytes(0)})},
        XRecordCase{"A280AfterTheCloningFlagIsData", {{280, "7"}}, Bytes({0x18, 0x01, 7})},
        XRecordCase{"LongAndByte",
                    {{90, "65536"}, {290, "1"}, {281, "258"}},
                    Bytes({90, 0, 0, 0, 1, 0, 0x22, 0x01, 1, 0x19, 0x01, 2})},
        XRecordCase{"ChunkWithALoneZeroByte", {{310, "00"}}, Bytes({0x36, 0x01, 1, 0})},
        XRecordCase{"ChunkOver255BytesIsSplit",
                    {{310, Hex300}},
                    Concat({Bytes({0x36, 0x01, 255}), std::vector<uint8_t>(255, 0xAA),
                            Bytes({0x36, 0x01, 45}), std::vector<uint8_t>(45, 0xAA)})},
        XRecordCase{"LineBreaksOfGroup6", {{6, "A^JB"}}, Bytes({6, 0, 3, 0, 0x26, 'A', '\n', 'B'})},
        XRecordCase{"LineBreaksOfGroup1", {{1, "A^MB"}}, Bytes({1, 0, 3, 0, 0x26, 'A', '\r', 'B'})},
        XRecordCase{"CodesWithoutADwgFormAreDropped",
                    {{80, "1"},
                     {101, "x"},
                     {150, "1"},
                     {180, "1"},
                     {250, "1"},
                     {370, "1"},
                     {999, "comment"}},
                    {}}),
    [](const auto& info) { return info.param.name; });

TEST(XRecordDxfPhases, GroupsBeforeTheMarkerAreNotData) {
    CDwgDatabase database;
    // A 280 ahead of the marker is still taken as the cloning flag, whereas the text ahead of it
    // is dropped. The data is the one text A: code 1, length 1, 0x26 and the character.
    const auto* record = dwg_test::ParseInto<CDwgXRecord>(
        database,
        {{100, "AcDbSomething"}, {1, "ignored"}, {280, "1"}, {100, "AcDbXrecord"}, {1, "A"}});
    EXPECT_EQ(record->cloningFlag, 1);
    EXPECT_EQ(record->data, Bytes({1, 0, 1, 0, 0x26, 'A'}));
}

TEST(XRecordDxfPhases, TheEndOfTheFileFailsBeforeAndAfterTheMarker) {
    for (const dwg_test::DxfGroups& groups :
         {dwg_test::DxfGroups{{0, "XRECORD"}, {5, "40"}},
          dwg_test::DxfGroups{{0, "XRECORD"}, {100, "AcDbXrecord"}, {1, "A"}}}) {
        // The stream ends without the group 0 that would open the next object. What was read up to
        // there does not count as a record: ReadDxf gives -1 even in the second case, where a text
        // has already followed the marker.
        dwg_test::GroupStream stream(groups);
        CDwgXRecord record;
        EXPECT_EQ(record.ReadDxf(stream.stream), -1);
    }
}

} // namespace
