/*
 * Holds extended data as one flat, ordered list of items and converts it between the blocks of a
 * DWG file and the groups of a DXF file. An XDataAppStart item opens the run of an application and
 * refers by index to appHandles, while m_appNames keeps the name of an application whose record
 * was not found during DXF reading. ReadDwg and ReadDxf append to these lists; WriteDwg and
 * WriteDxf walk the items in order and resolve such names on the way. Item codes are the DXF group
 * codes less 1000, so both formats share them.
 */
#include "exchange/dwg/database/dwg_xdata.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dwgfile/bit_reader.h"
#include "exchange/dwg/dwgfile/bit_writer.h"
#include "exchange/dwg/dxffile/dxf_stream.h"

#include <algorithm>
#include <utility>

namespace dwg {
namespace {

constexpr size_t HandleItemBytes = 8;
constexpr uint8_t OpenBrace = 0;
constexpr uint8_t CloseBrace = 1;
// A block size is a bit short, read and written without its sign.
constexpr int64_t MaxBlockBytes = 0xFFFF;

// Takes a code already reduced by 1000 and matches only the x code of a point; ReadDxfGroup shifts
// y and z codes down by 10 or 20 before asking.
bool IsPointCode(int code) {
    return code >= XDataPoint && code <= XDataPoint + 3;
}

bool IsRealCode(int code) {
    return code >= XDataReal && code <= XDataReal + 2;
}

// The value of the last eight bytes, most significant first, zero-padded at the front.
std::vector<uint8_t> EightBytes(std::span<const uint8_t> bytes) {
    if (bytes.size() > HandleItemBytes) {
        bytes = bytes.subspan(bytes.size() - HandleItemBytes);
    }
    // Two bytes 01 2F get six zeros in front; nine bytes have already lost their first one above.
    std::vector<uint8_t> eight(HandleItemBytes - bytes.size(), 0);
    eight.insert(eight.end(), bytes.begin(), bytes.end());
    return eight;
}

// Returns a view into the caller's bytes, which must outlive it. If all the bytes are zero the
// view is empty, which callers use as the test for a null handle.
std::span<const uint8_t> WithoutLeadingZeros(std::span<const uint8_t> bytes) {
    const auto first = std::find_if(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; });
    return bytes.subspan(static_cast<size_t>(first - bytes.begin()));
}

// A byte other than 0 and 1 becomes a one-character string that ControlByte turns back into the
// same byte, except for the character codes of the braces themselves, which come back as 0 and 1.
std::string ControlText(uint8_t value) {
    switch (value) {
    case OpenBrace:
        return "{";
    case CloseBrace:
        return "}";
    default:
        return std::string(1, static_cast<char>(value));
    }
}

// Only the first character of a longer text counts, and an empty text is stored as an open brace.
uint8_t ControlByte(const std::string& text) {
    if (text == "{") {
        return OpenBrace;
    }
    if (text == "}") {
        return CloseBrace;
    }
    return text.empty() ? OpenBrace : static_cast<uint8_t>(text[0]);
}

// 1005: the first byte without a leading zero digit, the other seven with two digits each.
std::string HandleItemText(const std::vector<uint8_t>& bytes) {
    const std::vector<uint8_t> eight = EightBytes(bytes);
    // A zero handle is written as a single digit; the code below would give fifteen zeros for it.
    if (WithoutLeadingZeros(eight).empty()) {
        return "0";
    }
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    // A first byte of 0x12 gives two digits and sixteen in all; 0x02 gives one digit and fifteen
    // in all.
    if (eight[0] >= 0x10) {
        text += Digits[eight[0] >> 4];
    }
    text += Digits[eight[0] & 0x0F];
    return text + CDxfStream::BytesToHex(std::span(eight).subspan(1));
}

// Writes the open block's byte count into its size slot and comes back.
int PatchBlockSize(CDwgBitWriter& writer, const DwgBitWriterPosition& slot, int dataStart) {
    // dataStart was taken just after the application's handle, so the handle is not counted.
    const int64_t count = writer.GetLength() - dataStart;
    // A larger count would wrap in sixteen bits and make the reader stop in the middle of the
    // block, so the write fails instead.
    if (count > MaxBlockBytes) {
        return -1;
    }
    const DwgBitWriterPosition here = writer.GetPosition();
    // The size must go out in the same full form as the placeholder: a shorter form would not
    // cover the slot exactly, and the handle behind it would be read from the wrong bit.
    if (writer.SetPosition(slot) != 0 ||
        writer.WriteBitShortFull(static_cast<int16_t>(static_cast<uint16_t>(count))) != 0) {
        return -1;
    }
    return writer.SetPosition(here);
}

// The length is cut to one byte, so callers must pass at most 255 bytes; 256 would be stated as 0.
int WriteCountedBytes(CDwgBitWriter& writer, int code, std::span<const uint8_t> bytes) {
    if (writer.WriteRawChar(static_cast<uint8_t>(code)) != 0 ||
        writer.WriteRawChar(static_cast<uint8_t>(bytes.size())) != 0) {
        return -1;
    }
    return writer.WriteBytes(bytes);
}

std::span<const uint8_t> TextBytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Text beyond XDataMaxValueBytes is dropped, not split as in WriteBinary. The length byte is taken
// from the cut text, so it matches the bytes that follow.
int WriteString(CDwgBitWriter& writer, const CDwgXDataItem& item) {
    const std::string text = CutToBytes(item.text, XDataMaxValueBytes);
    if (writer.WriteRawChar(static_cast<uint8_t>(item.code)) != 0 ||
        writer.WriteRawChar(static_cast<uint8_t>(text.size())) != 0 ||
        writer.WriteRawShort(item.codePage) != 0) {
        return -1;
    }
    return writer.WriteBytes(TextBytes(text));
}

// A chunk longer than a one-byte length can state goes out as several chunks, so no byte is lost.
int WriteBinary(CDwgBitWriter& writer, const std::vector<uint8_t>& bytes) {
    const std::span<const uint8_t> all(bytes);
    size_t start = 0;
    // The body runs once even for an empty chunk, which is stored as an item of length 0. With a
    // limit of M bytes, 2M + 5 bytes go out as items of M, M and 5.
    do {
        const size_t count = std::min(XDataMaxValueBytes, all.size() - start);
        if (WriteCountedBytes(writer, XDataBinary, all.subspan(start, count)) != 0) {
            return -1;
        }
        start += count;
    } while (start < all.size());
    return 0;
}

// The code is written once, followed by three doubles for a point or one for a real.
int WriteReals(CDwgBitWriter& writer, int code, std::span<const double> values) {
    if (writer.WriteRawChar(static_cast<uint8_t>(code)) != 0) {
        return -1;
    }
    for (double value : values) {
        if (writer.WriteRawDouble(value) != 0) {
            return -1;
        }
    }
    return 0;
}

} // namespace

