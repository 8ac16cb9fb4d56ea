#include "exchange/dwg/objects/block_header.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/table_controls.h"
#include "exchange/dwg/objects/table_groups.h"

#include <algorithm>

namespace dwg {
namespace {} // namespace

CDwgBlockHeader::CDwgBlockHeader() {
    typeNumber = DwgTypeBlockHeader;
    classObjectFlag = ClassObjectOther;
    colour = 0;
}

CDwgBlockHeader::~CDwgBlockHeader() {
    if (nestedDatabase != nullptr) {
        nestedDatabase->Reset();
    }
}

int CDwgBlockHeader::ReadDwg(CDwgBitReader& reader) {
    if (ReadCommonObjectData(reader) != 0 || ReadDwgFields(reader) != 0) {
        return -1;
    }
    return ReadDwgHandles(reader);
}

int CDwgBlockHeader::ReadDwgFields(CDwgBitReader& reader) {
    name = reader.ReadText();
    flags = reader.ReadBit() != 0 ? 64 : 0;
    xrefIndex = reader.ReadBitShort();
    xrefDependent = reader.ReadBit();
    anonymous = reader.ReadBit();
    hasAttributes = reader.ReadBit();
    isXref = reader.ReadBit();
    isOverlaid = reader.ReadBit();
    if (reader.IsR2000()) {
        loaded = reader.ReadBit();
    }
    baseX = reader.ReadBitDouble();
    baseY = reader.ReadBitDouble();
    baseZ = reader.ReadBitDouble();
    xrefPath = reader.ReadText();
    if (reader.HasError() || !reader.IsR2000()) {
        return reader.HasError() ? -1 : 0;
    }
    // A run of counts closed by 0; the record lists as many inserts as they add up to.
    int sum = 0;
    for (uint8_t count = 1; count != 0 && !reader.HasError();) {
        count = reader.ReadRawChar();
        insertCountBytes.push_back(count);
        sum += static_cast<int8_t>(count);
    }
    insertCount = static_cast<int16_t>(std::clamp(sum, 0, 0x7FFF));
    description = reader.ReadText();
    previewSize = reader.ReadBitLong();
    if (reader.HasError() ||
        (previewSize > 0 && reader.ReadByteArray(previewBytes, previewSize) < 0)) {
        return -1;
    }
    return 0;
}

// The control, the reactors, the dictionary, the null handle, then the block's own list up to
// its ENDBLK (the first handle of code 3 after the BLOCK); R2000 adds the inserts and the layout.
int CDwgBlockHeader::ReadDwgHandles(CDwgBitReader& reader) {
    if (ReadTableObjectHandles(*this, reader, blockControlRef) != 0 ||
        nullRef.ReadDwg(reader) != 0 || handles.ReadDwgHandle(reader) < 0) {
        return -1;
    }
    do {
        if (handles.ReadDwgHandle(reader) < 0) {
            return -1;
        }
    } while (handles.GetAt(handles.GetCount() - 1)->GetCode() != HandleCodeHardOwner);
    if (!reader.IsR2000()) {
        return 0;
    }
    // Counts from a damaged run cannot ask for more handles than the record still holds.
    const int64_t inserts = std::min<int64_t>(insertCount, reader.GetBitsLeft() / MinHandleBits);
    for (int64_t i = 0; i < inserts; ++i) {
        if (insertHandles.ReadDwgHandle(reader) < 0) {
            return -1;
        }
    }
    return layoutRef.ReadDwg(reader);
}

std::string CDwgBlockHeader::NormalizeDxfName(const std::string& text) {
    const std::string upper = CDxfStream::ToUpper(text);
    if (upper == "*MODEL_SPACE") {
        return "*Model_Space";
    }
    if (upper.compare(0, 12, "*PAPER_SPACE") == 0) {
        return "*Paper_Space";
    }
    return !text.empty() && text[0] == '*' ? CDxfStream::DigitsToBlanks(text) : text;
}

int CDwgBlockHeader::ReadDxf(CDxfStream& stream) {
    const int result = ReadTableGroups(*this, stream, TableBlocks::XDictionaryAndReactors,
                                       [this](const CDxfGroup& group) { TakeDxfGroup(group); });
    if (stream.Group().code == DxfEndGroupCode) {
        return -1;
    }
    previewSize = static_cast<int32_t>(previewBytes.size());
    LinkToBlockControl();
    return result;
}

void CDwgBlockHeader::TakeDxfGroup(const CDxfGroup& group) {
    switch (group.code) {
    case 2:
        dxfName = group.text;
        name = NormalizeDxfName(group.text);
        break;
    case 70:
        flags = static_cast<int16_t>(group.integer);
        break;
    case 310:
        previewBytes.insert(previewBytes.end(), group.bytes.begin(), group.bytes.end());
        break;
    case 330:
        blockControlRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
        break;
    case 331:
        AddInsertHandle(HandleFromDxf(group.text, HandleCodeSoftPointer));
        break;
    case 340:
        layoutRef = HandleFromDxf(group.text, HandleCodeHardPointer);
        break;
    default:
        break;
    }
}

// The insert-count run grows by one: the closing 0 becomes 1 and a new 0 closes it again.
void CDwgBlockHeader::AddInsertHandle(const CDwgHandle& handle) {
    insertCount = static_cast<int16_t>(insertHandles.AppendCopy(handle));
    if (insertCountBytes.empty()) {
        insertCountBytes = {1, 0};
    } else {
        insertCountBytes.back() = 1;
        insertCountBytes.push_back(0);
    }
}

void CDwgBlockHeader::LinkToBlockControl() {
    auto* control = GetDatabase() != nullptr
                        ? dynamic_cast<CDwgBlockControl*>(GetDatabase()->GetBlockControl())
                        : nullptr;
    if (control == nullptr) {
        return;
    }
    const std::string upper = CDxfStream::ToUpper(dxfName);
    if (upper == "*MODEL_SPACE") {
        control->modelSpaceRef = ownHandle;
        control->modelSpaceRef.SetCode(HandleCodeHardOwner);
    } else if (upper == "*PAPER_SPACE") {
        control->paperSpaceRef = ownHandle;
        control->paperSpaceRef.SetCode(HandleCodeHardOwner);
    } else {
        control->AddEntry(ownHandle);
    }
    blockControlRef = control->ownHandle;
    blockControlRef.SetCode(HandleCodeSoftPointer);
}

CDwgObject* CDwgBlockHeader::FindOwner() {
    if (GetDatabase() == nullptr) {
        return nullptr;
    }
    TypeIterator controls{0, DwgTypeBlockControl};
    for (CDwgObject* object = GetDatabase()->FirstOfType(controls); object != nullptr;
         object = GetDatabase()->NextOfType(controls)) {
        const auto* control = dynamic_cast<const CDwgBlockControl*>(object);
        if (control != nullptr && (control->modelSpaceRef.Compare(ownHandle) == 0 ||
                                   control->paperSpaceRef.Compare(ownHandle) == 0 ||
                                   control->CDwgControlObject::FindChild(ownHandle) != nullptr)) {
            return object;
        }
    }
    return nullptr;
}

const CDwgHandle* CDwgBlockHeader::FindChild(const CDwgHandle& handle) const {
    const auto matches = [&](int index) {
        const CDwgHandle* entry = handles.GetAt(index);
        return entry != nullptr && entry->GetCode() == HandleCodeHardOwner &&
               entry->Compare(handle) == 0;
    };
    if (matches(0)) {
        return handles.GetAt(0);
    }
    return handles.GetCount() >= 4 && matches(3) ? handles.GetAt(3) : nullptr;
}

CDwgObject* CDwgBlockHeader::GetBlockEntity() const {
    const CDwgHandle* first = handles.GetAt(0);
    if (first == nullptr || first->GetCode() != HandleCodeHardOwner || GetDatabase() == nullptr) {
        return nullptr;
    }
    return GetDatabase()->FindByHandle(*first);
}

std::string CDwgBlockHeader::GetBlockName() const {
    const CDwgObject* block = GetBlockEntity();
    return block != nullptr ? block->GetRecordName() : std::string();
}

} // namespace dwg
