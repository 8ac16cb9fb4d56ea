/*
 * Exercises the list of class records that is filled in file order and searched by class number or
 * by DXF name. Small hand-made lists fix the results for an empty list, for duplicates and for
 * ambiguous names. The last test then fills a list from a stored drawing, walking start marker,
 * size, bit-packed records, checksum and end marker with one reader. Each of those reads starts
 * where the one before it stopped, so their order cannot change.
 */
#include "exchange/dwg/database/class_list.h"

#include "exchange/dwg/dwgfile/bit_reader.h"
#include "exchange/dwg/dwgfile/dwg_crc.h"
#include "tests/exchange/dwg/dwgfile/bit_stream_test_support.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>

using dwg::CDwgClassList;

namespace {

// A failed search has a fixed result for each kind of answer: -1 for an index or a number, a null
// record, an empty name.
TEST(CDwgClassList, EmptyListFindsNothing) {
    const CDwgClassList list;
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.IndexOfClassNumber(500), -1);
    EXPECT_EQ(list.FindClassNumber("LAYOUT"), -1);
    EXPECT_EQ(list.GetAt(0), nullptr);
    EXPECT_EQ(list.GetDxfName(0), "");
}

TEST(CDwgClassList, AddsInFileOrderWithLowHalves) {
    CDwgClassList list;
    EXPECT_EQ(list.AddClass(500, 0, "ObjectDBX Classes", "AcDbDictionaryWithDefault",
                            "ACDBDICTIONARYWDFLT", 0, dwg::DwgObjectClassId),
              0);
    // Only the low 16 bits of the version are kept, so 0x18000 is stored as 0x8000.
    EXPECT_EQ(list.AddClass(501, 0x18000, "ObjectDBX Classes", "AcDbPlaceHolder", "ACDBPLACEHOLDER",
                            1, dwg::DwgObjectClassId),
              1);
    EXPECT_EQ(list.AddClass(501, 0, "", "", "ACDBPLACEHOLDER", 0, 0), 2) << "duplicates are kept";
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAppName(1), "ObjectDBX Classes");
    EXPECT_EQ(list.GetClassName(0), "AcDbDictionaryWithDefault");
    EXPECT_EQ(list.GetDxfName(1), "ACDBPLACEHOLDER");
    EXPECT_EQ(list.GetAt(1)->classVersion, 0x8000);
    EXPECT_EQ(list.GetAt(1)->wasZombie, 1);
    // Entries 1 and 2 share both number and DXF name, which is not ambiguous: the first of them is
    // the answer.
    EXPECT_EQ(list.IndexOfClassNumber(501), 1);

    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(CDwgClassList, AmbiguousClassesAreNeverUsed) {
    CDwgClassList list;
    // One DXF name under two numbers: the earlier entry can no longer be found by its number, the
    // later one can.
    list.AddClass(502, 0, "", "AcDbLayout", "LAYOUT", 0, dwg::DwgObjectClassId);
    list.AddClass(503, 0, "", "AcDbLayout", "LAYOUT", 0, dwg::DwgObjectClassId);
    EXPECT_EQ(list.IndexOfClassNumber(502), -1) << "a later LAYOUT has another number";
    EXPECT_EQ(list.IndexOfClassNumber(503), 1);
    EXPECT_EQ(list.FindClassNumber("LAYOUT"), 503) << "the last one wins";
    EXPECT_EQ(list.FindClassNumber("layout"), -1) << "DXF names compare exactly";
}

// A file that cannot be opened gives an empty vector, so callers check the size before they read.
std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream file(test_support::TestDataFolder() + "/exchange/dwg/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

constexpr std::array<uint8_t, 16> ClassesStart = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                                  0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
// Each byte is the complement of the one at the same place in ClassesStart: 0x8D and 0x72 add up
// to 0xFF.
constexpr std::array<uint8_t, 16> ClassesEnd = {0x72, 0x5E, 0x3B, 0x47, 0x3B, 0x56, 0x07, 0x3A,
                                                0x3F, 0x23, 0x0B, 0xA0, 0x18, 0x30, 0x49, 0x75};

// The class section of a real R2000 drawing, read through one reader from the start of the file,
// so the section lies past the first refill of the window.
TEST(CDwgClassList, HoldsTheClassSectionOfARealDrawing) {
    const std::vector<uint8_t> bytes = ReadFixture("2000_entities-2d.dwg");
    ASSERT_GT(bytes.size(), 19000u);
    dwg_test::ReaderOn reader(bytes, dwg::DwgVersion::R2000);
    std::vector<uint8_t> skipped;
    // The section's start is stored at offset 35: 34 bytes skipped here, one read next. After the
    // four-byte number the reader stands at 39, hence the 39 below.
    ASSERT_EQ(reader->ReadByteArray(skipped, 34), 34);
    reader->ReadRawChar();
    const int sectionStart = reader->ReadRawLong();
    ASSERT_GT(sectionStart, dwg::CDwgBitReader::RefillMark);
    ASSERT_EQ(reader->ReadByteArray(skipped, sectionStart - reader->GetBytePosition()),
              sectionStart - 39);

    std::array<uint8_t, 16> sentinel{};
    reader->ReadBytes(sentinel, 16);
    EXPECT_EQ(sentinel, ClassesStart);
    const int size = reader->ReadRawLong();
    const int dataStart = reader->GetBytePosition();
    CDwgClassList list;
    // Records are packed by bits, so the last one may end inside the last byte; the bits left
    // there are padding and must not be read as another record.
    while (reader->GetBytePosition() < dataStart + size - 1 && !reader->HasError()) {
        const int number = reader->ReadBitShort();
        const int version = reader->ReadBitShort();
        const std::string appName = reader->ReadText();
        const std::string className = reader->ReadText();
        const std::string dxfName = reader->ReadText();
        const int zombie = reader->ReadBit();
        const int itemClassId = reader->ReadBitShort();
        list.AddClass(number, version, appName, className, dxfName, zombie, itemClassId);
    }
    reader->AlignByte();
    ASSERT_FALSE(reader->HasError());
    EXPECT_EQ(reader->GetBytePosition(), dataStart + size);
    const auto crc = static_cast<uint16_t>(reader->ReadRawShort());
    // The checksum also covers the four size bytes before the data. With dataStart 500 and size
    // 100 it runs over bytes 496 to 599, and the stored value follows at 600.
    const auto covered =
        std::span(bytes).subspan(static_cast<size_t>(dataStart - 4), static_cast<size_t>(size + 4));
    EXPECT_EQ(dwg::DwgCrc16(dwg::DwgCrcSeedSection, covered), crc);
    reader->ReadBytes(sentinel, 16);
    EXPECT_EQ(sentinel, ClassesEnd);

    ASSERT_GT(list.GetCount(), 0);
    for (int i = 0; i < list.GetCount(); ++i) {
        const dwg::CDwgClassRecord* record = list.GetAt(i);
        // Numbers run on from 500 without a gap, so the record at index 3 has number 503.
        EXPECT_EQ(record->classNumber, 500 + i);
        EXPECT_TRUE(record->itemClassId == dwg::DwgEntityClassId ||
                    record->itemClassId == dwg::DwgObjectClassId)
            << record->dxfName;
    }
    const int layout = list.FindClassNumber("LAYOUT");
    ASSERT_GE(layout, 500);
    EXPECT_EQ(list.GetClassName(list.IndexOfClassNumber(layout)), "AcDbLayout");
}

} // namespace