std::vector<uint8_t> ChunkFromHex(std::string_view hex) {
    // An odd digit count is rounded up, so five digits get room for three bytes; the buffer is
    // then cut to the count HexToBuffer returns.
    std::vector<uint8_t> bytes((hex.size() + 1) / 2, 0);
    bytes.resize(static_cast<size_t>(CDxfStream::HexToBuffer(hex, bytes)));
    return bytes;
}

CDwgXDataItem::CDwgXDataItem(int16_t code, int16_t codePage, std::string text)
    : code(code), codePage(codePage), text(std::move(text)) {}

CDwgXDataItem::CDwgXDataItem(int16_t code, std::string text) : code(code), text(std::move(text)) {}

// The argument's type, not the code, picks the field that is filled. Callers cast an application
// index to int16_t for this reason: as an int32_t it would land in longValue, while the writers
// look for it in shortValue.
CDwgXDataItem::CDwgXDataItem(int16_t code, int16_t value) : code(code), shortValue(value) {}

CDwgXDataItem::CDwgXDataItem(int16_t code, int32_t value) : code(code), longValue(value) {}

// A single real has no field of its own; it lives in the first coordinate.
CDwgXDataItem::CDwgXDataItem(int16_t code, double value) : code(code), point{value, 0.0, 0.0} {}

CDwgXDataItem::CDwgXDataItem(int16_t code, const std::array<double, 3>& point)
    : code(code), point(point) {}

