/*
 * Pins the bytes that the database writes for the file header, class, preview, fixed and second
 * header sections, and loads the first three back. Expected bytes come from the helpers
 * FileHeader, Preview and SecondHeader, which take their CRCs from DwgCrc16 itself, so an error in
 * that function does not show in these comparisons. The savers of the class, preview and fixed
 * sections note where they wrote in the database's locators or imageSeeker. The loaders start from
 * those same fields, so a test that calls a section loader directly must fill them first. Damaged
 * copies of valid bytes cover the failure paths.
 */
#include "exchange/dwg/dwgfile/dwg_file_container.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/dwgfile/dwg_crc.h"
#include "tests/exchange/dwg/database/fake_objects.h"
#include "tests/exchange/dwg/dwgfile/dwg_file_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using dwg::CDwgBitWriter;
using dwg::CDwgDatabase;
using dwg::DwgVersion;
using dwg_test::Append16;
using dwg_test::Append32;
using dwg_test::BytesFile;
using dwg_test::SavedBytes;

namespace {

const std::vector<uint8_t> FileHeaderSentinel = {0x95, 0xA0, 0x4E, 0x28, 0x99, 0x82, 0x1A, 0xE5,
                                                 0x5E, 0x41, 0xE0, 0x5F, 0x9D, 0x3A, 0x4D, 0x00};

// Gives each slot its own offset (0x100 to 0x600) and size (0x10 to 0x15), so that a swapped or
// shifted record shows up in a comparison.
void FillLocators(CDwgDatabase& database) {
    for (size_t i = 0; i < 6; ++i) {
        database.locatorSeeker[i] = static_cast<int32_t>(0x100 * (i + 1));
        database.locatorSize[i] = static_cast<int32_t>(0x10 + i);
    }
    database.imageSeeker = 0x12345;
    database.codePage = 30;
}

// The file header as the format lays it out, with the records given.
std::vector<uint8_t> FileHeader(std::string_view version, const CDwgDatabase& database,
                                const std::vector<int>& records) {
    std::vector<uint8_t> bytes(version.begin(), version.end());
    // With the six version characters these seven bytes end at offset 13, where the preview's
    // offset goes. The record count then falls at 21 and the first record at 25.
    bytes.insert(bytes.end(), {0, 0, 0, 0, 0, 0, 1});
    Append32(bytes, static_cast<uint32_t>(database.imageSeeker));
    bytes.insert(bytes.end(), {0, 0});
    Append16(bytes, static_cast<uint16_t>(database.codePage));
    Append32(bytes, static_cast<uint32_t>(records.size()));
    for (int record : records) {
        // The remainder keeps the index inside the six filled slots for record numbers beyond
        // them: record 7 is written with the values of slot 1.
        const size_t slot = static_cast<size_t>(record % 6);
        bytes.push_back(static_cast<uint8_t>(record));
        Append32(bytes, static_cast<uint32_t>(database.locatorSeeker[slot]));
        Append32(bytes, static_cast<uint32_t>(database.locatorSize[slot]));
    }
    // The CRC covers everything written so far, from seed 0, and is then combined with a mask that
    // depends on the record count. Adding or removing a record therefore changes the mask as well
    // as the length.
    const uint16_t mask = records.size() == 6 ? 0x8461 : 0x3CC4;
    Append16(bytes, dwg::DwgCrc16(0, bytes) ^ mask);
    bytes.insert(bytes.end(), FileHeaderSentinel.begin(), FileHeaderSentinel.end());
    return bytes;
}

// The lengths follow from 25 bytes before the records, 9 for each record, 2 for the CRC and 16 for
// the sentinel: 25 + 5 * 9 + 18 = 88, and 97 with six records.
TEST(DwgFileHeader, WrittenByteForByteAndReadBack) {
    struct Case {
        DwgVersion version;
        const char* text;
        size_t length;
        std::vector<int> records;
    };
    const Case cases[] = {
        {DwgVersion::R13, "AC1012", 88, {0, 1, 2, 3, 4}},
        {DwgVersion::R14, "AC1014", 88, {0, 1, 2, 3, 4}},
        {DwgVersion::R2000, "AC1015", 97, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        CDwgDatabase written;
        FillLocators(written);
        const auto bytes =
            SavedBytes(c.version, [&](CDwgBitWriter& w) { return written.SaveDWGFileHedder(w); });
        EXPECT_EQ(bytes.size(), c.length) << c.text;
        EXPECT_EQ(bytes, FileHeader(c.text, written, c.records)) << c.text;

        CDwgDatabase read;
        const BytesFile file(bytes);
        ASSERT_EQ(read.loadDWGFileHedder(file.Get()), 0);
        EXPECT_EQ(read.versionText, c.text);
        EXPECT_EQ(read.imageSeeker, written.imageSeeker);
        EXPECT_EQ(read.codePage, 30);
        // Only the records in the file are compared. Slot 5 is filled in the written database too,
        // but an R13 or R14 header does not carry it.
        for (size_t i = 0; i < c.records.size(); ++i) {
            EXPECT_EQ(read.locatorSeeker[i], written.locatorSeeker[i]);
            EXPECT_EQ(read.locatorSize[i], written.locatorSize[i]);
        }
    }
}

TEST(DwgFileHeader, UnknownRecordsAreDroppedAndOtherVersionsRefused) {
    CDwgDatabase written;
    FillLocators(written);
    // Record 7 stands before record 2, so slot 2 reads back correctly only if the loader steps
    // over all nine bytes of the record it drops.
    auto withSeven = FileHeader("AC1014", written, {0, 1, 7, 2});
    CDwgDatabase read;
    const BytesFile file(withSeven);
    ASSERT_EQ(read.loadDWGFileHedder(file.Get()), 0);
    EXPECT_EQ(read.locatorSeeker[2], written.locatorSeeker[2]);
    EXPECT_EQ(read.locatorSeeker[1], written.locatorSeeker[1]) << "record 7 changed nothing";

    CDwgDatabase old;
    // The layout is the same as that of a readable header; only the version text differs, so the
    // refusal and its error text come from that.
    const BytesFile r12(FileHeader("AC1009", written, {0, 1, 2, 3, 4}));
    EXPECT_EQ(old.loadDWGFileHedder(r12.Get()), -1);
    EXPECT_EQ(old.errorText, dwg::DwgErrorNotVersion);

    CDwgDatabase cut;
    auto truncated = FileHeader("AC1015", written, {0, 1, 2, 3, 4, 5});
    // The sentinel takes the last 16 bytes, so losing 3 leaves the records and the CRC whole and
    // cuts only the sentinel.
    truncated.resize(truncated.size() - 3);
    const BytesFile shortFile(truncated);
    EXPECT_EQ(cut.loadDWGFileHedder(shortFile.Get()), -1) << "the file ends in the sentinel";
}

TEST(DwgFileHeader, LocatorCountIsBounded) {
    CDwgDatabase written;
    FillLocators(written);
    auto bytes = FileHeader("AC1015", written, {0, 1, 2, 3, 4, 5});
    // Offset 21 holds the record count. Even 16 records of 9 bytes would reach from 25 to 169,
    // while this file has 97 bytes, so the load must fail instead of looping on the stated count.
    platform::StoreLe32(bytes.data() + 21, 0x7FFFFFFF);
    CDwgDatabase read;
    const BytesFile file(bytes);
    EXPECT_EQ(read.loadDWGFileHedder(file.Get()), -1) << "16 records run past the file's end";
}

TEST(DwgClassSection, BuiltInTableForEachVersionReadsBack) {
    struct Case {
        DwgVersion version;
        const char* text;
        int records;
        const char* polylineApp;
        int polylineFlags;
    };
    // The quotation marks inside the R13 and R14 application names are part of the stored text.
    // The R2000 name has none.
    const Case cases[] = {
        {DwgVersion::R13, "AC1012", 26, "\"AutoCAD\"", 0x8000},
        {DwgVersion::R14, "AC1014", 24, "\"AutoCAD\"", 0},
        {DwgVersion::R2000, "AC1015", 24, "AutoCAD 2000", 0x8000},
    };
    for (const Case& c : cases) {
        CDwgDatabase written;
        // Starting at byte 7 instead of 0 shows that the locator holds the position in the file
        // and that nothing in the section relies on starting at zero.
        const auto bytes = SavedBytes(
            c.version, [&](CDwgBitWriter& w) { return written.SaveDWGClasssec(w); }, 7);
        const int32_t size = written.locatorSize[dwg::DwgLocatorClasses];
        EXPECT_EQ(written.locatorSeeker[dwg::DwgLocatorClasses], 7);
        ASSERT_EQ(bytes.size(), 7u + static_cast<size_t>(size));
        const uint8_t* section = bytes.data() + 7;
        EXPECT_EQ(section[0], 0x8D);
        EXPECT_EQ(section[size - 1], 0x75);
        // The size in the locator counts the whole section: 16 bytes of sentinel, 4 of length, the
        // data, 2 of CRC and 16 of sentinel. The length field counts the data alone, hence 38
        // less.
        EXPECT_EQ(static_cast<int32_t>(platform::LoadLe32(section + 16)), size - 38);
        // The CRC runs over the length field and the data, 4 + (size - 38) = size - 34 bytes from
        // offset 16. It is stored right behind them, at size - 18.
        const uint16_t crc = dwg::DwgCrc16(dwg::DwgCrcSeedSection,
                                           std::span(section + 16, static_cast<size_t>(size - 34)));
        EXPECT_EQ(platform::LoadLe16(section + size - 18), crc);

        CDwgDatabase read;
        // No file header is loaded here, so the version text and the locators that
        // loadDWGFileHedder would have set are supplied by hand.
        read.versionText = c.text;
        read.locatorSeeker = written.locatorSeeker;
        read.locatorSize = written.locatorSize;
        const BytesFile file(bytes);
        ASSERT_EQ(read.loadDWGClassSec(file.Get()), 0) << c.text;
        const dwg::CDwgClassList& classes = read.classList;
        ASSERT_EQ(classes.GetCount(), c.records) << c.text;
        EXPECT_EQ(classes.GetAt(0)->classNumber, 500);
        EXPECT_EQ(classes.GetDxfName(3), "LWPOLYLINE");
        EXPECT_EQ(classes.GetAppName(3), c.polylineApp);
        EXPECT_EQ(classes.GetAt(3)->classVersion, c.polylineFlags);
        EXPECT_EQ(classes.GetAt(3)->itemClassId, 498);
        // As with entry 3, the 0x8000 bit is set for R13 and R2000 and clear for R14; the low bits
        // 0x7F are the same in all three.
        EXPECT_EQ(classes.GetAt(4)->classVersion, c.version == DwgVersion::R14 ? 0x7F : 0x807F);
        EXPECT_EQ(classes.GetAppName(4), "ISM");
        EXPECT_EQ(classes.GetAppName(20), "WipeOut|AutoCAD Express Tool|support@corvex.invalid");
        // Before R2000 the expected name is two quotation mark characters, not an empty string.
        EXPECT_EQ(classes.GetAppName(5), c.version == DwgVersion::R2000 ? "AutoCAD 2000" : "\"\"");
    }
}

TEST(DwgClassSection, SectionOutsideTheFileOrCutShortFails) {
    CDwgDatabase written;
    const auto bytes =
        SavedBytes(DwgVersion::R14, [&](CDwgBitWriter& w) { return written.SaveDWGClasssec(w); });
    struct Case {
        const char* name;
        int32_t seeker;
        int32_t size;
        size_t keep;
    };
    const int32_t size = written.locatorSize[1];
    // The first three cases break the locator while the file stays whole. In the last, offset 0
    // and size 60 lie inside the 60 bytes kept, so a check of the locator against the file length
    // is not enough to catch it.
    const Case cases[] = {
        {"seeker past the end", static_cast<int32_t>(bytes.size()) + 1, 10, bytes.size()},
        {"negative seeker", -5, size, bytes.size()},
        {"size past the end", 0, size + 1, bytes.size()},
        {"file cut in the records", 0, 60, 60},
    };
    for (const Case& c : cases) {
        CDwgDatabase read;
        read.versionText = "AC1014";
        read.locatorSeeker[1] = c.seeker;
        read.locatorSize[1] = c.size;
        const BytesFile file({bytes.begin(), bytes.begin() + static_cast<long>(c.keep)});
        EXPECT_EQ(read.loadDWGClassSec(file.Get()), -1) << c.name;
    }
}

// The preview section as the format lays it out, its data at seeker.
std::vector<uint8_t> Preview(int32_t seeker, const std::vector<std::vector<uint8_t>>& arrays) {
    std::vector<uint8_t> bytes = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                  0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
    // An entry's code is its position in arrays plus 1, so a missing entry leaves a gap in the
    // codes: a BMP alone still has code 2. The pointers refer to the caller's arrays, which
    // outlive this list.
    std::vector<std::pair<uint8_t, const std::vector<uint8_t>*>> present;
    for (size_t i = 0; i < arrays.size(); ++i) {
        if (!arrays[i].empty()) {
            present.emplace_back(static_cast<uint8_t>(i + 1), &arrays[i]);
        }
    }
    uint32_t dataSize = 0;
    for (const auto& entry : present) {
        dataSize += static_cast<uint32_t>(entry.second->size());
    }
    // One count byte and nine bytes for each entry: code, offset and size. Without entries the
    // count byte is still written, but the length field holds 0, not 1.
    const uint32_t head = 1 + 9 * static_cast<uint32_t>(present.size());
    Append32(bytes, present.empty() ? 0 : head + dataSize);
    bytes.push_back(static_cast<uint8_t>(present.size()));
    // Offsets are positions in the file, not in the section, and the first data follows the
    // 16-byte sentinel, the 4-byte length and the entry list. With seeker 5 and arrays of 2, 4 and
    // 300 bytes, head is 28 and the offsets are 53, 55 and 59.
    uint32_t offset = static_cast<uint32_t>(seeker) + 20 + head;
    for (const auto& [code, data] : present) {
        bytes.push_back(code);
        Append32(bytes, offset);
        Append32(bytes, static_cast<uint32_t>(data->size()));
        offset += static_cast<uint32_t>(data->size());
    }
    for (const auto& entry : present) {
        bytes.insert(bytes.end(), entry.second->begin(), entry.second->end());
    }
    bytes.insert(bytes.end(), {0xE0, 0xDA, 0x92, 0xF8, 0x2B, 0xC9, 0xD7, 0xD7, 0x62, 0xA8, 0x35,
                               0xC0, 0x62, 0xBB, 0xEF, 0xD4});
    return bytes;
}

TEST(DwgPreviewSection, NoneOneOrThreeEntriesByteForByteAndBack) {
    const std::vector<uint8_t> header = {1, 2};
    const std::vector<uint8_t> bmp = {'B', 'M', 0, 7};
    // A size of 300 does not fit in one byte, so the upper bytes of the size field are tested as
    // well.
    const std::vector<uint8_t> wmf(300, 0xAA);
    const std::vector<std::vector<std::vector<uint8_t>>> cases = {
        {{}, {}, {}}, {{}, bmp, {}}, {header, bmp, wmf}};
    for (const auto& arrays : cases) {
        CDwgDatabase written;
        written.previewHeader = arrays[0];
        written.previewBmp = arrays[1];
        written.previewWmf = arrays[2];
        const auto bytes = SavedBytes(
            DwgVersion::R14, [&](CDwgBitWriter& w) { return written.SaveDWGImage(w); }, 5);
        EXPECT_EQ(written.imageSeeker, 5);
        const std::vector<uint8_t> expected = Preview(5, arrays);
        ASSERT_EQ(bytes.size(), 5 + expected.size());
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 5, bytes.end()), expected);

        CDwgDatabase read;
        read.imageSeeker = 5;
        const BytesFile file(bytes);
        ASSERT_EQ(read.loadDWGImageData(file.Get()), 0);
        EXPECT_EQ(read.previewHeader, arrays[0]);
        EXPECT_EQ(read.previewBmp, arrays[1]);
        EXPECT_EQ(read.previewWmf, arrays[2]);
    }
}

