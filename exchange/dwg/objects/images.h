#pragma once
// Raster images and embedded OLE objects. An image is three objects: the IMAGE entity (where and
// how large the picture lies, how it is shown and clipped), the IMAGEDEF it points to (the
// picture file and its size) and the IMAGEDEF_REACTOR; RASTERVARIABLES holds the display
// settings of all images. An OLE2FRAME carries its embedded object
// as bytes that are never interpreted.

#include "exchange/dwg/database/dwg_object.h"
#include "exchange/dwg/objects/simple_entities.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dwg {

// The 14-byte BMP file header in front of a device-independent bitmap: "BM", the file size and
// the offset of the pixels after the info header and the colour table of its bit depth.
std::array<uint8_t, 14> BmpFileHeader(std::span<const uint8_t> dib);

// A bitmap as the two pieces of its BMP file, the file header and the bitmap, in the form the
// picture files are written and compared in. The bitmap's bytes must outlive the pieces.
class BmpFilePieces {
public:
    explicit BmpFilePieces(std::span<const uint8_t> dib);
    std::string_view Header() const;
    std::string_view Bitmap() const;

private:
    std::array<uint8_t, 14> m_header;
    std::span<const uint8_t> m_dib;
};

// The warning of a bitmap file that could not be written under its path.
std::string BitmapNotWrittenText(const std::string& path);

// Clip boundary type of an image: two corners; any other value is a vertex list.
constexpr int16_t ImageClipRectangle = 1;

// What the objects of raster images share: they came with R14, so that an R13 file, DWG or DXF,
// holds none of them; their writers write nothing for it (an IMAGE no bitmap either).
class CDwgRasterObject : public CDwgObject {
public:
    bool HasDwgRecord(DwgVersion version) const override;
    bool HasDxfRecord(int version) const override;
};

class CDwgImage : public CDwgRasterObject {
public:
    CDwgImage();
    int ReadDwg(CDwgBitReader& reader) override;
    // The record, then the bitmap held (WriteEmbeddedBitmap), whose failure is only a warning.
    // A clip boundary whose vertices the lists do not hold is refused.
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    // R14 and R2000 only; then the bitmap file (objects/image_dxf_writers.cpp).
    int WriteDxf(CDxfStream& stream) override;
    // The bitmap held, as a BMP file under the IMAGEDEF's file name in the folder of the file
    // being written; a name that is no plain file name, or a file that cannot be written, adds
    // a warning to the database instead.
    void WriteEmbeddedBitmap();
    // convert/image_conversions.cpp: one bitmap element, or nothing when the picture cannot be
    // loaded (its file is then noted in the walk's context).
    int ConvertToDrawing(CDwgConvertContext& context) override;

    int32_t classVersion = 0;
    DwgPoint3 insertionPoint;
    DwgPoint3 uVector;
    DwgPoint3 vVector;
    double sizeU = 0.0;
    double sizeV = 0.0;
    int16_t displayProperties = 0;
    int16_t clipping = 0;
    int16_t brightness = 50;
    int16_t contrast = 50;
    int16_t fade = 0;
    int16_t clipBoundaryType = 0;
    // From DXF as group 91 stated it, whatever the vertex lists hold.
    int32_t clipVertexCount = 0;
    std::vector<double> clipX;
    std::vector<double> clipY;
    CDwgHandle imageDefRef{HandleCodeHardPointer};
    CDwgHandle imageDefReactorRef{HandleCodeHardOwner};
    // The packed device-independent bitmap of a drawing's bitmap element, which the export
    // writes as the file its IMAGEDEF names; empty for an image read from a file.
    std::vector<uint8_t> bitmap;

private:
    bool ReadDwgClipBoundary(CDwgBitReader& reader);
};

class CDwgImageDef : public CDwgRasterObject {
public:
    CDwgImageDef();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    CDwgHandle* OwnerReference() override { return &parentRef; }

    int32_t classVersion = 0;
    double sizeU = 0.0;
    double sizeV = 0.0;
    std::string filePath;
    int16_t loaded = 0;
    int16_t resolutionUnits = 0;
    double pixelSizeU = 0.0;
    double pixelSizeV = 0.0;
    CDwgHandle parentRef{HandleCodeSoftPointer};
};

class CDwgImageDefReactor : public CDwgRasterObject {
public:
    CDwgImageDefReactor();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDxf(CDxfStream& stream) override;
    CDwgHandle* OwnerReference() override { return &parentRef; }

    int32_t classVersion = 0;
    CDwgHandle parentRef{HandleCodeSoftPointer};
};

// The display settings of the drawing's images, from the image dictionary's
// "ACAD_IMAGE_VARS" entry.
class CDwgRasterVariables : public CDwgRasterObject {
public:
    CDwgRasterVariables();
    int ReadDwg(CDwgBitReader& reader) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int WriteDxf(CDxfStream& stream) override;
    CDwgHandle* OwnerReference() override { return &parentRef; }

    int32_t classVersion = 0;
    int16_t displayFrame = 0;
    int16_t displayQuality = 0;
    int16_t units = 0;
    CDwgHandle parentRef{HandleCodeSoftPointer};
};

class CDwgOle2Frame : public CDwgObject {
public:
    CDwgOle2Frame();
    int ReadDwg(CDwgBitReader& reader) override;
    // A data length above the bytes held is refused.
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    // An R13 OLE frame ("OLEFRAME") of the data bytes held, padded to whole lines of 64.
    int WriteDxf(CDxfStream& stream) override;

    int16_t flags = 0;
    int16_t mode = 0;
    // From DXF as group 90 stated it, whatever the chunks held.
    int32_t dataLength = 0;
    std::vector<uint8_t> data;
    int16_t trailingByte = 0;
};

} // namespace dwg
