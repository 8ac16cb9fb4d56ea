#include "exchange/dwg/objects/dictionaries.h"

#include "exchange/dwg/database/dwg_xdata.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/object_frame.h"
#include "platform/byte_order.h"

#include <algorithm>
#include <limits>
#include <span>

namespace dwg {
namespace {

// The fewest bits a text takes in a DWG stream.
constexpr int MinTextBits = 2;

constexpr std::string_view XRecordMarker = "AcDbXrecord";
constexpr std::string_view IdBufferMarker = "AcDbIdBuffer";
constexpr size_t HandleRecordBytes = 8;

int16_t ReadSignedChar(CDwgBitReader& reader) {
    return static_cast<int8_t>(reader.ReadRawChar());
}

// count handles into the list; a count larger than the bits left can hold fails at once.
int ReadHandles(CDwgBitReader& reader, int32_t count, CDwgHandleList& handles) {
    if (!reader.CheckCount(count, MinHandleBits)) {
        return -1;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (handles.ReadDwgHandle(reader) < 0) {
            return -1;
        }
    }
    return 0;
}

int32_t AppendHandle(CDwgHandleList& handles, const std::string& hex, int code) {
    return handles.AppendCopy(HandleFromDxf(hex, code));
}

bool InRange(int code, int first, int last) {
    return code >= first && code <= last;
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
    const size_t used = std::min(bytes.size(), HandleRecordBytes);
    for (size_t i = 0; i < used; ++i) {
        out.U8(bytes[bytes.size() - 1 - i]);
    }
    out.Zeros(HandleRecordBytes - used);
}

} // namespace

std::string DwgDictionaryEntries::Name(int index) const {
    const bool inside = index >= 0 && index < count && index < static_cast<int>(names.size());
    return inside ? names[static_cast<size_t>(index)] : std::string();
}

CDwgHandle DwgDictionaryEntries::Handle(int index) const {
    const CDwgHandle* handle = index < count ? handles.GetAt(index) : nullptr;
    return handle != nullptr ? *handle : CDwgHandle();
}

int DwgDictionaryEntries::ReadDwgNames(CDwgBitReader& reader) {
    if (!reader.CheckCount(count, MinTextBits)) {
        return -1;
    }
    for (int32_t i = 0; i < count; ++i) {
        std::string name = reader.ReadText();
        if (reader.HasError()) {
            return -1;
        }
        names.push_back(std::move(name));
    }
    return 0;
}

int DwgDictionaryEntries::ReadDwgHandles(CDwgBitReader& reader) {
    return ReadHandles(reader, count, handles);
}

void DwgDictionaryEntries::AddName(const std::string& name) {
    names.push_back(name);
    count = static_cast<int32_t>(names.size());
}

void DwgDictionaryEntries::AddHandle(const std::string& hex) {
    count = AppendHandle(handles, hex, HandleCodeSoftOwner);
}

void AppendXRecordGroup(std::vector<uint8_t>& data, const CDxfGroup& group) {
    const int code = group.code;
    if (InRange(code, 310, 319)) {
        AppendChunks(data, code, ChunkFromHex(group.text));
        return;
    }
    std::vector<uint8_t> record;
    platform::ByteWriter out(record);
    out.U16(static_cast<uint16_t>(code));
    if (InRange(code, 1, 9) || code == 100 || code == 102 || InRange(code, 300, 309)) {
        AppendText(out, CDxfStream::UnescapeLineBreaks(group.text));
    } else if (InRange(code, 10, 39)) {
        out.Double(group.real);
        out.Double(0.0);
        out.Double(0.0);
    } else if (InRange(code, 40, 59) || InRange(code, 110, 149) || InRange(code, 210, 239)) {
        out.Double(group.real);
    } else if (InRange(code, 60, 79) || InRange(code, 170, 179)) {
        out.I16(static_cast<int16_t>(group.integer));
    } else if (InRange(code, 90, 99)) {
        out.I32(group.integer);
    } else if (InRange(code, 280, 299)) {
        out.U8(static_cast<uint8_t>(group.integer));
    } else if (InRange(code, 320, 369)) {
        AppendHandleValue(out, group.text);
    } else {
        return;
    }
    data.insert(data.end(), record.begin(), record.end());
}

CDwgDictionary::CDwgDictionary() {
    typeNumber = DwgTypeDictionary;
    classObjectFlag = ClassObjectNonGraphical;
}

int CDwgDictionary::ReadDwg(CDwgBitReader& reader) {
    const int framed = ReadObjectFrame(*this, reader, parentRef, [&] {
        entries.count = reader.ReadBitLong();
        if (reader.GetVersion() == DwgVersion::R14) {
            r14Byte = ReadSignedChar(reader);
        } else if (reader.IsR2000()) {
            cloningFlag = reader.ReadBitShort();
            hardOwnerFlag = ReadSignedChar(reader);
        }
        return reader.HasError() ? -1 : entries.ReadDwgNames(reader);
    });
    return framed != 0 ? -1 : entries.ReadDwgHandles(reader);
}

int CDwgDictionary::ReadDxf(CDxfStream& stream) {
    return ReadObjectGroups(*this, stream, [this](const CDxfGroup& group) {
        switch (group.code) {
        case 3:
            entries.AddName(group.text);
            return true;
        case 350:
        case 360:
            entries.AddHandle(group.text);
            return true;
        case 280:
            hardOwnerFlag = static_cast<int16_t>(group.integer);
            return true;
        case 281:
            cloningFlag = static_cast<int16_t>(group.integer);
            return true;
        case 330:
            parentRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
            return true;
        default:
            return false;
        }
    });
}

CDwgDictionaryWithDefault::CDwgDictionaryWithDefault() {
    typeNumber = DwgTypeDictionaryWithDefault;
    classObjectFlag = ClassObjectNonGraphical;
}

// Unlike DICTIONARY, the flags come in every version, after the count.
int CDwgDictionaryWithDefault::ReadDwg(CDwgBitReader& reader) {
    const int framed = ReadObjectFrame(*this, reader, parentRef, [&] {
        entries.count = reader.ReadBitLong();
        cloningFlag = reader.ReadBitShort();
        hardOwnerFlag = ReadSignedChar(reader);
        return reader.HasError() ? -1 : entries.ReadDwgNames(reader);
    });
    if (framed != 0 || entries.ReadDwgHandles(reader) != 0) {
        return -1;
    }
    return defaultEntryRef.ReadDwg(reader);
}

int CDwgDictionaryWithDefault::ReadDxf(CDxfStream& stream) {
    return ReadObjectGroups(*this, stream, [this](const CDxfGroup& group) {
        switch (group.code) {
        case 3:
            entries.AddName(group.text);
            return true;
        case 350:
            entries.AddHandle(group.text);
            return true;
        case 281:
            cloningFlag = static_cast<int16_t>(group.integer);
            return true;
        case 330:
            parentRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
            return true;
        case 340:
            defaultEntryRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
            return true;
        default:
            return false;
        }
    });
}

CDwgGroup::CDwgGroup() {
    typeNumber = DwgTypeGroup;
    classObjectFlag = ClassObjectNonGraphical;
}

int CDwgGroup::ReadDwg(CDwgBitReader& reader) {
    const int framed = ReadObjectFrame(*this, reader, parentRef, [&] {
        description = reader.ReadText();
        unnamed = reader.ReadBitShort();
        selectable = reader.ReadBitShort();
        entityCount = reader.ReadBitLong();
        return reader.HasError() ? -1 : 0;
    });
    return framed != 0 ? -1 : ReadHandles(reader, entityCount, entityHandles);
}

int CDwgGroup::ReadDxf(CDxfStream& stream) {
    return ReadObjectGroups(*this, stream, [this](const CDxfGroup& group) {
        switch (group.code) {
        case 300:
            description = group.text;
            return true;
        case 70:
            unnamed = static_cast<int16_t>(group.integer);
            return true;
        case 71:
            selectable = static_cast<int16_t>(group.integer);
            return true;
        case 330:
            parentRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
            return true;
        case 340:
            entityCount = AppendHandle(entityHandles, group.text, HandleCodeHardPointer);
            return true;
        default:
            return false;
        }
    });
}

CDwgDictionaryVar::CDwgDictionaryVar() {
    typeNumber = DwgTypeDictionaryVar;
    classObjectFlag = ClassObjectNonGraphical;
}

int CDwgDictionaryVar::ReadDwg(CDwgBitReader& reader) {
    return ReadObjectFrame(*this, reader, parentRef, [&] {
        schema = ReadSignedChar(reader);
        value = reader.ReadText();
        return reader.HasError() ? -1 : 0;
    });
}

int CDwgDictionaryVar::ReadDxf(CDxfStream& stream) {
    return ReadObjectGroups(*this, stream, [this](const CDxfGroup& group) {
        if (group.code == 1) {
            value = group.text;
        } else if (group.code == 330) {
            parentRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
        } else {
            return false;
        }
        return true;
    });
}

CDwgXRecord::CDwgXRecord() {
    typeNumber = DwgTypeXRecord;
    classObjectFlag = ClassObjectNonGraphical;
}

// The object-id handles that may follow the extension dictionary are not read.
int CDwgXRecord::ReadDwg(CDwgBitReader& reader) {
    return ReadObjectFrame(*this, reader, parentRef, [&] {
        dataByteCount = reader.ReadBitLong();
        if (reader.HasError() || reader.ReadByteArray(data, dataByteCount) < 0) {
            return -1;
        }
        if (reader.IsR2000()) {
            cloningFlag = reader.ReadBitShort();
        }
        return reader.HasError() ? -1 : 0;
    });
}

int CDwgXRecord::ReadDxf(CDxfStream& stream) {
    bool inData = false;
    return ReadObjectGroups(*this, stream, [this, &inData](const CDxfGroup& group) {
        if (inData) {
            TakeDataGroup(group);
            return true;
        }
        switch (group.code) {
        case 5:
        case 102:
            return false;
        case 100:
            inData = group.text == XRecordMarker;
            break;
        case 280:
            cloningFlag = static_cast<int16_t>(group.integer);
            break;
        case 330:
            parentRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
            break;
        default:
            break;
        }
        return true;
    });
}

void CDwgXRecord::TakeDataGroup(const CDxfGroup& group) {
    const bool first = !m_dataBegun;
    m_dataBegun = true;
    if (first && group.code == 280) {
        cloningFlag = static_cast<int16_t>(group.integer);
        return;
    }
    if (TakePointCoordinate(group) || !InRange(group.code, 1, 369)) {
        return;
    }
    const size_t offset = data.size();
    AppendXRecordGroup(data, group);
    dataByteCount = static_cast<int32_t>(data.size());
    if (InRange(group.code, 10, 39)) {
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

CDwgPlaceHolder::CDwgPlaceHolder() {
    typeNumber = DwgTypePlaceHolder;
    classObjectFlag = ClassObjectNonGraphical;
}

// No data of its own; whatever stands before the handles is passed over.
int CDwgPlaceHolder::ReadDwg(CDwgBitReader& reader) {
    return ReadObjectFrame(*this, reader, parentRef, [&] { return MoveToHandles(reader); });
}

int CDwgPlaceHolder::ReadDxf(CDxfStream& stream) {
    return ReadObjectGroups(*this, stream, [this](const CDxfGroup& group) {
        if (group.code != 330) {
            return false;
        }
        parentRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
        return true;
    });
}

CDwgIdBuffer::CDwgIdBuffer() {
    typeNumber = DwgTypeIdBuffer;
    classObjectFlag = ClassObjectNonGraphical;
}

int CDwgIdBuffer::ReadDwg(CDwgBitReader& reader) {
    const int framed = ReadObjectFrame(*this, reader, parentRef, [&] {
        leadingByte = ReadSignedChar(reader);
        idCount = reader.ReadBitLong();
        return reader.HasError() ? -1 : 0;
    });
    return framed != 0 ? -1 : ReadHandles(reader, idCount, objectIds);
}

// The first 330 is the parent; the ones after it, or after the subclass marker, are the ids.
int CDwgIdBuffer::ReadDxf(CDxfStream& stream) {
    bool idMode = false;
    return ReadObjectGroups(*this, stream, [this, &idMode](const CDxfGroup& group) {
        if (group.code == 100 && group.text == IdBufferMarker) {
            idMode = true;
        } else if (group.code == 330 && !idMode) {
            parentRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
            idMode = true;
        } else if (group.code == 330) {
            idCount = AppendHandle(objectIds, group.text, HandleCodeSoftPointer);
        } else {
            return false;
        }
        return true;
    });
}

} // namespace dwg
