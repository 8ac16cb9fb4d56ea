// The preview image section of a DWG file: up to three entries (header data, BMP, WMF), each
// an offset and a size in the file, held by the database as raw bytes.

#include "exchange/dwg/dwgfile/dwg_file_container.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/dwgfile/bit_reader.h"
#include "exchange/dwg/dwgfile/bit_writer.h"

#include <vector>

namespace dwg {
namespace {

constexpr DwgSentinel PreviewStart = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                      0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
constexpr DwgSentinel PreviewEnd = {0xE0, 0xDA, 0x92, 0xF8, 0x2B, 0xC9, 0xD7, 0xD7,
                                    0x62, 0xA8, 0x35, 0xC0, 0x62, 0xBB, 0xEF, 0xD4};
// Sentinel, overall size and entry count.
constexpr int PreviewHead = 21;

struct PreviewEntry {
    int32_t offset = 0;
    int32_t size = 0;
};

// Entry codes 1 header data, 2 BMP, 3 WMF.
std::array<std::vector<uint8_t>*, 3> PreviewArrays(CDwgDatabase& database) {
    return {&database.previewHeader, &database.previewBmp, &database.previewWmf};
}

} // namespace

// The preview is no part of the drawing, and writers may leave it out: a locator that leads to
// anything but the preview's sentinel means a file without one.
int CDwgDatabase::loadDWGImageData(std::FILE* stream) {
    CDwgBitReader reader;
    if (DwgAttachAt(reader, stream, imageSeeker, PreviewHead) != 0) {
        return -1;
    }
    DwgSentinel sentinel{};
    if (reader.ReadBytes(sentinel, static_cast<int>(sentinel.size())) < 0) {
        return -1;
    }
    if (sentinel != PreviewStart) {
        return 0;
    }
    reader.ReadRawLong();
    const int count = reader.ReadRawChar();
    std::array<PreviewEntry, 3> entries{};
    for (int i = 0; i < count && !reader.HasError(); ++i) {
        const int code = reader.ReadRawChar();
        const PreviewEntry entry{reader.ReadRawLong(), reader.ReadRawLong()};
        if (code >= 1 && code <= 3) {
            entries[static_cast<size_t>(code - 1)] = entry;
        }
    }
    if (reader.HasError()) {
        return -1;
    }
    const auto arrays = PreviewArrays(*this);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].size <= 0) {
            continue;
        }
        CDwgBitReader data;
        if (DwgAttachAt(data, stream, entries[i].offset, entries[i].size) != 0 ||
            data.ReadByteArray(*arrays[i], entries[i].size) < 0) {
            return -1;
        }
    }
    return 0;
}

int CDwgDatabase::SaveDWGImage(CDwgBitWriter& writer) {
    imageSeeker = writer.Tell();
    writer.Reset();
    if (WriteSentinel(writer, PreviewStart) != 0) {
        return -1;
    }
    const int sizeSlot = writer.GetLength();
    std::vector<std::pair<int, const std::vector<uint8_t>*>> present;
    const auto arrays = PreviewArrays(*this);
    for (size_t i = 0; i < arrays.size(); ++i) {
        if (!arrays[i]->empty()) {
            present.emplace_back(static_cast<int>(i) + 1, arrays[i]);
        }
    }
    if (writer.WriteRawLong(0) != 0 ||
        writer.WriteRawChar(static_cast<uint8_t>(present.size())) != 0) {
        return -1;
    }
    std::vector<int> offsetSlots;
    for (const auto& [code, bytes] : present) {
        offsetSlots.push_back(writer.GetLength() + 1);
        if (writer.WriteRawChar(static_cast<uint8_t>(code)) != 0 || writer.WriteRawLong(0) != 0 ||
            writer.WriteRawLong(static_cast<int32_t>(bytes->size())) != 0) {
            return -1;
        }
    }
    for (size_t i = 0; i < present.size(); ++i) {
        if (PatchRawLong(writer, offsetSlots[i], imageSeeker + writer.GetLength()) != 0 ||
            writer.WriteBytes(*present[i].second) != 0) {
            return -1;
        }
    }
    // Without entries the overall size is 0, not the count byte alone.
    const int32_t overall = present.empty() ? 0 : writer.GetLength() - 20;
    if (PatchRawLong(writer, sizeSlot, overall) != 0 || WriteSentinel(writer, PreviewEnd) != 0) {
        return -1;
    }
    return writer.Flush();
}

} // namespace dwg
