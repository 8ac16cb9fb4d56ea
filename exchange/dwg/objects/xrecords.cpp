// XRECORD: its own fields described once for the DWG decoder and encoder and its own groups once
// for the DXF reader and writer; its data stays in the DWG item form (a 16-bit group code and a
// value whose form the code's range decides, item after item), turned into groups for DXF files
// and back.

#include "exchange/dwg/objects/dictionaries.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/dwg_xdata.h"
#include "exchange/dwg/objects/dwg_field_visitor.h"
#include "exchange/dwg/objects/dxf_group_table.h"
#include "platform/byte_order.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <span>

namespace dwg {
namespace {

constexpr std::string_view XRecordMarker = "AcDbXrecord";

// The object-id handles that may follow the extension dictionary are neither read nor written.
constexpr auto XRecordFields = [](auto& v, CDwgXRecord& e) {
    return v.BL(e.dataByteCount) && v.Bytes(e.data, e.dataByteCount) &&
           (!v.IsR2000() || v.BS(e.cloningFlag));
};

using XRecordRows = DxfGroups<CDwgXRecord>;

// The data groups follow the table.
constexpr auto XRecordGroups = std::to_array({
    XRecordRows::HandleAs(330, &CDwgXRecord::parentRef, HandleCodeSoftPointer),
    XRecordRows::Marker("AcDbXrecord"),
    XRecordRows::Short(280, &CDwgXRecord::cloningFlag, DxfGroupR2000),
});

constexpr size_t XRecordHandleBytes = 8;

bool IsXRecordCodeIn(int code, int first, int last) {
    return code >= first && code <= last;
}

bool IsXRecordTextCode(int code) {
    return IsXRecordCodeIn(code, 1, 9) || code == 100 || code == 102 ||
           IsXRecordCodeIn(code, 300, 309);
}

// An item of one real.
bool IsXRecordRealCode(int code) {
    return IsXRecordCodeIn(code, 40, 59) || IsXRecordCodeIn(code, 110, 149) ||
           IsXRecordCodeIn(code, 210, 239);
}

bool IsXRecordShortCode(int code) {
    return IsXRecordCodeIn(code, 60, 79) || IsXRecordCodeIn(code, 170, 179);
}

// A text item: its bytes up to the first zero byte. Line breaks become "^M" and "^J" for every
// code, so no text breaks the file's line structure.
std::optional<std::string> ReadXRecordText(platform::ByteReader& reader) {
    const uint16_t length = reader.U16();
    reader.U8();
    std::string text(length, '\0');
    if (!reader.Ok() ||
        !reader.Bytes(std::span(reinterpret_cast<uint8_t*>(text.data()), text.size()))) {
        return std::nullopt;
    }
    text.resize(std::min(text.size(), text.find('\0')));
    return CDxfStream::EscapeLineBreaks(text);
}

std::optional<std::string> ReadXRecordBinary(platform::ByteReader& reader) {
    std::vector<uint8_t> bytes(reader.U8());
    if (!reader.Ok() || !reader.Bytes(bytes)) {
        return std::nullopt;
    }
    return CDxfStream::BytesToHex(bytes);
}

// Eight bytes, least significant first; leading zero bytes are dropped, so eight zeros give
// the empty handle ("0").
std::optional<std::string> ReadXRecordHandle(platform::ByteReader& reader) {
    std::array<uint8_t, XRecordHandleBytes> bytes{};
    if (!reader.Bytes(bytes)) {
        return std::nullopt;
    }
    std::reverse(bytes.begin(), bytes.end());
    const auto first = std::find_if(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; });
    return CDwgHandle(HandleCodePlain, std::span(first, bytes.end())).ToDxfText();
}

// The group text of one item, empty for a code without a DXF form; nothing when the item's
// value reaches past the end of the data.
std::optional<std::string> FormatXRecordItem(int code, platform::ByteReader& reader,
                                             const CDxfStream& format) {
    if (IsXRecordTextCode(code) || IsXRecordCodeIn(code, 310, 319) ||
        IsXRecordCodeIn(code, 320, 369)) {
        const std::optional<std::string> text = IsXRecordTextCode(code) ? ReadXRecordText(reader)
                                                : IsXRecordCodeIn(code, 310, 319)
                                                    ? ReadXRecordBinary(reader)
                                                    : ReadXRecordHandle(reader);
        return text ? std::optional(CDxfStream::FormatGroupText(code, *text)) : std::nullopt;
    }
    std::string groups;
    if (IsXRecordCodeIn(code, 10, 39)) {
        for (int axis = 0; axis < 3; ++axis) {
            groups += format.FormatGroupReal(code + 10 * axis, reader.Double());
        }
    } else if (IsXRecordRealCode(code)) {
        groups = format.FormatGroupReal(code, reader.Double());
    } else if (IsXRecordShortCode(code)) {
        groups = CDxfStream::FormatGroupInt(code, reader.I16());
    } else if (IsXRecordCodeIn(code, 90, 99)) {
        groups = CDxfStream::FormatGroupInt(code, reader.I32());
    } else if (IsXRecordCodeIn(code, 280, 299)) {
        groups = CDxfStream::FormatGroupInt(code, reader.U8());
    }
    return reader.Ok() ? std::optional(groups) : std::nullopt;
}

void AppendText(platform::ByteWriter& out, std::string text) {
    text.resize(std::min<size_t>(text.size(), std::numeric_limits<uint16_t>::max()));
    out.U16(static_cast<uint16_t>(text.size()));
    out.U8(CDwgXRecord::TextCodePage);
    out.Text(text);
}

// A chunk longer than its one-byte length can state becomes several records, so no byte is lost.
void AppendChunks(std::vector<uint8_t>& data, int code, const std::vector<uint8_t>& bytes) {
    platform::ByteWriter out(data);
    const std::span<const uint8_t> all(bytes);
    size_t start = 0;
    do {
        const size_t count = std::min(XDataMaxValueBytes, all.size() - start);
        out.U16(static_cast<uint16_t>(code));
        out.U8(static_cast<uint8_t>(count));
        out.Bytes(all.subspan(start, count));
        start += count;
    } while (start < all.size());
}

// The handle's value, least significant byte first, in eight bytes.
void AppendHandleValue(platform::ByteWriter& out, const std::string& hex) {
    const CDwgHandle handle = HandleFromDxf(hex, HandleCodePlain);
    const std::span<const uint8_t> bytes = handle.GetBytes();
    const size_t used = std::min(bytes.size(), XRecordHandleBytes);
    for (size_t i = 0; i < used; ++i) {
        out.U8(bytes[bytes.size() - 1 - i]);
    }
    out.Zeros(XRecordHandleBytes - used);
}

} // namespace

