// The DWG encoders of IMAGE, IMAGEDEF, IMAGEDEF_REACTOR and OLE2FRAME. An IMAGE that holds a
// bitmap in memory (a bitmap element of the drawing) saves it beside the drawing once its
// record reached the file; a bitmap that cannot be written is a warning of the save.

#include "exchange/dwg/objects/images.h"
#include "exchange/dwg/objects/record_writing.h"

#include <algorithm>

namespace dwg {
namespace {

// Vertices both coordinate lists hold.
int64_t ClipVerticesHeld(const CDwgImage& image) {
    return static_cast<int64_t>(std::min(image.clipX.size(), image.clipY.size()));
}

// A rectangle is its two corners without a count; any other type a counted vertex list. A
// rectangle of fewer than two corners, or a count above the lists, cannot be written.
bool ClipBoundaryFits(const CDwgImage& image) {
    const int64_t needed = image.clipBoundaryType == ImageClipRectangle ? 2 : image.clipVertexCount;
    return CountFits(needed, ClipVerticesHeld(image));
}

int WriteClipBoundary(CDwgBitWriter& writer, const CDwgImage& image) {
    const bool rectangle = image.clipBoundaryType == ImageClipRectangle;
    const int32_t count = rectangle ? 2 : image.clipVertexCount;
    if (!rectangle) {
        writer.WriteBitLong(count);
    }
    for (int32_t i = 0; i < count; ++i) {
        WriteRd2(writer, image.clipX[static_cast<size_t>(i)], image.clipY[static_cast<size_t>(i)]);
    }
    return 0;
}

} // namespace

int CDwgImage::WriteDwg(CDwgBitWriter& writer) {
    if (!ClipBoundaryFits(*this)) {
        return -1;
    }
    const int result = WriteEntityRecord(
        writer, *this,
        [&] {
            writer.WriteBitLong(classVersion);
            WriteBd3(writer, insertionPoint);
            WriteBd3(writer, uVector);
            WriteBd3(writer, vVector);
            WriteRd2(writer, sizeU, sizeV);
            writer.WriteBitShort(displayProperties);
            writer.WriteBit(clipping);
            writer.WriteRawChar(static_cast<uint8_t>(brightness));
            writer.WriteRawChar(static_cast<uint8_t>(contrast));
            writer.WriteRawChar(static_cast<uint8_t>(fade));
            writer.WriteBitShort(clipBoundaryType);
            return WriteClipBoundary(writer, *this);
        },
        [&] {
            return writer.WriteHandle(imageDefRef) == 0 ? writer.WriteHandle(imageDefReactorRef)
                                                        : -1;
        });
    if (result != 0) {
        return -1;
    }
    WriteEmbeddedBitmap();
    return 0;
}

// Sizes and pixel sizes are raw doubles, unlike the IMAGE's vectors.
int CDwgImageDef::WriteDwg(CDwgBitWriter& writer) {
    return WriteObjectRecord(
        writer, *this, parentRef,
        [&] {
            writer.WriteBitLong(classVersion);
            WriteRd2(writer, sizeU, sizeV);
            if (writer.WriteText(filePath) != 0) {
                return -1;
            }
            writer.WriteBit(loaded);
            writer.WriteRawChar(static_cast<uint8_t>(resolutionUnits));
            return WriteRd2(writer, pixelSizeU, pixelSizeV);
        },
        [] { return 0; });
}

int CDwgImageDefReactor::WriteDwg(CDwgBitWriter& writer) {
    return WriteObjectRecord(
        writer, *this, parentRef, [&] { return writer.WriteBitLong(classVersion); },
        [] { return 0; });
}

// R13 and R14 records have neither the mode nor the trailing byte; a data length above the bytes
// held is refused.
int CDwgOle2Frame::WriteDwg(CDwgBitWriter& writer) {
    if (!CountFits(dataLength, static_cast<int64_t>(data.size()))) {
        return -1;
    }
    const bool r2000 = WritesR2000(writer);
    return WriteEntityRecord(writer, *this, [&] {
        writer.WriteBitShort(flags);
        if (r2000) {
            writer.WriteBitShort(mode);
        }
        writer.WriteBitLong(dataLength);
        if (writer.WriteByteArray(data, dataLength) != 0) {
            return -1;
        }
        return r2000 ? writer.WriteRawChar(static_cast<uint8_t>(trailingByte)) : 0;
    });
}

} // namespace dwg