TEST(DwgPreviewSection, EntriesOutsideTheFileFailBeforeReading) {
    const auto bytes = Preview(0, {{}, {1, 2, 3}, {}});
    struct Case {
        const char* name;
        size_t at; // the BMP entry's offset at 22, its size at 26
        uint32_t value;
        int expected;
    };
    // The sound entry has offset 30 and size 3. Adding 0x7FFFFFF0 to 30 exceeds a signed 32-bit
    // integer, so a bounds check must not form that sum in 32 bits. 0xFFFFFFF0 reads as -16: as an
    // offset it is an error, as a size it means an entry without data and the load succeeds.
    const Case cases[] = {
        {"offset past the end", 22, 1000, -1},
        {"size past the end", 26, 0x7FFFFFF0, -1},
        {"negative offset", 22, 0xFFFFFFF0, -1},
        {"negative size: no data", 26, 0xFFFFFFF0, 0},
    };
    for (const Case& c : cases) {
        auto damaged = bytes;
        platform::StoreLe32(damaged.data() + c.at, c.value);
        CDwgDatabase read;
        const BytesFile file(damaged);
        EXPECT_EQ(read.loadDWGImageData(file.Get()), c.expected) << c.name;
        EXPECT_TRUE(read.previewBmp.empty()) << c.name;
    }
    CDwgDatabase outside;
    // The file's length is the first position behind its last byte, the smallest offset at which
    // no section can begin.
    outside.imageSeeker = static_cast<int32_t>(bytes.size());
    const BytesFile file(bytes);
    EXPECT_EQ(outside.loadDWGImageData(file.Get()), -1);
}

