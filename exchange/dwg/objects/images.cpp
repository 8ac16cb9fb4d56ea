#include "exchange/dwg/objects/images.h"

#include "exchange/dwg/database/dwg_xdata.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/entity_reading.h"

namespace dwg {
namespace {

constexpr int ClipVertexBits = 128;

bool AppendRawDouble(CDwgBitReader& reader, std::vector<double>& list) {
    const double value = reader.ReadRawDouble();
    if (reader.HasError()) {
        return false;
    }
    list.push_back(value);
    return true;
}

bool TakeImageParent(const CDxfGroup& group, CDwgHandle& parent) {
    if (group.code != 330) {
        return false;
    }
    parent = HandleFromDxf(group.text, HandleCodeSoftPointer);
    return true;
}

bool TakeClassVersion(const CDxfGroup& group, int32_t& version) {
    if (group.code != 90) {
        return false;
    }
    version = group.integer;
    return true;
}

} // namespace

CDwgImage::CDwgImage() {
    SetEntityType(*this, DwgTypeImage);
}

int CDwgImage::ReadDwg(CDwgBitReader& reader) {
    const bool ok =
        ReadCommonEntityData(reader) == 0 && Take(reader, classVersion, reader.ReadBitLong()) &&
        TakeBd3(reader, insertionPoint) && TakeBd3(reader, uVector) && TakeBd3(reader, vVector) &&
        Take(reader, sizeU, reader.ReadRawDouble()) &&
        Take(reader, sizeV, reader.ReadRawDouble()) &&
        Take(reader, displayProperties, reader.ReadBitShort()) &&
        Take(reader, clipping, reader.ReadBit()) &&
        Take(reader, brightness, SignExtendedChar(reader.ReadRawChar())) &&
        Take(reader, contrast, SignExtendedChar(reader.ReadRawChar())) &&
        Take(reader, fade, SignExtendedChar(reader.ReadRawChar())) &&
        Take(reader, clipBoundaryType, reader.ReadBitShort()) && ReadDwgClipBoundary(reader);
    if (!ok || ReadCommonEntityHandles(reader) != 0) {
        return -1;
    }
    const bool handles =
        imageDefRef.ReadDwg(reader) == 0 && imageDefReactorRef.ReadDwg(reader) == 0;
    return handles ? 0 : -1;
}

// A rectangle is its two corners; any other type a counted list of vertices.
bool CDwgImage::ReadDwgClipBoundary(CDwgBitReader& reader) {
    if (clipBoundaryType == ImageClipRectangle) {
        clipVertexCount = 2;
    } else if (!Take(reader, clipVertexCount, reader.ReadBitLong()) ||
               !FitsCount(reader, clipVertexCount, ClipVertexBits)) {
        return false;
    }
    for (int32_t i = 0; i < clipVertexCount; ++i) {
        if (!AppendRawDouble(reader, clipX) || !AppendRawDouble(reader, clipY)) {
            return false;
        }
    }
    return true;
}

int CDwgImage::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroups(*this, stream, [this](const CDxfGroup& group) {
        switch (group.code) {
        case 14:
            clipX.push_back(group.real);
            return true;
        case 24:
            clipY.push_back(group.real);
            return true;
        case 91:
            clipVertexCount = group.integer;
            return true;
        case 340:
            imageDefRef = HandleFromDxf(group.text, HandleCodeHardPointer);
            return true;
        case 360:
            imageDefReactorRef = HandleFromDxf(group.text, HandleCodeHardOwner);
            return true;
        default:
            break;
        }
        return TakeClassVersion(group, classVersion) || TakePointGroup(group, 10, insertionPoint) ||
               TakePointGroup(group, 11, uVector) || TakePointGroup(group, 12, vVector) ||
               TakeReal(group, 13, sizeU) || TakeReal(group, 23, sizeV) ||
               TakeShort(group, 70, displayProperties) || TakeShort(group, 280, clipping) ||
               TakeShort(group, 281, brightness) || TakeShort(group, 282, contrast) ||
               TakeShort(group, 283, fade) || TakeShort(group, 71, clipBoundaryType);
    });
}

