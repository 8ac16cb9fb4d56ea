#pragma once
// The frame of a DWG R13, R14 or R2000 file: the file header with its section locators, the
// class section, three small fixed sections, the second file header and the preview image
// section. The readers and writers are operations of CDwgDatabase; this header holds what they
// share with the loads and saves that call them.

#include "exchange/dwg/dwgfile/dwg_version.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string_view>

namespace dwg {

class CDwgBitReader;
class CDwgBitWriter;

// Error texts the loads and saves leave in the database when a step fails.
constexpr std::string_view DwgErrorNotVersion = "NOT VERSION";
// The file could not be read into memory (missing, unreadable, no regular file).
constexpr std::string_view DwgErrorOpenFile = "OPEN FILE ERROR";
constexpr std::string_view DwgErrorLoadFileHeader = "loadDWGFileHedder ERROR";
constexpr std::string_view DwgErrorLoadClasses = "loadDWGClassSec ERROR";
constexpr std::string_view DwgErrorLoadImage = "loadDWGImageData ERROR";
constexpr std::string_view DwgErrorLoadHeader = "loadDWGHedder ERROR";
constexpr std::string_view DwgErrorLoadObjects = "loadDWGObject ERROR";
constexpr std::string_view DwgErrorSaveObjects = "SaveDWGObject() ERROR";
constexpr std::string_view DwgErrorSaveObjectMap = "SaveDWGObjectMap() ERROR";
constexpr std::string_view DwgErrorSaveFileHeader = "SaveDWGFileHedder() ERROR";
constexpr std::string_view DwgErrorSaveUnknown3 = "SaveDWGUnknown3() ERROR";
constexpr std::string_view DwgErrorSaveClasses = "SaveDWGClasssec() ERROR";
constexpr std::string_view DwgErrorSaveUnknown2 = "SaveDWGUnknown2() ERROR";
constexpr std::string_view DwgErrorSaveUnknown1 = "SaveDWGUnknown1() ERROR";
constexpr std::string_view DwgErrorSaveSecondHeader = "SaveDWGSeconhed() ERROR";
constexpr std::string_view DwgErrorSaveImage = "SaveDWGImage() ERROR";
constexpr std::string_view DwgErrorSaveHeader = "SaveDWGDwghedder() ERROR";

// Locator records of the file header.
constexpr int DwgLocatorHeader = 0;
constexpr int DwgLocatorClasses = 1;
constexpr int DwgLocatorObjectMap = 2;
constexpr int DwgLocatorFreeSpace = 3;
constexpr int DwgLocatorFourBytes = 4;
constexpr int DwgLocatorR2000 = 5;
// The file header may list more records than the six known ones; at most this many are read.
constexpr int DwgMaxLocatorRecords = 16;

using DwgSentinel = std::array<uint8_t, 16>;

// "AC1012", "AC1014", "AC1015".
std::optional<DwgVersion> DwgVersionFromText(std::string_view text);
std::string_view DwgVersionText(DwgVersion version);
bool IsKnownDwgVersion(DwgVersion version);

// The size of the file behind the stream, or -1 when it cannot be told.
int64_t DwgStreamSize(std::FILE* stream);
// True when offset and size name bytes inside a file of that size.
bool DwgRangeInFile(int64_t offset, int64_t size, int64_t fileSize);
// Moves the stream to an offset checked against the file and attaches the reader there.
int DwgAttachAt(CDwgBitReader& reader, std::FILE* stream, int64_t offset, int64_t size);
int WriteSentinel(CDwgBitWriter& writer, const DwgSentinel& sentinel);
// Resets the writer and writes a section framed as the header-variables and class sections are:
// the start sentinel, RL the byte count of the data, the data that writeData writes (padded to a
// whole byte), RS the CRC (seed 0xC0C1) over the count and the data, the end sentinel; then
// flushes. The section's whole size, or -1.
int WriteFramedSection(CDwgBitWriter& writer, const DwgSentinel& start, const DwgSentinel& end,
                       const std::function<int()>& writeData);
// Writes value as RL into the byte-aligned zero slot at slot and comes back.
int PatchRawLong(CDwgBitWriter& writer, int slot, int32_t value);

} // namespace dwg
