// The DXF writers of the raster image family (IMAGE, IMAGEDEF, IMAGEDEF_REACTOR and
// RASTERVARIABLES, all from R14 on), and the BMP file an IMAGE made from a drawing bitmap leaves
// beside the written file, which takes its name only with the written file.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dxf_record_writer.h"
#include "exchange/dwg/objects/images.h"
#include "exchange/dwg/objects/index_objects.h"
#include "platform/byte_order.h"
#include "platform/cp932.h"
#include "platform/companion_files.h"
#include "platform/file_replacement.h"

#include <array>
#include <cstdio>
#include <memory>

namespace dwg {
namespace {

constexpr size_t BmpFileHeaderSize = 14;
constexpr size_t BmpInfoBitCountOffset = 14;
// The longest path the file may have (the Windows limit the names were made for).
constexpr size_t MaxBitmapPath = 259;

// The colour table in front of the pixels by bits per pixel; the used-colour count is not
// consulted.
uint32_t ColourTableSize(uint16_t bitCount) {
    switch (bitCount) {
    case 1:
        return 8;
    case 4:
        return 64;
    case 8:
        return 1024;
    default:
        return 0;
    }
}

// A plain name in the written file's folder: no folder parts, no parent.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name.find_first_of("/\\") == std::string::npos &&
           name.find("..") == std::string::npos;
}

bool IsOutputR14OrLater(const CDxfStream& stream) {
    return stream.GetVersion() == DxfOutputR14 || stream.GetVersion() == DxfOutputR2000;
}

// The 330 owner of the family's objects, which every release that has them names.
void WriteOwner(DxfRecordWriter& w, const CDwgObject& object, const CDwgHandle& parent) {
    w.Handle(330, parent.Resolve(object.ownHandle));
}

} // namespace

std::array<uint8_t, 14> BmpFileHeader(std::span<const uint8_t> dib) {
    std::array<uint8_t, BmpFileHeaderSize> header{};
    const uint32_t headerSize = dib.size() >= 4 ? platform::LoadLe32(dib.data()) : 0;
    const uint16_t bitCount = dib.size() >= BmpInfoBitCountOffset + 2
                                  ? platform::LoadLe16(dib.data() + BmpInfoBitCountOffset)
                                  : 0;
    header[0] = 'B';
    header[1] = 'M';
    platform::StoreLe32(header.data() + 2, static_cast<uint32_t>(dib.size() + BmpFileHeaderSize));
    platform::StoreLe32(header.data() + 10, static_cast<uint32_t>(BmpFileHeaderSize) + headerSize +
                                                ColourTableSize(bitCount));
    return header;
}

void CDwgImage::WriteEmbeddedBitmap() {
    CDwgDatabase* database = GetDatabase();
    const auto* definition = dynamic_cast<const CDwgImageDef*>(
        FindReferencedRecord(*this, imageDefRef, DwgTypeImageDef));
    if (bitmap.empty() || database == nullptr || definition == nullptr) {
        return;
    }
    // The name is code page 932, as every text of the database; the file system's is UTF-8.
    const std::string name = platform::Cp932ToUtf8(definition->filePath).value_or(std::string());
    platform::CompanionFiles* pictures = database->pictureFiles;
    const std::string path = pictures != nullptr ? (pictures->Folder() / name).string() : name;
    if (!IsPlainFileName(name) || path.size() > MaxBitmapPath) {
        database->writeWarnings.push_back("the bitmap \"" + definition->filePath +
                                          "\" has no valid file name and was not written");
        return;
    }
    const std::array<uint8_t, BmpFileHeaderSize> header = BmpFileHeader(bitmap);
    const auto bytes = [](std::span<const uint8_t> piece) {
        return std::string_view(reinterpret_cast<const char*>(piece.data()), piece.size());
    };
    if (pictures == nullptr ||
        !pictures->Add(name, {bytes(header), bytes(bitmap)})) {
        database->writeWarnings.push_back(BitmapNotWrittenText(path));
    }
}

std::string BitmapNotWrittenText(const std::string& path) {
    return "the bitmap file \"" + path + "\" could not be written";
}