CDwgXDataItem::CDwgXDataItem(int16_t code, std::vector<uint8_t> bytes)
    : code(code), bytes(std::move(bytes)) {}

// Each item gets its own allocation, so a pointer from GetAt stays valid while the list grows.
void CDwgXData::Add(CDwgXDataItem item) {
    items.Add(std::make_unique<CDwgXDataItem>(std::move(item)));
}

// Gives the handle to write for an application, or null if the index is outside appHandles or no
// usable record exists. A handle that already has bytes is returned as it is; an empty one stands
// for an application known only by name and is looked up now, as its record may have been added
// since.
CDwgHandle* CDwgXData::ResolveApplication(int appIndex, const CDwgDatabase* database) {
    CDwgHandle* handle = appHandles.GetAt(appIndex);
    if (handle == nullptr || handle->GetByteCount() > 0) {
        return handle;
    }
    const CDwgObject* record =
        database != nullptr ? database->FindTableRecord(DwgTypeAppId, GetApplicationName(appIndex))
                            : nullptr;
    // A record with no handle of its own cannot be referred to. The entry stays empty, so a later
    // call tries again.
    if (record == nullptr || record->ownHandle.GetByteCount() == 0) {
        return nullptr;
    }
    // The result is kept in appHandles, so the next call returns at the first test without a
    // lookup.
    handle->SetBytes(record->ownHandle.GetBytes());
    handle->SetCode(HandleCodeHardPointer);
    return handle;
}

int CDwgXData::AddApplicationByName(std::string name) {
    // Adds an empty handle to hold the place until ResolveApplication fills it. Add returns the
    // new count, so the index is one less. The name is keyed by that index, as are the
    // XDataAppStart items, so entries of appHandles must not be removed or reordered.
    const int index = appHandles.Add(std::make_unique<CDwgHandle>(HandleCodeHardPointer)) - 1;
    m_appNames[index] = std::move(name);
    return index;
}

const std::string& CDwgXData::GetApplicationName(int appIndex) const {
    // A static empty string lets the method return a reference when the application has no stored
    // name, as when it was added by handle.
    static const std::string none;
    const auto found = m_appNames.find(appIndex);
    return found != m_appNames.end() ? found->second : none;
}

const CDwgObject* CDwgXData::FindApplicationRecord(int appIndex,
                                                   const CDwgDatabase* database) const {
    const CDwgHandle* handle = appHandles.GetAt(appIndex);
    const CDwgObject* record =
        handle != nullptr && database != nullptr ? database->FindByHandle(*handle) : nullptr;
    // A handle may lead to an object of another kind, so the type is checked before the record
    // counts as an application.
    return record != nullptr && record->typeNumber == DwgTypeAppId ? record : nullptr;
}

// Every block begins with its application's handle; its size counts the bytes after the handle.
int CDwgXData::ReadDwg(CDwgBitReader& reader, int firstSize, int64_t endBytePosition) {
    // Sizes above 32767 arrive as negative bit shorts: -28672 stands for 36864. A first size of 0
    // means there is no data, and nothing is added.
    int64_t size = static_cast<uint16_t>(firstSize);
    while (size != 0) {
        if (appHandles.ReadDwgHandle(reader) < 0) {
            return -1;
        }
        // The handle just read is the last in appHandles, so its index is the count less one.
        Add(CDwgXDataItem(XDataAppStart, static_cast<int16_t>(appHandles.GetCount() - 1)));
        // Measured after the handle has been read, to match the way PatchBlockSize counts. A
        // negative endBytePosition means the caller sets no limit.
        const int64_t blockEnd = reader.GetBytePosition() + size;
        if (!reader.CheckCount(size, 8) || (endBytePosition >= 0 && blockEnd > endBytePosition)) {
            return -1;
        }
        while (reader.GetBytePosition() < blockEnd) {
            if (ReadDwgItem(reader) != 0) {
                return -1;
            }
        }
        // An item that ran past its block leaves the next size unknown.
        if (reader.GetBytePosition() != blockEnd) {
            return -1;
        }
        // The next block's size follows directly after the last item, and 0 ends the data.
        size = static_cast<uint16_t>(reader.ReadBitShort());
        if (reader.HasError()) {
            return -1;
        }
    }
    return 0;
}