void AppendXRecordGroup(std::vector<uint8_t>& data, const CDxfGroup& group) {
    const int code = group.code;
    if (IsXRecordCodeIn(code, 310, 319)) {
        AppendChunks(data, code, ChunkFromHex(group.text));
        return;
    }
    std::vector<uint8_t> record;
    platform::ByteWriter out(record);
    out.U16(static_cast<uint16_t>(code));
    if (IsXRecordTextCode(code)) {
        AppendText(out, CDxfStream::UnescapeLineBreaks(group.text));
    } else if (IsXRecordCodeIn(code, 10, 39)) {
        out.Double(group.real);
        out.Double(0.0);
        out.Double(0.0);
    } else if (IsXRecordRealCode(code)) {
        out.Double(group.real);
    } else if (IsXRecordShortCode(code)) {
        out.I16(static_cast<int16_t>(group.integer));
    } else if (IsXRecordCodeIn(code, 90, 99)) {
        out.I32(group.integer);
    } else if (IsXRecordCodeIn(code, 280, 299)) {
        out.U8(static_cast<uint8_t>(group.integer));
    } else if (IsXRecordCodeIn(code, 320, 369)) {
        AppendHandleValue(out, group.text);
    } else {
        return;
    }
    data.insert(data.end(), record.begin(), record.end());
}

std::string CDwgXRecord::FormatDataGroups() const {
    const CDwgDatabase* database = GetDatabase();
    const CDxfStream format(database != nullptr ? database->realDigits
                                                : CDxfStream::DefaultPrecision);
    const size_t size = std::min(data.size(), static_cast<size_t>(std::max(dataByteCount, 0)));
    platform::ByteReader reader(std::span<const uint8_t>(data).first(size));
    std::string groups;
    while (reader.Remaining() > 0) {
        const int code = reader.I16();
        const std::optional<std::string> item =
            reader.Ok() ? FormatXRecordItem(code, reader, format) : std::nullopt;
        if (!item) {
            break;
        }
        groups += *item;
    }
    return groups;
}

CDwgXRecord::CDwgXRecord() {
    typeNumber = DwgTypeXRecord;
    classObjectFlag = ClassObjectNonGraphical;
}

int CDwgXRecord::ReadDwg(CDwgBitReader& reader) {
    return ReadObjectFields(*this, reader, parentRef, XRecordFields);
}

int CDwgXRecord::WriteDwg(CDwgBitWriter& writer) {
    return CountFits(dataByteCount, static_cast<int64_t>(data.size()))
               ? WriteObjectFields(writer, *this, parentRef, XRecordFields)
               : -1;
}

bool CDwgXRecord::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, XRecordFields);
}

// Before the marker the table's groups; every group after it is data.
int CDwgXRecord::ReadDxf(CDxfStream& stream) {
    bool inData = false;
    return ReadObjectGroupTable(*this, stream, XRecordGroups,
                                [this, &inData](const CDxfGroup& group) {
                                    if (inData) {
                                        TakeDataGroup(group);
                                        return true;
                                    }
                                    if (group.code == 100) {
                                        inData = group.text == XRecordMarker;
                                        return true;
                                    }
                                    return false;
                                });
}

void CDwgXRecord::TakeDataGroup(const CDxfGroup& group) {
    const bool first = !m_dataBegun;
    m_dataBegun = true;
    if (first && group.code == 280) {
        cloningFlag = static_cast<int16_t>(group.integer);
        return;
    }
    if (TakePointCoordinate(group) || !IsXRecordCodeIn(group.code, 1, 369)) {
        return;
    }
    const size_t offset = data.size();
    AppendXRecordGroup(data, group);
    dataByteCount = static_cast<int32_t>(data.size());
    if (IsXRecordCodeIn(group.code, 10, 39)) {
        m_pointOffset = offset;
        m_pointCode = group.code;
        m_pointReals = 1;
    }
}

bool CDwgXRecord::TakePointCoordinate(const CDxfGroup& group) {
    const bool next =
        m_pointReals > 0 && m_pointReals < 3 && group.code == m_pointCode + 10 * m_pointReals;
    if (!next) {
        m_pointReals = 0;
        return false;
    }
    const size_t at = m_pointOffset + 2 + 8 * static_cast<size_t>(m_pointReals);
    platform::StoreLeDouble(data.data() + at, group.real);
    ++m_pointReals;
    return true;
}

int CDwgXRecord::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    w.ObjectHead(*this, "XRECORD");
    WriteDxfGroups(w, *this, XRecordGroups);
    if (const std::string groups = FormatDataGroups(); !groups.empty()) {
        w.Then([&] { return stream.WriteRaw(groups); });
    }
    return w.XData(*this).Result();
}

} // namespace dwg
