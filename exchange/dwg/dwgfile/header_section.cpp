// The header-variables section of a DWG file, read into the header store and written from it
// by walking the one field table of the version.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/dwgfile/bit_reader.h"
#include "exchange/dwg/dwgfile/bit_writer.h"
#include "exchange/dwg/dwgfile/dwg_file_container.h"
#include "exchange/dwg/dwgfile/header_fields.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "exchange/dwg/objects/polylines.h"
#include "platform/byte_order.h"

#include <string>

namespace dwg {
namespace {

// Turns a run of bit-packed values that carry no names into named, tagged header values, and back.
// On load, loadDWGHedder positions a reader at the header locator, moves past the sentinel and a
// long, and lets HeaderFieldReader add what it reads to headerVars. On save, SaveDWGDwghedder
// passes the applicable rows to WriteHeaderField and records where the section lies in the locator
// arrays. Both walks skip rows by the version and by the last short handled, so a change to one
// needs its match in the other. The version text and the header locator must be set before
// loading.
constexpr DwgSentinel HeaderStart = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                     0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
constexpr DwgSentinel HeaderEnd = {0x30, 0x84, 0xE0, 0xDC, 0x02, 0x21, 0xC7, 0x56,
                                   0xA0, 0x83, 0x97, 0x47, 0xB1, 0x92, 0xCC, 0xA0};
constexpr int16_t PlotStyleByHandle = 3;
constexpr double DimTxtOlder = 0.18;
constexpr int16_t DimFitLargest = 3;

// Replaces the first "%s" only; tags without one come back unchanged. With hex "1F", "H:%s"
// becomes "H:1F".
std::string HandleTags(std::string_view tags, std::string_view hex) {
    std::string text(tags);
    const size_t at = text.find("%s");
    if (at != std::string::npos) {
        text.replace(at, 2, hex);
    }
    return text;
}

// k counts from 0 and the stored suffix from 1, so k = 0 gives "<name> _1". Reader and writer both
// build names here, which lets the writer find what the reader stored.
std::string CoordinateName(std::string_view name, int k) {
    return std::string(name) + " _" + std::to_string(k + 1);
}

// Only the first coordinate carries the variable's name; the others continue the same point. For k
// = 0 the tag is "G:10,N:<name>", for k = 1 "G:20,N:NONE", for k = 2 "G:30,N:NONE".
std::string CoordinateTags(std::string_view name, int k) {
    return k == 0 ? "G:10,N:" + std::string(name) : "G:" + std::to_string(10 * (k + 1)) + ",N:NONE";
}

// Meant for the two point types only: whatever is not Point3 counts as 2.
int CoordinateCount(const DwgHeaderField& field) {
    return field.type == HeaderFieldType::Point3 ? 3 : 2;
}

// The eight values an R2000 Flags field stands for.
void AddFlagValues(CDwgHeaderVars& store, int32_t flags) {
    // The low five bits are an index, not a weight, hence the conversion. As an example, flags
    // 0x2225 give index 5, ENDCAPS 1, JOINSTYLE 0, LWDISPLAY 0, XEDIT 1, EXTNAMES 0, PSTYLEMODE 1
    // and OLESTARTUP 0.
    store.AddShort("CELWEIGHT", static_cast<int16_t>(LineweightFromIndex(flags & 0x1F)));
    store.AddShort("ENDCAPS", static_cast<int16_t>((flags >> 5) & 3));
    store.AddShort("JOINSTYLE", static_cast<int16_t>((flags >> 7) & 3));
    // This bit and the next are stored inverted: a set bit means 0 in the header store, a clear
    // one means 1.
    store.AddShort("LWDISPLAY", static_cast<int16_t>((flags & 0x200) == 0 ? 1 : 0));
    store.AddShort("XEDIT", static_cast<int16_t>((flags & 0x400) == 0 ? 1 : 0));
    store.AddShort("EXTNAMES", static_cast<int16_t>((flags & 0x800) != 0 ? 1 : 0));
    store.AddShort("PSTYLEMODE", static_cast<int16_t>((flags & 0x2000) != 0 ? 1 : 0));
    store.AddShort("OLESTARTUP", static_cast<int16_t>((flags & 0x4000) != 0 ? 1 : 0));
}

// Reads the fields of one version in table order; a failed read adds the neutral value of the
// read before it stops, except for handles and dates, which are tested first.
class HeaderFieldReader {
public:
    // Keeps references, so the reader and the store must outlive this object. The reader must
    // already stand at the first field and have its version set.
    HeaderFieldReader(CDwgBitReader& reader, CDwgHeaderVars& store)
        : m_reader(reader), m_store(store) {}