// Reads one code byte and its value. Most branches leave read errors to the single check before
// Add, so an item that was only partly read never enters the list.
int CDwgXData::ReadDwgItem(CDwgBitReader& reader) {
    const int code = reader.ReadRawChar();
    CDwgXDataItem item;
    item.code = static_cast<int16_t>(code);
    switch (code) {
    case XDataString:
    case XDataString1: {
        // The length comes before the code page but counts only the text bytes, as in WriteString.
        const int length = reader.ReadRawChar();
        item.codePage = reader.ReadRawShort();
        std::vector<uint8_t> bytes;
        if (reader.ReadByteArray(bytes, length) < 0) {
            return -1;
        }
        item.text.assign(bytes.begin(), bytes.end());
        break;
    }
    case XDataControl:
        item.text = ControlText(reader.ReadRawChar());
        break;
    case XDataLayer:
    case XDataHandle:
        reader.ReadByteArray(item.bytes, static_cast<int>(HandleItemBytes));
        break;
    case XDataBinary:
        // The inner call runs first, so the length byte is taken before the bytes it counts.
        reader.ReadByteArray(item.bytes, reader.ReadRawChar());
        break;
    case XDataShort:
        item.shortValue = reader.ReadRawShort();
        break;
    case XDataLong:
        item.longValue = reader.ReadRawLong();
        break;
    default:
        if (IsPointCode(code)) {
            for (double& value : item.point) {
                value = reader.ReadRawDouble();
            }
        } else if (IsRealCode(code)) {
            item.point[0] = reader.ReadRawDouble();
        } else {
            // A code of no known type is a lone byte with no value.
            return reader.HasError() ? -1 : 0;
        }
        break;
    }
    if (reader.HasError()) {
        return -1;
    }
    Add(std::move(item));
    return 0;
}

// Each block's size is written as a placeholder in its full bit-short form, so that the byte
// count can be patched in once the block's items are written.
int CDwgXData::WriteDwg(CDwgBitWriter& writer, const CDwgDatabase* database) {
    DwgBitWriterPosition slot = writer.GetPosition();
    int dataStart = -1; // where the open block's items begin; -1 while no block is open
    for (int i = 0; i < items.GetCount(); ++i) {
        const CDwgXDataItem& item = *items.GetAt(i);
        // Only a start item opens a block; it also closes the one before, whose size is known only
        // now. The last block is closed after the loop.
        if (item.code != XDataAppStart) {
            // Items before the first application belong to no block and cannot be stored.
            if (dataStart >= 0 && WriteDwgItem(writer, item) != 0) {
                return -1;
            }
            continue;
        }
        if (dataStart >= 0 && PatchBlockSize(writer, slot, dataStart) != 0) {
            return -1;
        }
        // The slot is remembered before the placeholder is written, so that PatchBlockSize can
        // return to it.
        slot = writer.GetPosition();
        if (writer.WriteBitShortFull(0) != 0) {
            return -1;
        }
        const CDwgHandle* application = ResolveApplication(item.shortValue, database);
        if (application == nullptr) {
            // The placeholder becomes the terminating size: the data ends cleanly here.
            return writer.SetPosition(slot) == 0 ? writer.WriteBitShortFull(0) : -1;
        }
        if (writer.WriteHandle(*application) != 0) {
            return -1;
        }
        // Taken after the handle, which the block size leaves out.
        dataStart = writer.GetLength();
    }
    if (dataStart >= 0 && PatchBlockSize(writer, slot, dataStart) != 0) {
        return -1;
    }
    // A size of 0 ends the data. It is written for an empty list too, and ReadDwg then reads no
    // block.
    return writer.WriteBitShortFull(0);
}