CDwgImageDef::CDwgImageDef() {
    typeNumber = DwgTypeImageDef;
    classObjectFlag = ClassObjectNonGraphical;
}

int CDwgImageDef::ReadDwg(CDwgBitReader& reader) {
    return ReadObjectFrame(*this, reader, parentRef, [&] {
        const bool ok = Take(reader, classVersion, reader.ReadBitLong()) &&
                        Take(reader, sizeU, reader.ReadRawDouble()) &&
                        Take(reader, sizeV, reader.ReadRawDouble()) &&
                        Take(reader, filePath, reader.ReadText()) &&
                        Take(reader, loaded, reader.ReadBit()) &&
                        Take(reader, resolutionUnits, SignExtendedChar(reader.ReadRawChar())) &&
                        Take(reader, pixelSizeU, reader.ReadRawDouble()) &&
                        Take(reader, pixelSizeV, reader.ReadRawDouble());
        return ok ? 0 : -1;
    });
}

int CDwgImageDef::ReadDxf(CDxfStream& stream) {
    return ReadObjectGroups(*this, stream, [this](const CDxfGroup& group) {
        if (group.code == 1) {
            filePath = group.text;
            return true;
        }
        return TakeClassVersion(group, classVersion) || TakeReal(group, 10, sizeU) ||
               TakeReal(group, 20, sizeV) || TakeReal(group, 11, pixelSizeU) ||
               TakeReal(group, 21, pixelSizeV) || TakeShort(group, 280, loaded) ||
               TakeShort(group, 281, resolutionUnits) || TakeImageParent(group, parentRef);
    });
}

CDwgImageDefReactor::CDwgImageDefReactor() {
    typeNumber = DwgTypeImageDefReactor;
    classObjectFlag = ClassObjectNonGraphical;
}

int CDwgImageDefReactor::ReadDwg(CDwgBitReader& reader) {
    return ReadObjectFrame(*this, reader, parentRef, [&] {
        return Take(reader, classVersion, reader.ReadBitLong()) ? 0 : -1;
    });
}

int CDwgImageDefReactor::ReadDxf(CDxfStream& stream) {
    return ReadObjectGroups(*this, stream, [this](const CDxfGroup& group) {
        return TakeClassVersion(group, classVersion) || TakeImageParent(group, parentRef);
    });
}

CDwgOle2Frame::CDwgOle2Frame() {
    SetEntityType(*this, DwgTypeOle2Frame);
}

// R13 and R14 records have neither the mode nor the trailing byte.
int CDwgOle2Frame::ReadDwg(CDwgBitReader& reader) {
    const bool r2000 = reader.IsR2000();
    const bool ok = ReadCommonEntityData(reader) == 0 &&
                    Take(reader, flags, reader.ReadBitShort()) &&
                    (!r2000 || Take(reader, mode, reader.ReadBitShort())) &&
                    Take(reader, dataLength, reader.ReadBitLong()) &&
                    reader.ReadByteArray(data, dataLength) >= 0 &&
                    (!r2000 || Take(reader, trailingByte, SignExtendedChar(reader.ReadRawChar())));
    return ok ? ReadCommonEntityHandles(reader) : -1;
}

int CDwgOle2Frame::ReadDxf(CDxfStream& stream) {
    return ReadEntityGroups(*this, stream, [this](const CDxfGroup& group) {
        switch (group.code) {
        case 1:
            return true;
        case 310: {
            const std::vector<uint8_t> chunk = ChunkFromHex(group.text);
            data.insert(data.end(), chunk.begin(), chunk.end());
            return true;
        }
        case 90:
            dataLength = group.integer;
            return true;
        default:
            return TakeShort(group, 70, flags);
        }
    });
}

} // namespace dwg