TEST(DwgFixedSections, BytesAndLocators) {
    CDwgDatabase database;
    const auto four =
        SavedBytes(DwgVersion::R14, [&](CDwgBitWriter& w) { return database.SaveDWGUnknown2(w); });
    ASSERT_EQ(four.size(), 512u);
    // Together with the 511 zeros counted next, this fixes all 512 bytes. The locator nevertheless
    // states a size of 4, so it cannot be used to find where the written bytes end.
    EXPECT_EQ(four[2], 1);
    EXPECT_EQ(std::count(four.begin(), four.end(), 0), 511);
    EXPECT_EQ(database.locatorSize[4], 4);

    const auto none =
        SavedBytes(DwgVersion::R14, [&](CDwgBitWriter& w) { return database.SaveDWGUnknown3(w); });
    EXPECT_TRUE(none.empty()) << "the R2000 section is written to R2000 files only";
    const auto r2000 = SavedBytes(
        DwgVersion::R2000, [&](CDwgBitWriter& w) { return database.SaveDWGUnknown3(w); }, 3);
    ASSERT_EQ(r2000.size(), 3u + 123u);
    EXPECT_EQ(database.locatorSeeker[5], 3);
    EXPECT_EQ(database.locatorSize[5], 123);
    EXPECT_EQ(r2000[3], 0xFF);
    EXPECT_EQ(r2000[3 + 63], 0x6E);

    // The first object of the store has no record in the file (offset 0): the section counts
    // and places only what the file holds.
    dwg_test::Add(database, dwg::DwgTypeLine, 0x29);
    auto* line = dwg_test::Add(database, dwg::DwgTypeLine, 0x2A);
    // No object is written in this test, so the offset is set by hand. Its four bytes all differ,
    // which makes a wrong byte order visible.
    line->fileOffset = 0x01020304;
    const auto freeSpace =
        SavedBytes(DwgVersion::R13, [&](CDwgBitWriter& w) { return database.SaveDWGUnknown1(w); });
    ASSERT_EQ(freeSpace.size(), 53u);
    EXPECT_EQ(platform::LoadLe32(freeSpace.data()), 0u);
    EXPECT_EQ(platform::LoadLe32(freeSpace.data() + 4), 4u) << "one object written + 3";
    EXPECT_EQ(platform::LoadLe32(freeSpace.data() + 16), 0x01020304u);
    EXPECT_EQ(freeSpace[8], 0xA7);
    EXPECT_EQ(database.locatorSize[3], 53);

    CDwgDatabase empty;
    const auto emptyFree =
        SavedBytes(DwgVersion::R13, [&](CDwgBitWriter& w) { return empty.SaveDWGUnknown1(w); });
    // With no object to point to, the field at 16 keeps a fixed value instead of becoming 0.
    EXPECT_EQ(platform::LoadLe32(emptyFree.data() + 16), 0x091Cu) << "the template's value";
}