// The bitmaps of a save the caller does not put in place itself take their names once the whole
// file is written.
int CDwgDatabase::SaveWithPictures(const std::string& path, const std::function<int()>& save) {
    if (pictureFiles != nullptr) {
        return save();
    }
    platform::CompanionFiles pictures(platform::FolderOf(path));
    // The database never keeps a pointer to the queue past this call, however save ends.
    struct Queue {
        CDwgDatabase& database;
        ~Queue() { database.pictureFiles = nullptr; }
    } queue{*this};
    pictureFiles = &pictures;
    const int result = save();
    if (result == 0) {
        for (const std::string& refused : pictures.MoveIn()) {
            writeWarnings.push_back(BitmapNotWrittenText(refused));
        }
    }
    return result;
}

int CDwgImage::WriteDxf(CDxfStream& stream) {
    if (!IsOutputR14OrLater(stream)) {
        return 0;
    }
    const int vertices =
        std::clamp(clipVertexCount, 0, static_cast<int32_t>(std::min(clipX.size(), clipY.size())));
    DxfRecordWriter w(stream);
    w.EntityHead(*this, "IMAGE")
        .Text(100, "AcDbRasterImage")
        .Int(90, classVersion)
        .Point(10, insertionPoint)
        .Point(11, uVector)
        .Point(12, vVector)
        .Point(13, sizeU, sizeV)
        .Handle(340, imageDefRef)
        .Int(70, displayProperties)
        .Int(280, clipping)
        .Int(281, brightness)
        .Int(282, contrast)
        .Int(283, fade)
        .Handle(360, imageDefReactorRef)
        .Int(71, clipBoundaryType)
        .Int(91, vertices);
    for (int i = 0; i < vertices; ++i) {
        w.Point(14, clipX[static_cast<size_t>(i)], clipY[static_cast<size_t>(i)]);
    }
    w.XData(*this);
    if (w.Ok()) {
        WriteEmbeddedBitmap();
    }
    return w.Result();
}

int CDwgImageDef::WriteDxf(CDxfStream& stream) {
    if (!IsOutputR14OrLater(stream)) {
        return 0;
    }
    DxfRecordWriter w(stream);
    w.ObjectHead(*this, "IMAGEDEF");
    WriteOwner(w, *this, parentRef);
    return w.Text(100, "AcDbRasterImageDef")
        .Int(90, classVersion)
        .Text(1, filePath)
        .Point(10, sizeU, sizeV)
        .Point(11, pixelSizeU, pixelSizeV)
        .Int(280, loaded)
        .Int(281, resolutionUnits)
        .XData(*this)
        .Result();
}

int CDwgImageDefReactor::WriteDxf(CDxfStream& stream) {
    if (!IsOutputR14OrLater(stream)) {
        return 0;
    }
    DxfRecordWriter w(stream);
    w.ObjectHead(*this, "IMAGEDEF_REACTOR");
    WriteOwner(w, *this, parentRef);
    return w.Text(100, "AcDbRasterImageDefReactor").Int(90, classVersion).XData(*this).Result();
}

int CDwgRasterVariables::WriteDxf(CDxfStream& stream) {
    if (!IsOutputR14OrLater(stream)) {
        return 0;
    }
    DxfRecordWriter w(stream);
    w.ObjectHead(*this, "RASTERVARIABLES");
    WriteOwner(w, *this, parentRef);
    return w.Text(100, "AcDbRasterVariables")
        .Int(90, classVersion)
        .Int(70, displayFrame)
        .Int(71, displayQuality)
        .Int(72, units)
        .XData(*this)
        .Result();
}

// The length group counts the written bytes, the data held padded to whole lines, never a
// length the object merely states.
int CDwgOle2Frame::WriteDxf(CDxfStream& stream) {
    constexpr size_t LineBytes = 64;
    const size_t padded = (data.size() + LineBytes - 1) / LineBytes * LineBytes;
    DxfRecordWriter w(stream);
    return w.EntityHead(*this, "OLEFRAME")
        .Text(100, "AcDbOleFrame")
        .Int(70, flags)
        .Int(90, static_cast<int32_t>(padded))
        .Then([&] { return stream.WriteBinaryGroupsPadded(data, static_cast<int>(LineBytes)); })
        .Text(1, "OLE")
        .XData(*this)
        .Result();
}

} // namespace dwg
