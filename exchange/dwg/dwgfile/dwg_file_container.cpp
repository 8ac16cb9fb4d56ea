// The file header, the three fixed sections and the second file header of a DWG file.

#include "exchange/dwg/dwgfile/dwg_file_container.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dwgfile/bit_reader.h"
#include "exchange/dwg/dwgfile/bit_writer.h"
#include "exchange/dwg/dwgfile/dwg_crc.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "platform/byte_order.h"

#include <algorithm>
#include <sys/stat.h>

namespace dwg {
namespace {

constexpr DwgSentinel FileHeaderSentinel = {0x95, 0xA0, 0x4E, 0x28, 0x99, 0x82, 0x1A, 0xE5,
                                            0x5E, 0x41, 0xE0, 0x5F, 0x9D, 0x3A, 0x4D, 0x00};
constexpr DwgSentinel SecondHeaderStart = {0xD4, 0x7B, 0x21, 0xCE, 0x28, 0x93, 0x9F, 0xBF,
                                           0x53, 0x24, 0x40, 0x09, 0x12, 0x3C, 0xAA, 0x01};
constexpr DwgSentinel SecondHeaderEnd = {0x2B, 0x84, 0xDE, 0x31, 0xD7, 0x6C, 0x60, 0x40,
                                         0xAC, 0xDB, 0xBF, 0xF6, 0xED, 0xC3, 0x55, 0xFE};
constexpr std::array<uint8_t, 7> AfterVersionText = {0, 0, 0, 0, 0, 0, 1};
constexpr std::array<uint8_t, 8> SecondHeaderTrailer = {0x6B, 0xC5, 0x51, 0x04,
                                                        0x08, 0xCB, 0x57, 0x81};
constexpr std::array<uint8_t, 6> SecondHeaderR2000Chars = {6, 1, 5, 0xC1, 0x87, 0x80};
constexpr std::array<uint8_t, 3> SecondHeaderOlderChars = {6, 0x1E, 0};
constexpr int SecondHeaderHandleCount = 14;

constexpr std::array<uint8_t, 45> FreeSpaceTemplate = {
    0xA7, 0x62, 0x25, 0x00, 0xF6, 0xAF, 0x25, 0x02, 0x1C, 0x09, 0x00, 0x00, 0x04, 0x32, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
// Index within the template, not within the section: the two raw longs written ahead of the
// template put these four bytes at section offset 16.
constexpr size_t FreeSpaceOffsetSlot = 8;
// Two raw longs and the 45 template bytes: 8 + 45 = 53. A change to the template's length must be
// carried over here, as the locator record takes its size from this constant.
constexpr int32_t FreeSpaceSize = 53;
constexpr int FourByteSectionLength = 512;
constexpr int32_t FourByteSectionSize = 4;

constexpr std::array<uint8_t, 123> R2000Section = {
    0xFF, 0x77, 0x00, 0x17, 0x00, 0x06, 0x00, 0x07, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x06,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x16, 0x00, 0x2E, 0x00, 0x16, 0x00, 0x2E, 0x00, 0x04,
    0x00, 0x65, 0x05, 0x04, 0x00, 0x65, 0x05, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x6E,
    0x67, 0x25, 0x00, 0x53, 0x43, 0x55, 0x04, 0x6F, 0x67, 0x25, 0x00, 0x87, 0x9B, 0x50, 0x03, 0x4A,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// The control objects whose handles the second header lists, in its record order 1 to 10.
constexpr std::array<int16_t, 10> SecondHeaderControls = {
    DwgTypeBlockControl,    DwgTypeLayerControl,   DwgTypeStyleControl, DwgTypeLinetypeControl,
    DwgTypeViewControl,     DwgTypeUcsControl,     DwgTypeVPortControl, DwgTypeAppIdControl,
    DwgTypeDimStyleControl, DwgTypeVpEntHdrControl};

// The sixth record belongs to the section that SaveDWGUnknown3 writes for R2000 alone. An unknown
// version would also get 5, so the header writers check IsKnownDwgVersion before they call this.
int LocatorCount(DwgVersion version) {
    return version == DwgVersion::R2000 ? 6 : 5;
}

int WriteVersionText(CDwgBitWriter& writer) {
    const std::string_view text = DwgVersionText(writer.GetVersion());
    return writer.WriteTextBytes(text, static_cast<int>(text.size()));
}

CDwgHandle FirstOfType(const CDwgDatabase& database, int type) {
    TypeIterator iterator{0, type};
    const CDwgObject* object = database.FirstOfType(iterator);
    return object != nullptr ? object->ownHandle : CDwgHandle();
}

// The first dictionary without an owner, as the files of other programs find it.
const CDwgObject* FindRootDictionary(const CDwgDatabase& database) {
    TypeIterator iterator{0, DwgTypeDictionary};
    for (const CDwgObject* object = database.FirstOfType(iterator); object != nullptr;
         object = database.NextOfType(iterator)) {
        if (object->GetOwnerHandle().GetByteCount() == 0) {
            return object;
        }
    }
    return nullptr;
}

// The entry's name is upper-cased before the comparison and the wanted name is not, so callers
// must pass it in capitals. The first match wins; a null dictionary or a missing name gives a
// default handle.
CDwgHandle DictionaryEntry(const CDwgObject* dictionary, std::string_view name) {
    for (int i = 0; dictionary != nullptr && i < dictionary->GetEntryCount(); ++i) {
        if (CDxfStream::ToUpper(dictionary->GetEntryName(i)) == name) {
            return dictionary->GetEntryHandle(i);
        }
    }
    return CDwgHandle();
}

// The 14 handles of the second header, by record index.
std::array<CDwgHandle, SecondHeaderHandleCount> SecondHeaderHandles(const CDwgDatabase& database) {
    std::array<CDwgHandle, SecondHeaderHandleCount> handles;
    handles[0] = database.headerVars.GetHeaderHandle("HANDSEED ORG");
    // Controls fill indexes 1 to 10, one above their place in the array, because index 0 holds the
    // handle seed. A control that the database lacks keeps its place with a default handle, so the
    // later indexes don't shift.
    for (size_t i = 0; i < SecondHeaderControls.size(); ++i) {
        handles[i + 1] = FirstOfType(database, SecondHeaderControls[i]);
    }
    const CDwgObject* root = FindRootDictionary(database);
    handles[11] = root != nullptr ? root->ownHandle : CDwgHandle();
    handles[12] = DictionaryEntry(root, "ACAD_MLINESTYLE");
    handles[13] = DictionaryEntry(root, "ACAD_GROUP");
    return handles;
}

// Each record is the handle's byte count, the record index and then the handle bytes, so the
// length comes before the index. The fields are written at the current bit position, with no
// alignment in between.
int WriteSecondHeaderHandles(CDwgBitWriter& writer, const CDwgDatabase& database) {
    if (writer.WriteBitLong(SecondHeaderHandleCount) != 0) {
        return -1;
    }
    const auto handles = SecondHeaderHandles(database);
    for (size_t i = 0; i < handles.size(); ++i) {
        const auto bytes = handles[i].GetBytes();
        if (writer.WriteRawChar(static_cast<uint8_t>(bytes.size())) != 0 ||
            writer.WriteRawChar(static_cast<uint8_t>(i)) != 0 || writer.WriteBytes(bytes) != 0) {
            return -1;
        }
    }
    return 0;
}

} // namespace

std::optional<DwgVersion> DwgVersionFromText(std::string_view text) {
    for (DwgVersion version : {DwgVersion::R13, DwgVersion::R14, DwgVersion::R2000}) {
        if (text == DwgVersionText(version)) {
            return version;
        }
    }
    return std::nullopt;
}

// The empty result for a value outside the switch is what IsKnownDwgVersion tests. A new version
// needs its case here and its place in the list of DwgVersionFromText, or it can be written but
// not recognized on load.
std::string_view DwgVersionText(DwgVersion version) {
    switch (version) {
    case DwgVersion::R13:
        return "AC1012";
    case DwgVersion::R14:
        return "AC1014";
    case DwgVersion::R2000:
        return "AC1015";
    }
    return {};
}

bool IsKnownDwgVersion(DwgVersion version) {
    return !DwgVersionText(version).empty();
}

int64_t DwgStreamSize(std::FILE* stream) {
    if (stream == nullptr) {
        return -1;
    }
    struct stat status {};
    if (const int fd = fileno(stream); fd >= 0) {
        return fstat(fd, &status) == 0 ? static_cast<int64_t>(status.st_size) : -1;
    }
    // A stream over memory has no descriptor; its end is found by seeking there and back.
    const off_t here = ftello(stream);
    if (here < 0 || fseeko(stream, 0, SEEK_END) != 0) {
        return -1;
    }
    const off_t end = ftello(stream);
    // The caller's position has to be restored; if that fails the size is withheld too, since
    // later reads would start at the wrong place.
    return fseeko(stream, here, SEEK_SET) == 0 ? static_cast<int64_t>(end) : -1;
}

// Subtracting the offset from the file size avoids the overflow that offset + size could run into.
// In a file of 100 bytes, offset 90 takes size 10 but not 11, and offset 100 takes only size 0. A
// file size of -1 from DwgStreamSize fails every range.
bool DwgRangeInFile(int64_t offset, int64_t size, int64_t fileSize) {
    return offset >= 0 && size >= 0 && offset <= fileSize && size <= fileSize - offset;
}

// The range is checked before the stream moves, and the seek comes before Attach because the
// reader starts where the stream stands. A caller that doesn't know the length yet passes size 0,
// which checks the offset alone.
int DwgAttachAt(CDwgBitReader& reader, std::FILE* stream, int64_t offset, int64_t size) {
    if (!DwgRangeInFile(offset, size, DwgStreamSize(stream)) ||
        fseeko(stream, offset, SEEK_SET) != 0 || std::ferror(stream) != 0) {
        return -1;
    }
    return reader.Attach(stream);
}

int WriteSentinel(CDwgBitWriter& writer, const DwgSentinel& sentinel) {
    return writer.WriteBytes(sentinel);
}

// Used for counts that are known only after the data behind them is written. The old position is
// restored so that the next write appends again; after a failure the writer may still stand at the
// slot, so callers give up the section.
int PatchRawLong(CDwgBitWriter& writer, int slot, int32_t value) {
    const DwgBitWriterPosition here = writer.GetPosition();
    if (writer.SetPosition({slot, 7}) != 0 || writer.WriteRawLong(value) != 0) {
        return -1;
    }
    return writer.SetPosition(here);
}

// writeData takes no argument and must write to this same writer, without resetting or flushing
// it: the size slot and the CRC both rely on the whole section still being in the buffer.
int WriteFramedSection(CDwgBitWriter& writer, const DwgSentinel& start, const DwgSentinel& end,
                       const std::function<int()>& writeData) {
    constexpr int Frame = 38; // two sentinels, the count and the CRC
    writer.Reset();
    if (WriteSentinel(writer, start) != 0) {
        return -1;
    }
    const int sizeSlot = writer.GetLength();
    if (writer.WriteRawLong(0) != 0 || writeData() != 0) {
        return -1;
    }
    writer.AlignByte();
    // The length so far is the start sentinel, the count and the data; 18 adds the CRC and the end
    // sentinel still to come. With 100 data bytes the length is 120, size is 138 and the patched
    // count is 138 - 38 = 100.
    const int32_t size = writer.GetLength() + 18;
    if (PatchRawLong(writer, sizeSlot, size - Frame) != 0) {
        return -1;
    }
    // The CRC covers the count, so it can be taken only after the patch. The first 16 bytes, the
    // start sentinel, stay out of it.
    const uint16_t crc = DwgCrc16(DwgCrcSeedSection, writer.GetBytes().subspan(16));
    if (writer.WriteRawShort(static_cast<int16_t>(crc)) != 0 || WriteSentinel(writer, end) != 0 ||
        writer.Flush() != 0) {
        return -1;
    }
    return size;
}

// First step of a load: it fills the version text, code page, image offset and locators that the
// later steps start from. The fixed part takes 25 bytes (6 + 7 + 4 + 2 + 2 + 4), and each locator
// record takes 9.
int CDwgDatabase::loadDWGFileHedder(std::FILE* stream) {
    CDwgBitReader reader;
    if (stream == nullptr || DwgAttachAt(reader, stream, 0, 0) != 0) {
        return -1;
    }
    std::array<uint8_t, 6> text{};
    if (reader.ReadBytes(text, static_cast<int>(text.size())) < 0) {
        return -1;
    }
    versionText.assign(text.begin(), text.end());
    if (!DwgVersionFromText(versionText).has_value()) {
        // Set here so that LoadDwgSections, which fills in its general text only when none is set,
        // keeps this more exact one.
        errorText = DwgErrorNotVersion;
        return -1;
    }
    std::array<uint8_t, 16> skipped{};
    reader.ReadBytes(skipped, 7);
    imageSeeker = reader.ReadRawLong();
    reader.ReadBytes(skipped, 2);
    codePage = reader.ReadRawShort();
    // The count comes from the file: a negative one becomes 0, and one above the limit is cut to
    // it, which bounds the loop.
    const int32_t records = std::clamp(reader.ReadRawLong(), 0, DwgMaxLocatorRecords);
    for (int i = 0; i < records && !reader.HasError(); ++i) {
        const int number = reader.ReadRawChar();
        const int32_t seeker = reader.ReadRawLong();
        const int32_t size = reader.ReadRawLong();
        // The record's own number, not its position, picks the slot. A number beyond the table is
        // dropped after its 8 bytes are read, so the next record still starts in the right place;
        // a repeated number overwrites the earlier one.
        if (number < static_cast<int>(locatorSeeker.size())) {
            locatorSeeker[static_cast<size_t>(number)] = seeker;
            locatorSize[static_cast<size_t>(number)] = size;
        }
    }
    reader.AlignByte();
    // The CRC and the end sentinel are read past without being compared; a read error here still
    // fails the step.
    reader.ReadRawShort();
    reader.ReadBytes(skipped, static_cast<int>(skipped.size()));
    return reader.HasError() ? -1 : 0;
}

// SaveDwgSections calls this twice: first to take up the space, then after Rewind to overwrite it
// with the final locators. Both passes must have the same length, which holds because each field
// has a fixed width: 88 bytes with 5 records, 97 with 6.
int CDwgDatabase::SaveDWGFileHedder(CDwgBitWriter& writer) {
    const DwgVersion version = writer.GetVersion();
    if (!IsKnownDwgVersion(version)) {
        return -1;
    }
    writer.Reset();
    const int count = LocatorCount(version);
    if (WriteVersionText(writer) != 0 || writer.WriteBytes(AfterVersionText) != 0 ||
        writer.WriteRawLong(imageSeeker) != 0 || writer.WriteZeros(2) != 0 ||
        writer.WriteRawShort(codePage) != 0 || writer.WriteRawLong(count) != 0) {
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        if (writer.WriteRawChar(static_cast<uint8_t>(i)) != 0 ||
            writer.WriteRawLong(locatorSeeker[static_cast<size_t>(i)]) != 0 ||
            writer.WriteRawLong(locatorSize[static_cast<size_t>(i)]) != 0) {
            return -1;
        }
    }
    writer.AlignByte();
    // Covers everything written so far, from the version text to the last locator record: 70 bytes
    // with 5 records, 79 with 6. Nothing may be added to the buffer before this line without
    // entering the CRC.
    const uint16_t crc =
        DwgCrc16(0, writer.GetBytes()) ^ (count == 5 ? DwgCrcFileHeaderXor5 : DwgCrcFileHeaderXor6);
    if (writer.WriteRawShort(static_cast<int16_t>(crc)) != 0 ||
        WriteSentinel(writer, FileHeaderSentinel) != 0) {
        return -1;
    }
    return writer.Flush();
}

// Other versions succeed without writing a byte. Their headers list five records, so the locator
// left unset here doesn't reach the file.
int CDwgDatabase::SaveDWGUnknown3(CDwgBitWriter& writer) {
    if (writer.GetVersion() != DwgVersion::R2000) {
        return 0;
    }
    // Taken before anything is written, so the locator names the section's first byte.
    locatorSeeker[DwgLocatorR2000] = writer.Tell();
    locatorSize[DwgLocatorR2000] = static_cast<int32_t>(R2000Section.size());
    writer.Reset();
    return writer.WriteBytes(R2000Section) == 0 ? writer.Flush() : -1;
}

int CDwgDatabase::SaveDWGUnknown2(CDwgBitWriter& writer) {
    locatorSeeker[DwgLocatorFourBytes] = writer.Tell();
    // The locator gives 4 bytes although 512 are written; the next section starts after all 512.
    locatorSize[DwgLocatorFourBytes] = FourByteSectionSize;
    writer.Reset();
    std::array<uint8_t, FourByteSectionLength> bytes{};
    bytes[2] = 1;
    return writer.WriteBytes(bytes) == 0 ? writer.Flush() : -1;
}

// Has to run after SaveDWGObject, which clears the offsets of earlier loads or saves, sets those
// of this file and collects the form records.
int CDwgDatabase::SaveDWGUnknown1(CDwgBitWriter& writer) {
    locatorSeeker[DwgLocatorFreeSpace] = writer.Tell();
    locatorSize[DwgLocatorFreeSpace] = FreeSpaceSize;
    writer.Reset();
    // What the file holds: the objects whose encoders wrote a record, and the first of them.
    std::array<uint8_t, FreeSpaceTemplate.size()> bytes = FreeSpaceTemplate;
    int held = 0;
    for (int slot = 0; slot < GetObjectCount(); ++slot) {
        const CDwgObject* object = GetObjectAt(slot);
        // The offset is tested first, so objects without a record are not counted. The
        // post-increment is 0 only for the first counted object, whose offset goes into the
        // template; first means slot order, not the lowest offset. With no such object the
        // template's own bytes stay.
        if (object->fileOffset != 0 && held++ == 0) {
            platform::StoreLe32(bytes.data() + FreeSpaceOffsetSlot,
                                static_cast<uint32_t>(object->fileOffset));
        }
    }
    // Form records are kept apart from the object slots, so they are added here. With 10 objects
    // and 2 forms written, the long below is 12 + 3 = 15.
    held += static_cast<int>(m_formRecords.size());
    if (writer.WriteRawLong(0) != 0 || writer.WriteRawLong(held + 3) != 0 ||
        writer.WriteBytes(bytes) != 0) {
        return -1;
    }
    return writer.Flush();
}

// Repeats the locators of the file header, so it must follow the steps that set them. SaveDWGImage
// may come later because the image offset is not among the fields written here.
int CDwgDatabase::SaveDWGSeconhed(CDwgBitWriter& writer) {
    const DwgVersion version = writer.GetVersion();
    if (!IsKnownDwgVersion(version)) {
        return -1;
    }
    // The section stores its own file offset, so it is taken before the buffer is filled.
    const int offset = writer.Tell();
    writer.Reset();
    if (WriteSentinel(writer, SecondHeaderStart) != 0) {
        return -1;
    }
    const int sizeSlot = writer.GetLength();
    const bool r2000 = version == DwgVersion::R2000;
    if (writer.WriteRawLong(0) != 0 || writer.WriteBitLong(offset) != 0 ||
        WriteVersionText(writer) != 0 || writer.WriteZeros(5) != 0) {
        return -1;
    }
    // The two layouts place the bit pair differently: after the six bytes for R2000, between the
    // first byte and the other three for older versions. From the pair on, fields no longer start
    // on byte boundaries until AlignByte.
    const int fixed =
        r2000 ? (writer.WriteBytes(SecondHeaderR2000Chars) == 0 ? writer.WriteBitPair(0) : -1)
              : (writer.WriteRawChar(0) == 0 && writer.WriteBitPair(0) == 0
                     ? writer.WriteBytes(SecondHeaderOlderChars)
                     : -1);
    const int count = LocatorCount(version);
    if (fixed != 0 || writer.WriteBitLong(count) != 0) {
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        // Same records as in the file header, but with bit longs for offset and size, so their
        // length varies with the values.
        if (writer.WriteRawChar(static_cast<uint8_t>(i)) != 0 ||
            writer.WriteBitLong(locatorSeeker[static_cast<size_t>(i)]) != 0 ||
            writer.WriteBitLong(locatorSize[static_cast<size_t>(i)]) != 0) {
            return -1;
        }
    }
    if (WriteSecondHeaderHandles(writer, *this) != 0) {
        return -1;
    }
    writer.AlignByte();
    const bool trailer = version != DwgVersion::R13;
    const int length = writer.GetLength();
    // Unlike in WriteFramedSection, the count includes itself, the CRC and the trailer, leaving
    // out only the sentinels: length - 16 + 2, plus 8 with a trailer. At a length of 200, R13
    // stores 186 and the later versions 194.
    if (PatchRawLong(writer, sizeSlot, length - 14 + (trailer ? 8 : 0)) != 0) {
        return -1;
    }
    // Computed after the patch, since the count is covered. The trailer follows the CRC and is not
    // covered by it, though the count includes it.
    const uint16_t crc = DwgCrc16(DwgCrcSeedSection, writer.GetBytes().subspan(16));
    if (writer.WriteRawShort(static_cast<int16_t>(crc)) != 0 ||
        (trailer && writer.WriteBytes(SecondHeaderTrailer) != 0) ||
        WriteSentinel(writer, SecondHeaderEnd) != 0) {
        return -1;
    }
    return writer.Flush();
}

} // namespace dwg