// The second header of a database without objects, built from the format's layout.
std::vector<uint8_t> SecondHeader(DwgVersion version, int offset, const CDwgDatabase& database,
                                  const std::vector<std::vector<uint8_t>>& handles) {
    CDwgBitWriter writer;
    writer.SetVersion(version);
    writer.WriteBytes(std::vector<uint8_t>{0xD4, 0x7B, 0x21, 0xCE, 0x28, 0x93, 0x9F, 0xBF, 0x53,
                                           0x24, 0x40, 0x09, 0x12, 0x3C, 0xAA, 0x01});
    // Holds the place of the length, which is known only once all fields are written and is stored
    // at offset 16 below.
    writer.WriteRawLong(0);
    writer.WriteBitLong(offset);
    writer.WriteTextBytes(dwg::DwgVersionText(version), 6);
    writer.WriteZeros(5);
    // The bit pair comes after the six bytes in R2000 but after the first byte in R13 and R14.
    // Since it shifts all later fields off the byte boundary, its place affects every byte up to
    // the alignment.
    if (version == DwgVersion::R2000) {
        writer.WriteBytes(std::vector<uint8_t>{6, 1, 5, 0xC1, 0x87, 0x80});
        writer.WriteBitPair(0);
    } else {
        writer.WriteRawChar(0);
        writer.WriteBitPair(0);
        writer.WriteBytes(std::vector<uint8_t>{6, 0x1E, 0});
    }
    const int count = version == DwgVersion::R2000 ? 6 : 5;
    writer.WriteBitLong(count);
    for (int i = 0; i < count; ++i) {
        writer.WriteRawChar(static_cast<uint8_t>(i));
        writer.WriteBitLong(database.locatorSeeker[static_cast<size_t>(i)]);
        writer.WriteBitLong(database.locatorSize[static_cast<size_t>(i)]);
    }
    writer.WriteBitLong(14);
    // Each record gives the handle's byte count, then its number, then the bytes. An empty handle
    // still takes a record with count 0, so handles must have 14 elements.
    for (size_t i = 0; i < 14; ++i) {
        writer.WriteRawChar(static_cast<uint8_t>(handles[i].size()));
        writer.WriteRawChar(static_cast<uint8_t>(i));
        writer.WriteBytes(handles[i]);
    }
    writer.AlignByte();
    std::vector<uint8_t> bytes(writer.GetBytes().begin(), writer.GetBytes().end());
    const bool trailer = version != DwgVersion::R13;
    // The length counts from its own field through the CRC, and the trailer where there is one:
    // the bytes so far, less the 16-byte sentinel, plus 2 for the CRC and 8 for the trailer. It
    // must be stored before the CRC is taken, because the CRC covers it.
    platform::StoreLe32(bytes.data() + 16,
                        static_cast<uint32_t>(bytes.size() - 14 + (trailer ? 8 : 0)));
    Append16(bytes, dwg::DwgCrc16(dwg::DwgCrcSeedSection, std::span(bytes).subspan(16)));
    if (trailer) {
        bytes.insert(bytes.end(), {0x6B, 0xC5, 0x51, 0x04, 0x08, 0xCB, 0x57, 0x81});
    }
    bytes.insert(bytes.end(), {0x2B, 0x84, 0xDE, 0x31, 0xD7, 0x6C, 0x60, 0x40, 0xAC, 0xDB, 0xBF,
                               0xF6, 0xED, 0xC3, 0x55, 0xFE});
    return bytes;
}