    // Returns 0 once the table is walked and -1 at the first failure; values added up to then stay
    // in the store.
    int Read(DwgVersion version) {
        const auto fields = GetDwgHeaderFields();
        for (size_t i = 0; i < fields.size(); ++i) {
            const DwgHeaderField& field = fields[i];
            // A skipped row takes no bits from the stream. Since nothing marks where a field
            // begins, one row wrongly taken or skipped would shift every later value.
            if (!field.IsIn(version) ||
                (field.rule == HeaderFieldRule::PlotStyleId && m_lastShort != PlotStyleByHandle)) {
                continue;
            }
            // A date takes two rows, and the increment makes the loop pass the second. That row is
            // not tested for its version, so a DateDay row must be followed directly by its
            // DateTime row with the same versions.
            const int result = field.rule == HeaderFieldRule::DateDay ? ReadDate(field, fields[++i])
                                                                      : ReadField(field);
            // Most branches of ReadField return 0 even when the read failed, so the reader's own
            // error state has to be tested as well.
            if (result != 0 || m_reader.HasError()) {
                return -1;
            }
        }
        return 0;
    }

private:
    int ReadField(const DwgHeaderField& field) {
        const std::string name(field.name);
        switch (field.type) {
        case HeaderFieldType::Bit:
            return AddShort(field, m_reader.ReadBit());
        case HeaderFieldType::BitShort:
            return AddShort(field, m_reader.ReadBitShort());
        case HeaderFieldType::RawChar:
            // The cast to int8_t keeps the sign: byte 0xFF is stored as -1, and the writer's cast
            // to uint8_t turns it back into 0xFF.
            return AddShort(field, static_cast<int8_t>(m_reader.ReadRawChar()));
        case HeaderFieldType::BitLong: {
            const int32_t value = m_reader.ReadBitLong();
            m_store.AddLong(name, value, field.tags);
            if (field.rule == HeaderFieldRule::Flags && !m_reader.HasError()) {
                AddFlagValues(m_store, value);
            }
            return 0;
        }
        case HeaderFieldType::BitDouble:
            m_store.AddReal(name, m_reader.ReadBitDouble(), field.tags);
            return 0;
        case HeaderFieldType::RawDouble:
            m_store.AddReal(name, m_reader.ReadRawDouble(), field.tags);
            return 0;
        case HeaderFieldType::Text:
            m_store.AddText(name, m_reader.ReadText(), field.tags);
            return 0;
        case HeaderFieldType::Handle:
            return ReadHandle(field);
        case HeaderFieldType::Point3:
        case HeaderFieldType::Point2:
            return ReadPoint(field);
        }
        return -1;
    }

    // Also remembers the value for the PlotStyleId test in Read. Bits and raw chars pass through
    // here too, so the row that decides about the plot style handle must be the last short read
    // before it.
    int AddShort(const DwgHeaderField& field, int16_t value) {
        m_store.AddShort(field.name, value, field.tags);
        m_lastShort = value;
        return 0;
    }

    int ReadHandle(const DwgHeaderField& field) {
        const DwgHandleRef handle = m_reader.ReadHandleRef();
        if (m_reader.HasError()) {
            return -1;
        }
        // Only the first count bytes of the array belong to the handle.
        const std::string hex = CDwgBitReader::FormatHandleHex(
            std::span(handle.bytes.data(), static_cast<size_t>(handle.count)));
        m_store.AddShort(field.name, handle.code, HandleTags(field.tags, hex));
        if (field.rule == HeaderFieldRule::HandSeed) {
            m_store.AddText("HANDSEED", hex);
        }
        return 0;
    }