int CDwgXData::WriteDwgItem(CDwgBitWriter& writer, const CDwgXDataItem& item) {
    const int code = item.code;
    switch (code) {
    case XDataString:
    case XDataString1:
        return WriteString(writer, item);
    case XDataControl:
        return writer.WriteRawChar(XDataControl) == 0 ? writer.WriteRawChar(ControlByte(item.text))
                                                      : -1;
    case XDataLayer:
    case XDataHandle:
        return writer.WriteRawChar(static_cast<uint8_t>(code)) == 0
                   ? writer.WriteBytes(EightBytes(item.bytes))
                   : -1;
    case XDataBinary:
        return WriteBinary(writer, item.bytes);
    case XDataShort:
        return writer.WriteRawChar(XDataShort) == 0 ? writer.WriteRawShort(item.shortValue) : -1;
    case XDataLong:
        return writer.WriteRawChar(XDataLong) == 0 ? writer.WriteRawLong(item.longValue) : -1;
    default:
        if (IsPointCode(code)) {
            return WriteReals(writer, code, item.point);
        }
        if (IsRealCode(code)) {
            return WriteReals(writer, code, std::span(item.point).first(1));
        }
        // A code of no known type writes nothing, not even its code byte, and counts as success.
        return 0;
    }
}

int CDwgXData::ReadDxf(CDxfStream& stream, const CDwgDatabase* database) {
    // The first application takes the next index; its name follows in the first 1001 group.
    Add(CDwgXDataItem(XDataAppStart, static_cast<int16_t>(appHandles.GetCount())));
    // Tells ReadDxfGroup that the start item for the first application is already in the list.
    bool firstApp = true;
    for (;;) {
        const int code = stream.Group().code;
        // The ending group is left as the stream's current one for the caller.
        if (code == 0 || code == DxfEndGroupCode) {
            return 0;
        }
        ReadDxfGroup(stream, database, firstApp);
        if (stream.ReadGroup() != 0) {
            return 0;
        }
    }
}

void CDwgXData::ReadDxfGroup(const CDxfStream& stream, const CDwgDatabase* database,
                             bool& firstApp) {
    // Codes 1 to 999 are raised by 1000 below, so a group 70 is handled as 1070 and a group 40 as
    // 1040.
    const CDxfGroup& group = stream.Group();
    // Everything up to the next group 0 belongs to the extended data.
    const int code = group.code >= 1 && group.code <= 999 ? group.code + 1000 : group.code;
    const auto findRecord = [&](int type, std::string_view name) -> const CDwgObject* {
        return database != nullptr ? database->FindTableRecord(type, name) : nullptr;
    };
    if (code == 1001) {
        const std::string name = CDxfStream::ToUpper(group.text);
        const CDwgObject* appId = findRecord(DwgTypeAppId, name);
        // Both branches append exactly one handle, which keeps the index that ReadDxf put in the
        // first start item correct. Without a record, the name is kept for ResolveApplication to
        // look up when writing.
        const int index =
            appId != nullptr
                ? appHandles.AppendCopyWithCode(appId->ownHandle, HandleCodeHardPointer) - 1
                : AddApplicationByName(name);
        if (!firstApp) {
            Add(CDwgXDataItem(XDataAppStart, static_cast<int16_t>(index)));
        }
        firstApp = false;
        return;
    }
    const int valueCode = code - 1000;
    if (code == 1000) {
        Add(CDwgXDataItem(XDataString, XDataDxfCodePage, group.text));
    } else if (code == 1003) {
        // An unknown layer is stored as eight zero bytes, for which WriteDxfItem writes no group.
        const CDwgObject* layer = findRecord(DwgTypeLayer, group.text);
        Add(CDwgXDataItem(XDataLayer, layer != nullptr ? EightBytes(layer->ownHandle.GetBytes())
                                                       : std::vector<uint8_t>(HandleItemBytes)));
    } else if (code == 1004) {
        Add(CDwgXDataItem(XDataBinary, ChunkFromHex(group.text)));
    } else if (code == 1005) {
        std::vector<uint8_t> bytes;
        CDxfStream::HexToByteArray(group.text, bytes);
        Add(CDwgXDataItem(XDataHandle, EightBytes(bytes)));
    } else if (code >= 1010 && code <= 1013) {
        // The x group creates the point; y and z stay 0 unless their groups follow.
        Add(CDwgXDataItem(static_cast<int16_t>(valueCode), std::array{group.real, 0.0, 0.0}));
    } else if (IsPointCode(valueCode - 10) || IsPointCode(valueCode - 20)) {
        // y and z belong to the point item just before them, when its code matches.
        CDwgXDataItem* last = items.GetAt(items.GetCount() - 1);
        // Group 1021 gives value code 21, which belongs to a point item of code 11 and sets
        // point[1]; group 1031 gives 31, which belongs to the same item and sets point[2].
        const bool isY = IsPointCode(valueCode - 10);
        if (last != nullptr && last->code == valueCode - (isY ? 10 : 20)) {
            last->point[isY ? 1 : 2] = group.real;
        }
    } else if (code >= 1040 && code <= 1042) {
        Add(CDwgXDataItem(static_cast<int16_t>(valueCode), group.real));
    } else if (code == 1070) {
        Add(CDwgXDataItem(XDataShort, static_cast<int16_t>(group.integer)));
    } else if (code == 1071) {
        Add(CDwgXDataItem(XDataLong, static_cast<int32_t>(group.integer)));
    } else {
        // Codes not named above keep their text. Control braces arrive this way, and ControlByte
        // turns them into a byte for the DWG.
        Add(CDwgXDataItem(static_cast<int16_t>(valueCode), group.text));
    }
}

