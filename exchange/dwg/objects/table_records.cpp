#include "exchange/dwg/objects/table_records.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/table_controls.h"
#include "exchange/dwg/objects/table_groups.h"
#include "platform/cp932.h"

#include <algorithm>
#include <cstring>

namespace dwg {

size_t XrefBarPosition(std::string_view name) {
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (platform::IsCp932LeadByte(c)) {
            ++i;
        } else if (c == '|' && i > 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

bool HasXrefBar(std::string_view name) {
    return XrefBarPosition(name) != std::string_view::npos;
}

CDwgLayerTableRecord::CDwgLayerTableRecord() {
    typeNumber = DwgTypeLayer;
    classObjectFlag = ClassObjectOther;
    colour = 7;
}

int CDwgLayerTableRecord::GetRecordFlags() const {
    return head.flag64 | (frozen != 0 ? 1 : 0) | (frozenInNewViewports != 0 ? 2 : 0) |
           (locked != 0 ? 4 : 0);
}

void CDwgLayerTableRecord::SetFlagBit(uint16_t bit, bool set) {
    flagWord = static_cast<uint16_t>(set ? flagWord | bit : flagWord & ~bit);
}

void CDwgLayerTableRecord::SingleFlagsFromWord() {
    frozen = (flagWord & FlagFrozen) != 0 ? 1 : 0;
    off = (flagWord & FlagOff) != 0 ? 1 : 0;
    frozenInNewViewports = (flagWord & FlagFrozenInNewViewports) != 0 ? 1 : 0;
    locked = (flagWord & FlagLocked) != 0 ? 1 : 0;
}

int CDwgLayerTableRecord::ReadDwg(CDwgBitReader& reader) {
    if (ReadCommonObjectData(reader) != 0 || ReadTableHead(reader, head) != 0) {
        return -1;
    }
    if (GetDatabase() != nullptr && GetDatabase()->dxfsave9Mode == 1) {
        head.name = CDxfStream::DecodeUnicodeEscapes(head.name);
    }
    if (reader.IsR2000()) {
        flagWord = static_cast<uint16_t>(reader.ReadBitShort());
        SingleFlagsFromWord();
    } else {
        frozen = reader.ReadBit();
        off = reader.ReadBit();
        frozenInNewViewports = reader.ReadBit();
        locked = reader.ReadBit();
        SetFlagBit(FlagFrozen, frozen != 0);
        SetFlagBit(FlagOff, off != 0);
        SetFlagBit(FlagFrozenInNewViewports, frozenInNewViewports != 0);
        SetFlagBit(FlagLocked, locked != 0);
    }
    // Kept as read: a negative colour is how DWG marks a layer that is off.
    colour = reader.ReadBitShort();
    if (reader.HasError() || ReadTableObjectHandles(*this, reader, layerControlRef) != 0 ||
        xrefBlockRef.ReadDwg(reader) != 0 ||
        (reader.IsR2000() && plotStyleRef.ReadDwg(reader) != 0)) {
        return -1;
    }
    return linetypeRef.ReadDwg(reader);
}

int CDwgLayerTableRecord::ReadDxf(CDxfStream& stream) {
    if (GetDatabase() != nullptr) {
        linetypeRef = GetDatabase()->GetContinuousLinetypeHandle();
        linetypeRef.SetCode(HandleCodeHardPointer);
    }
    return ReadTableGroups(*this, stream, TableBlocks::XDictionaryAndReactors,
                           [this](const CDxfGroup& group) { TakeDxfGroup(group); });
}

void CDwgLayerTableRecord::TakeDxfGroup(const CDxfGroup& group) {
    CDwgDatabase* database = GetDatabase();
    switch (group.code) {
    case 2:
        head.name = database != nullptr && database->dxfsave9Mode == 1
                        ? CDxfStream::DecodeUnicodeEscapes(group.text)
                        : group.text;
        if (HasXrefBar(head.name)) {
            head.xrefIndex = 1;
            head.xrefDependent = 1;
        }
        break;
    case 5:
        LinkToControl(*this, database != nullptr ? database->GetLayerControl() : nullptr,
                      layerControlRef);
        break;
    case 6:
        if (const CDwgObject* linetype =
                database != nullptr
                    ? database->FindTableRecord(DwgTypeLinetype, CDxfStream::ToUpper(group.text))
                    : nullptr) {
            linetypeRef = linetype->ownHandle;
            linetypeRef.SetCode(HandleCodeHardPointer);
        }
        break;
    case 62:
        off = group.integer < 0 ? 1 : 0;
        SetFlagBit(FlagOff, off != 0);
        colour = static_cast<int16_t>(std::abs(group.integer));
        break;
    case 70:
        head.flag64 = static_cast<int16_t>(group.integer & 64);
        frozen = (group.integer & 1) != 0 ? 1 : 0;
        frozenInNewViewports = (group.integer & 2) != 0 ? 1 : 0;
        locked = (group.integer & 4) != 0 ? 1 : 0;
        SetFlagBit(FlagFrozen, frozen != 0);
        SetFlagBit(FlagFrozenInNewViewports, frozenInNewViewports != 0);
        SetFlagBit(FlagLocked, locked != 0);
        break;
    case 290:
        SetFlagBit(FlagPlot, group.integer == 1);
        break;
    case 330:
        layerControlRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
        break;
    case 370:
        flagWord = static_cast<uint16_t>(
            (flagWord & ~LineweightMask) |
            ((LineweightToIndex(group.integer) << LineweightShift) & LineweightMask));
        break;
    case 390:
        plotStyleRef = HandleFromDxf(group.text, HandleCodeHardPointer);
        break;
    default:
        break;
    }
}

CDwgTextStyleTableRecord::CDwgTextStyleTableRecord() {
    typeNumber = DwgTypeStyle;
    classObjectFlag = ClassObjectOther;
}

int CDwgTextStyleTableRecord::GetRecordFlags() const {
    return head.flag64 | (shapeFile != 0 ? 1 : 0) | (vertical != 0 ? 4 : 0);
}

int CDwgTextStyleTableRecord::ReadDwg(CDwgBitReader& reader) {
    if (ReadCommonObjectData(reader) != 0 || ReadTableHead(reader, head) != 0) {
        return -1;
    }
    shapeFile = reader.ReadBit();
    vertical = reader.ReadBit();
    fixedHeight = reader.ReadBitDouble();
    widthFactor = reader.ReadBitDouble();
    obliqueAngle = reader.ReadBitDouble();
    generationFlags = reader.ReadRawChar();
    lastHeight = reader.ReadBitDouble();
    fontFile = reader.ReadText();
    bigFontFile = reader.ReadText();
    if (reader.HasError() || ReadTableObjectHandles(*this, reader, styleControlRef) != 0) {
        return -1;
    }
    return xrefBlockRef.ReadDwg(reader);
}

int CDwgTextStyleTableRecord::ReadDxf(CDxfStream& stream) {
    return ReadTableGroups(*this, stream, TableBlocks::XDictionaryAndReactors,
                           [this](const CDxfGroup& group) { TakeDxfGroup(group); });
}

void CDwgTextStyleTableRecord::TakeDxfGroup(const CDxfGroup& group) {
    switch (group.code) {
    case 2:
        head.name = group.text;
        break;
    case 3:
        fontFile = group.text;
        break;
    case 4:
        bigFontFile = group.text;
        break;
    case 5:
        LinkToControl(*this, GetDatabase() != nullptr ? GetDatabase()->GetStyleControl() : nullptr,
                      styleControlRef);
        break;
    case 40:
        fixedHeight = group.real;
        break;
    case 41:
        widthFactor = group.real;
        break;
    case 42:
        lastHeight = group.real;
        break;
    case 50:
        obliqueAngle = DegreesToRadians(group.real);
        break;
    case 70:
        head.flag64 = static_cast<int16_t>(group.integer & 64);
        shapeFile = (group.integer & 1) != 0 ? 1 : 0;
        vertical = (group.integer & 4) != 0 ? 1 : 0;
        break;
    case 71:
        generationFlags = static_cast<int16_t>(group.integer);
        break;
    case 330:
        styleControlRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
        break;
    default:
        break;
    }
}

CDwgLinetypeTableRecord::CDwgLinetypeTableRecord() {
    typeNumber = DwgTypeLinetype;
    classObjectFlag = ClassObjectOther;
}

void CDwgLinetypeTableRecord::AddDash(double length, int16_t shapeNumber, double xOffset,
                                      double yOffset, double scale, double rotation,
                                      int16_t shapeFlag) {
    dashes.push_back({length, shapeNumber, xOffset, yOffset, scale, rotation, shapeFlag});
}

int CDwgLinetypeTableRecord::ReadDwg(CDwgBitReader& reader) {
    if (ReadCommonObjectData(reader) != 0 || ReadTableHead(reader, head) != 0) {
        return -1;
    }
    description = reader.ReadText();
    patternLength = reader.ReadBitDouble();
    alignment = static_cast<int8_t>(reader.ReadRawChar());
    dashCount = reader.ReadRawChar();
    if (reader.HasError() || ReadDwgDashes(reader) != 0 ||
        reader.ReadBytes(textArea, static_cast<int>(textArea.size())) < 0 ||
        ReadTableObjectHandles(*this, reader, linetypeControlRef) != 0 ||
        xrefBlockRef.ReadDwg(reader) != 0) {
        return -1;
    }
    // Dashes that use shapes name their shape files, one handle a dash.
    const bool shapes = std::any_of(dashes.begin(), dashes.end(),
                                    [](const DwgDash& dash) { return dash.shapeFlag >= 0; });
    if (!shapes) {
        return 0;
    }
    for (int i = 0; i < dashCount; ++i) {
        if (shapeFileRefs.ReadDwgHandle(reader) < 0) {
            return -1;
        }
    }
    return 0;
}

// A linetype without a pattern length carries no dash data, whatever its dash count says.
int CDwgLinetypeTableRecord::ReadDwgDashes(CDwgBitReader& reader) {
    if (patternLength == 0.0 || dashCount <= 0) {
        return 0;
    }
    for (int i = 0; i < dashCount; ++i) {
        DwgDash dash;
        dash.length = reader.ReadBitDouble();
        dash.shapeNumber = reader.ReadBitShort();
        dash.xOffset = reader.ReadRawDouble();
        dash.yOffset = reader.ReadRawDouble();
        dash.scale = reader.ReadBitDouble();
        dash.rotation = reader.ReadBitDouble();
        dash.shapeFlag = reader.ReadBitShort();
        if (reader.HasError()) {
            return -1;
        }
        dashes.push_back(dash);
    }
    return 0;
}

int CDwgLinetypeTableRecord::ReadDxf(CDxfStream& stream) {
    textArea.fill(0);
    const int result = ReadTableGroups(*this, stream, TableBlocks::XDictionaryAndReactors,
                                       [this](const CDxfGroup& group) { TakeDxfGroup(group); });
    if (stream.Group().code == DxfEndGroupCode) {
        return -1;
    }
    LinkToLinetypeControl();
    return dashCount != static_cast<int>(dashes.size()) ? -1 : result;
}

void CDwgLinetypeTableRecord::TakeDxfGroup(const CDxfGroup& group) {
    switch (group.code) {
    case 2:
        head.name = group.text;
        break;
    case 3:
        description = group.text;
        break;
    case 40:
        patternLength = group.real;
        break;
    case 49:
        dashes.push_back({group.real, 0, 0.0, 0.0, 0.0, 0.0, 0});
        shapeFileRefs.AppendCopy(CDwgHandle(HandleCodeHardPointer));
        break;
    case 70:
        head.flag64 = static_cast<int16_t>(group.integer);
        break;
    case 73:
        dashCount = static_cast<int16_t>(group.integer);
        break;
    case 330:
        linetypeControlRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
        break;
    default:
        if (!dashes.empty()) {
            TakeDashGroup(group, dashes.back());
        }
        break;
    }
}

void CDwgLinetypeTableRecord::TakeDashGroup(const CDxfGroup& group, DwgDash& dash) {
    switch (group.code) {
    case 9:
        PlaceText(dash.shapeNumber, group.text);
        break;
    case 44:
        dash.xOffset = group.real;
        break;
    case 45:
        dash.yOffset = group.real;
        break;
    case 46:
        dash.scale = group.real;
        break;
    case 50:
        dash.rotation = DegreesToRadians(group.real);
        break;
    case 74:
        dash.shapeFlag = static_cast<int16_t>(group.integer);
        break;
    case 75:
        dash.shapeNumber = static_cast<int16_t>(group.integer);
        break;
    case 340:
        *shapeFileRefs.GetAt(shapeFileRefs.GetCount() - 1) =
            HandleFromDxf(group.text, HandleCodeHardPointer);
        break;
    default:
        break;
    }
}

void CDwgLinetypeTableRecord::PlaceText(int offset, const std::string& text) {
    if (offset < 0 || offset >= static_cast<int>(TextAreaSize)) {
        return;
    }
    const size_t room = TextAreaSize - static_cast<size_t>(offset);
    const size_t count = std::min(text.size() + 1, room);
    std::memcpy(textArea.data() + offset, text.c_str(), count);
}

// BYLAYER and BYBLOCK become the control's own linetypes; any other joins its entries.
void CDwgLinetypeTableRecord::LinkToLinetypeControl() {
    auto* control = GetDatabase() != nullptr
                        ? dynamic_cast<CDwgLinetypeControl*>(GetDatabase()->GetLinetypeControl())
                        : nullptr;
    if (control == nullptr) {
        return;
    }
    if (CompareNoCase(head.name, "BYLAYER") == 0) {
        control->byLayerRef = ownHandle;
        control->byLayerRef.SetCode(HandleCodeHardOwner);
    } else if (CompareNoCase(head.name, "BYBLOCK") == 0) {
        control->byBlockRef = ownHandle;
        control->byBlockRef.SetCode(HandleCodeHardOwner);
    } else {
        control->AddEntry(ownHandle);
    }
    linetypeControlRef = control->ownHandle;
    linetypeControlRef.SetCode(HandleCodeSoftPointer);
}

} // namespace dwg