    int ReadPoint(const DwgHeaderField& field) {
        const bool bitCoded = field.type == HeaderFieldType::Point3;
        // Errors are not tested per coordinate; Read sees them once the whole point is done.
        for (int k = 0; k < CoordinateCount(field); ++k) {
            const double value = bitCoded ? m_reader.ReadBitDouble() : m_reader.ReadRawDouble();
            m_store.AddReal(CoordinateName(field.name, k), value, CoordinateTags(field.name, k));
        }
        return 0;
    }

    // A date is its day number and its milliseconds, and the two as one real.
    int ReadDate(const DwgHeaderField& day, const DwgHeaderField& time) {
        // Separate statements fix the order of the two reads: days come first in the file.
        const int32_t days = m_reader.ReadBitLong();
        const int32_t milliseconds = m_reader.ReadBitLong();
        if (m_reader.HasError()) {
            return -1;
        }
        m_store.AddLong(day.name, days, day.tags);
        m_store.AddLong(time.name, milliseconds, time.tags);
        // The combined real takes the day row's name up to its parenthesis, so "NAME(1)" would
        // give "NAME". Without a parenthesis the whole name is used.
        const std::string_view name = day.name.substr(0, day.name.find('('));
        // Noon is 43200000 milliseconds, so day 2451545 with that time becomes 2451545.5.
        m_store.AddReal(name, days + DwgMillisecondsToDays(milliseconds));
        return 0;
    }