int CDwgXData::WriteDxf(CDxfStream& stream, const CDwgDatabase* database) {
    for (int i = 0; i < items.GetCount(); ++i) {
        if (WriteDxfItem(stream, database, *items.GetAt(i)) != 0) {
            return -1;
        }
    }
    return 0;
}

// Takes the database to turn stored handles back into the names DXF uses.
int CDwgXData::WriteDxfItem(CDxfStream& stream, const CDwgDatabase* database, CDwgXDataItem& item) {
    const int code = item.code;
    switch (code) {
    case XDataAppStart: {
        // Resolving comes first because it may fill in an empty handle, and the record is then
        // found through that handle. The name written is the record's own, not the one in
        // m_appNames.
        const CDwgObject* appId = ResolveApplication(item.shortValue, database) != nullptr
                                      ? FindApplicationRecord(item.shortValue, database)
                                      : nullptr;
        return appId != nullptr ? stream.WriteGroupText(1001, appId->GetRecordName()) : 0;
    }
    case XDataString:
    case XDataString1:
    case XDataControl:
        return stream.WriteGroupText(1000 + code, item.text);
    case XDataLayer: {
        // The value is a view into this vector, which must therefore live until the lookup is
        // done.
        const std::vector<uint8_t> eight = EightBytes(item.bytes);
        const std::span<const uint8_t> value = WithoutLeadingZeros(eight);
        const CDwgObject* layer = database != nullptr && !value.empty()
                                      ? database->FindByHandle(CDwgHandle(HandleCodePlain, value))
                                      : nullptr;
        // If the handle leads to nothing, or to an object that is not a layer, the group is left
        // out and the call still succeeds.
        return layer != nullptr && layer->typeNumber == DwgTypeLayer
                   ? stream.WriteGroupText(1003, stream.MakeTableName(layer->GetRecordName()))
                   : 0;
    }
    case XDataBinary:
        return stream.WriteGroupText(1004, CDxfStream::BytesToHex(item.bytes));
    case XDataHandle:
        return stream.WriteGroupText(1005, HandleItemText(item.bytes));
    case XDataShort:
        return stream.WriteGroupInt(1070, item.shortValue);
    case XDataLong:
        return stream.WriteGroupInt(1071, item.longValue);
    default:
        break;
    }
    if (IsPointCode(code)) {
        // The reverse of ReadDxfGroup: a point of code 11 has k = 1 and goes out as groups 1011,
        // 1021 and 1031.
        const int k = code - XDataPoint;
        for (int axis = 0; axis < 3; ++axis) {
            if (stream.WriteGroupReal(1010 + 10 * axis + k,
                                      item.point[static_cast<size_t>(axis)]) != 0) {
                return -1;
            }
        }
        return 0;
    }
    return IsRealCode(code) ? stream.WriteGroupReal(1000 + code, item.point[0]) : 0;
}

} // namespace dwg