TEST(DwgSecondHeader, HandlesOfTheSeedTheControlsAndTheDictionaries) {
    for (DwgVersion version : {DwgVersion::R13, DwgVersion::R14, DwgVersion::R2000}) {
        CDwgDatabase database;
        FillLocators(database);
        // The seed's hexadecimal text becomes the two bytes 01 F4 of record 0, high byte first.
        database.headerVars.AddShort("HANDSEED ORG", 0, "G:5,H:01F4");
        dwg_test::Add(database, dwg::DwgTypeLayerControl, 0x2);
        dwg_test::Add(database, dwg::DwgTypeLayerControl, 0x9); // only the first counts
        dwg_test::Add(database, dwg::DwgTypeVpEntHdrControl, 0x0B);
        std::vector<std::vector<uint8_t>> handles(14);
        handles[0] = {0x01, 0xF4};
        handles[2] = {0x02};
        handles[10] = {0x0B};
        // The section stores its own position in the file, so the start of 9 given here must match
        // the offset passed to SecondHeader. The second save starts at 0 and expects 0.
        const auto bytes = SavedBytes(
            version, [&](CDwgBitWriter& w) { return database.SaveDWGSeconhed(w); }, 9);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 9, bytes.end()),
                  SecondHeader(version, 9, database, handles))
            << "no root dictionary: records 11 to 13 are empty";

        auto* root = dwg_test::Add(database, dwg::DwgTypeDictionary, 0x0C);
        // The group entry comes first and in lower case, yet belongs in record 13, behind the
        // multiline style in 12. The saver must therefore find entries by name, ignoring case, and
        // not by their order.
        root->entries = {{"acad_group", 0x0D}, {"ACAD_MLINESTYLE", 0x17}};
        handles[11] = {0x0C};
        handles[12] = {0x17};
        handles[13] = {0x0D};
        const auto withRoot =
            SavedBytes(version, [&](CDwgBitWriter& w) { return database.SaveDWGSeconhed(w); });
        EXPECT_EQ(withRoot, SecondHeader(version, 0, database, handles));
    }
}

} // namespace