    CDwgBitReader& m_reader;
    CDwgHeaderVars& m_store;
    // Starting at 0 means a PlotStyleId row is skipped until a short of 3 has been read.
    int16_t m_lastShort = 0;
};

} // namespace

// A stored zero counts as unset and gives 1.0. The sheet header must hold eight bytes from the
// offset on.
double CDwgDatabase::GetSheetLinetypeScale() const {
    const double scale = platform::LoadLeDouble(sheetHeader.data() + SheetLinetypeScaleOffset);
    return scale == 0.0 ? 1.0 : scale;
}

int CDwgDatabase::loadDWGHedder(std::FILE* stream) {
    const auto version = DwgVersionFromText(versionText);
    CDwgBitReader reader;
    if (!version.has_value() || DwgAttachAt(reader, stream, locatorSeeker[DwgLocatorHeader],
                                            locatorSize[DwgLocatorHeader]) != 0) {
        return -1;
    }
    std::array<uint8_t, 16> sentinel{};
    if (reader.ReadBytes(sentinel, static_cast<int>(sentinel.size())) < 0) {
        return -1;
    }
    // The long is dropped: the end of the field table ends the walk, not a stored length.
    reader.ReadRawLong();
    if (reader.HasError()) {
        return -1;
    }
    // Must come before the first field is read, because encodings that differ between versions
    // consult it.
    reader.SetVersion(*version);
    return HeaderFieldReader(reader, headerVars).Read(*version);
}

// Writes one row by its type, taking the value from the header store with the row's default as
// fallback. The caller owns lastShort and has already tested that the row applies.
int CDwgDatabase::WriteHeaderField(CDwgBitWriter& writer, const DwgHeaderField& field,
                                   int16_t& lastShort) {
    const std::string name(field.name);
    const DwgVersion version = writer.GetVersion();
    switch (field.type) {
    case HeaderFieldType::Bit:
        return writer.WriteBit(
            headerVars.GetHeaderShort(name, static_cast<int16_t>(field.defaults[0])) != 0 ? 1 : 0);
    case HeaderFieldType::BitShort: {
        int16_t value = headerVars.GetHeaderShort(name, static_cast<int16_t>(field.defaults[0]));
        // Both sides of the range end at the upper limit: 5 and -1 are each written as 3.
        if (field.rule == HeaderFieldRule::DimFit && (value < 0 || value > DimFitLargest)) {
            value = DimFitLargest;
        }
        // Only BitShort rows set this, after any correction, so it holds the value that really
        // goes into the file.
        lastShort = value;
        return writer.WriteBitShort(value);
    }
    case HeaderFieldType::RawChar:
        return writer.WriteRawChar(static_cast<uint8_t>(
            headerVars.GetHeaderShort(name, static_cast<int16_t>(field.defaults[0]))));
    case HeaderFieldType::BitLong:
        return writer.WriteBitLong(
            headerVars.GetHeaderLong(name, static_cast<int32_t>(field.defaults[0])));
    case HeaderFieldType::BitDouble:
        if (field.rule == HeaderFieldRule::LinetypeScale) {
            return writer.WriteBitDouble(GetSheetLinetypeScale());
        }
        // The version changes only the fallback: 0.18 for R13 and R14, the table's number for
        // R2000. A stored height is passed on as it is.
        return writer.WriteBitDouble(headerVars.GetHeaderReal(
            name, field.rule == HeaderFieldRule::DimTxt && version != DwgVersion::R2000
                      ? DimTxtOlder
                      : field.defaults[0]));
    case HeaderFieldType::RawDouble:
        return writer.WriteRawDouble(headerVars.GetHeaderReal(name, field.defaults[0]));
    case HeaderFieldType::Text: {
        const std::string fallback = field.rule == HeaderFieldRule::NewGuid
                                         ? CDxfStream::NewGuidText()
                                         : std::string(field.defaultText);
        return writer.WriteText(headerVars.GetHeaderDxfText(name, fallback, *this, realDigits));
    }
    case HeaderFieldType::Handle: {
        CDwgHandle handle = headerVars.GetHeaderHandle(name);
        if (field.rule == HeaderFieldRule::OwnHandle) {
            handle.SetCode(HandleCodeHardPointer);
        }
        // R13 has no LWPOLYLINE: the records of the form it takes are drawn from the seed later.
        if (field.rule == HeaderFieldRule::HandSeed && version == DwgVersion::R13 &&
            R13FormHandleCount(*this) > 0 && MoveSeedPastR13Forms(handle, *this) != 0) {
            return -1;
        }
        return writer.WriteHandle(handle);
    }
    case HeaderFieldType::Point3:
    case HeaderFieldType::Point2:
        for (int k = 0; k < CoordinateCount(field); ++k) {
            const double value = headerVars.GetHeaderReal(CoordinateName(name, k),
                                                          field.defaults[static_cast<size_t>(k)]);
            const int written = field.type == HeaderFieldType::Point3
                                    ? writer.WriteBitDouble(value)
                                    : writer.WriteRawDouble(value);
            if (written != 0) {
                return -1;
            }
        }
        return 0;
    }
    return -1;
}

int CDwgDatabase::SaveDWGDwghedder(CDwgBitWriter& writer) {
    const DwgVersion version = writer.GetVersion();
    if (!IsKnownDwgVersion(version)) {
        return -1;
    }
    // Taken before anything is written, so that the locator points at the start of the framed
    // section.
    locatorSeeker[DwgLocatorHeader] = writer.Tell();
    const int size = WriteFramedSection(writer, HeaderStart, HeaderEnd, [&] {
        int16_t lastShort = 0;
        // Dates need no special case here: day and milliseconds are two rows, each written under
        // its own name, and the combined real is not consulted.
        for (const DwgHeaderField& field : GetDwgHeaderFields()) {
            if (!field.IsIn(version) ||
                (field.rule == HeaderFieldRule::PlotStyleId && lastShort != PlotStyleByHandle)) {
                continue;
            }
            if (WriteHeaderField(writer, field, lastShort) != 0) {
                return -1;
            }
        }
        return 0;
    });
    if (size < 0) {
        return -1;
    }
    // The size is known only after the section is written, so whatever stores the locators in the
    // file must run after this method.
    locatorSize[DwgLocatorHeader] = size;
    return 0;
}

} // namespace dwg
