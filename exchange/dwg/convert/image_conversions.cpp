// IMAGE: one bitmap element holding the picture file its definition names, found as the drawing
// names it or else beside the drawing; a JPEG file becomes a bitmap through the outside converter
// first. A picture that cannot be loaded gives nothing and is noted in the walk's context, so
// that the open names it; the rest of the drawing converts.

#include "engine/files/bmp_file.h"
#include "engine/files/image_converter.h"
#include "engine/model/element_record.h"
#include "engine/model/element_side_tables.h"
#include "exchange/dwg/convert/block_walk.h"
#include "exchange/dwg/convert/xref_loading.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/images.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace dwg {
namespace {

namespace fs = std::filesystem;

constexpr auto BitmapType = static_cast<uint8_t>(model::ElementType::Bitmap);
constexpr uint8_t ImagePen = 12;
// Only these names go through the converter; every other file must be a bitmap file itself.
constexpr std::string_view JpegEnding = ".JPG";

// The context of the drawing's walk: a block walk gives each entity of a block a context of its
// own, and counts the drawing's elements by converting the blocks' entities into records it
// drops, or keeps for the placing walk.
CDwgConvertContext& WalkRoot(CDwgConvertContext& context) {
    return context.blockWalk != nullptr ? context.blockWalk->root : context;
}

bool IsJpegName(std::string_view name) {
    if (name.size() < JpegEnding.size()) {
        return false;
    }
    return std::equal(
        JpegEnding.begin(), JpegEnding.end(), name.end() - JpegEnding.size(),
        [](char wanted, char c) { return wanted == std::toupper(static_cast<unsigned char>(c)); });
}

bool WithinLoaderLimit(const std::string& file) {
    std::error_code error;
    const uintmax_t size = fs::file_size(file, error);
    return !error && size <= files::MaxBmpFileBytes;
}

// The converted bitmap is removed once read, whatever the read gave.
std::optional<files::LoadedBmp> LoadConverted(const files::ImageConverterSetup* converter,
                                              const std::string& file) {
    if (converter == nullptr) {
        return std::nullopt;
    }
    const std::optional<fs::path> bitmap = files::ConvertImageToNewBmp(*converter, file);
    if (!bitmap) {
        return std::nullopt;
    }
    std::optional<files::LoadedBmp> loaded = files::LoadBmpFile(*bitmap);
    std::error_code error;
    fs::remove(*bitmap, error);
    return loaded;
}

std::optional<files::LoadedBmp> LoadPicture(const std::string& name, const CDwgDatabase& database,
                                            const files::ImageConverterSetup* converter) {
    const std::string file = FindReferencedFile(name, database.folder);
    if (file.empty() || !WithinLoaderLimit(file)) {
        return std::nullopt;
    }
    return IsJpegName(name) ? LoadConverted(converter, file) : files::LoadBmpFile(file);
}

// Measured without squares, which a vector of a huge but finite length would overflow.
double VectorLength(const DwgPoint3& v) {
    return std::hypot(v.x, v.y, v.z);
}

} // namespace

// Counting needs no picture, so no file is read while the walk counts, unless the walk keeps
// the elements of blocks it counted for the placing walk. An image without its
// definition names no picture at all: it is left out under its kind, as a kind without a
// conversion is.
int CDwgImage::ConvertToDrawing(CDwgConvertContext& context) {
    CDwgConvertContext& root = WalkRoot(context);
    const CDwgDatabase* database = GetDatabase();
    const auto* definition =
        database != nullptr ? dynamic_cast<const CDwgImageDef*>(database->FindByHandle(imageDefRef))
                            : nullptr;
    if (definition == nullptr) {
        context.unconvertedObject = this;
        return ConversionNothing;
    }
    if (context.target == nullptr || (root.target == nullptr && !root.keepCounted)) {
        return ConversionOnly;
    }
    // The rotation the vectors give is not drawn: the picture stays parallel to the axes.
    const double x2 = insertionPoint.x + VectorLength(uVector) * sizeU;
    const double y2 = insertionPoint.y + VectorLength(vVector) * sizeV;
    if (!std::isfinite(insertionPoint.x) || !std::isfinite(insertionPoint.y) ||
        !std::isfinite(x2) || !std::isfinite(y2)) {
        return ConversionNothing;
    }
    std::optional<files::LoadedBmp> picture =
        LoadPicture(definition->filePath, *database, root.imageConverter);
    if (!picture) {
        NoteUnloadedFile(root.unloadedImages, definition->filePath);
        return ConversionNothing;
    }
    model::ElementRecord& record = *context.target;
    FillElementHead(*this, record, BitmapType);
    record.pen = ImagePen;
    record.lineType = 0;
    record.bitmap.x1 = insertionPoint.x;
    record.bitmap.y1 = insertionPoint.y;
    record.bitmap.x2 = x2;
    record.bitmap.y2 = y2;
    record.bitmap.blockId = model::GlobalBitmapBlocks().Add(std::move(picture->block));
    return ConversionOnly;
}

} // namespace dwg
