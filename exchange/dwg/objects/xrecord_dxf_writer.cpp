// The DXF writer of XRECORD: its own groups, then its data turned from the DWG item form (a
// 16-bit group code and a value whose form the code's range decides, item after item) back
// into groups.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/dictionaries.h"
#include "exchange/dwg/objects/dxf_record_writer.h"
#include "platform/byte_order.h"

#include <algorithm>
#include <array>
#include <optional>

namespace dwg {
namespace {

constexpr size_t XRecordHandleBytes = 8;

bool IsXRecordCodeIn(int code, int first, int last) {
    return code >= first && code <= last;
}

bool IsXRecordTextCode(int code) {
    return IsXRecordCodeIn(code, 1, 9) || code == 100 || code == 102 ||
           IsXRecordCodeIn(code, 300, 309);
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
    } else if (IsXRecordCodeIn(code, 40, 59) || IsXRecordCodeIn(code, 110, 149) ||
               IsXRecordCodeIn(code, 210, 239)) {
        groups = format.FormatGroupReal(code, reader.Double());
    } else if (IsXRecordCodeIn(code, 60, 79) || IsXRecordCodeIn(code, 170, 179)) {
        groups = CDxfStream::FormatGroupInt(code, reader.I16());
    } else if (IsXRecordCodeIn(code, 90, 99)) {
        groups = CDxfStream::FormatGroupInt(code, reader.I32());
    } else if (IsXRecordCodeIn(code, 280, 299)) {
        groups = CDxfStream::FormatGroupInt(code, reader.U8());
    }
    return reader.Ok() ? std::optional(groups) : std::nullopt;
}

} // namespace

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

int CDwgXRecord::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    w.ObjectHead(*this, "XRECORD");
    if (w.IsR2000()) {
        w.Handle(330, parentRef.Resolve(ownHandle));
    }
    w.Text(100, "AcDbXrecord");
    if (w.IsR2000()) {
        w.Int(280, cloningFlag);
    }
    if (const std::string groups = FormatDataGroups(); !groups.empty()) {
        w.Then([&] { return stream.WriteRaw(groups); });
    }
    return w.XData(*this).Result();
}

} // namespace dwg
