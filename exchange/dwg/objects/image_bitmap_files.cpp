// The BMP file an IMAGE made from a drawing bitmap leaves beside the written DWG or DXF file, which
// takes its name only with the written file.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dxf_record_writer.h"
#include "exchange/dwg/objects/images.h"
#include "platform/byte_order.h"
#include "platform/companion_files.h"
#include "platform/cp932.h"
#include "platform/file_replacement.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>

namespace dwg {
namespace {

constexpr size_t BmpFileHeaderSize = 14;
constexpr size_t BmpInfoBitCountOffset = 14;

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

// Within the file system's limit on a path (with its terminating zero), not the shorter one of the
// programs the names were made for: a picture not written fails the whole export.
bool FitsPathLimit(const std::string& path) {
    return path.size() < PATH_MAX;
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

BmpFilePieces::BmpFilePieces(std::span<const uint8_t> dib)
    : m_header(BmpFileHeader(dib)), m_dib(dib) {}

std::string_view BmpFilePieces::Header() const {
    return {reinterpret_cast<const char*>(m_header.data()), m_header.size()};
}

std::string_view BmpFilePieces::Bitmap() const {
    return {reinterpret_cast<const char*>(m_dib.data()), m_dib.size()};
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
    if (!IsPlainFileName(name) || !FitsPathLimit(path)) {
        database->writeWarnings.push_back("the bitmap \"" + definition->filePath +
                                          "\" has no valid file name and was not written");
        if (pictures != nullptr) {
            pictures->Refuse(path, ENAMETOOLONG);
        }
        return;
    }
    const BmpFilePieces file(bitmap);
    if (pictures == nullptr || !pictures->Add(name, {file.Header(), file.Bitmap()})) {
        database->writeWarnings.push_back(BitmapNotWrittenText(path));
    }
}

std::string BitmapNotWrittenText(const std::string& path) {
    return "the bitmap file \"" + path + "\" could not be written";
}

// A save the caller does not put in place itself is one of the file and its bitmaps, as the
// export's: see platform::SaveWithCompanions.
int CDwgDatabase::SaveWithPictures(const std::string& path,
                                   const std::function<int(int written)>& save) {
    // The database never keeps a pointer to the queue past the write, however it ends.
    struct Queue {
        CDwgDatabase& database;
        ~Queue() { database.pictureFiles = nullptr; }
    };
    const platform::CompanionSave saved = platform::SaveWithCompanions(
        path, platform::CompanionFiles::Existing::Replace,
        [&](int written, platform::CompanionFiles& pictures) {
            const Queue queue{*this};
            pictureFiles = &pictures;
            return save(written) == 0;
        });
    if (saved.step == platform::CompanionSaveStep::Done) {
        return 0;
    }
    for (const std::string& picture : saved.companions) {
        errorText += (errorText.empty() ? "" : "\n") + BitmapNotWrittenText(picture);
    }
    return -1;
}

} // namespace dwg
