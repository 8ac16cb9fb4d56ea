/*
 * Writes a drawing as an auto-save whose preview block names the document it came from, reads that
 * name back, and moves aside a file that cannot be used. WriteAutoSaveFile and ReadAutoSaveOrigin
 * share one block layout and have to change together, while MoveAutoSaveAside works on the file's
 * name alone. Failures reach the caller as false or nullopt, and the writer also shows an error
 * box.
 */
#include "engine/files/auto_save_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "engine/files/byte_stream.h"
#include "engine/model/drawing_host.h"
#include "engine/model/drawing_state.h"
#include "platform/file_replacement.h"

namespace files {
namespace {

// Other names tried for a file moved aside before giving up.
constexpr int AsideNameAttempts = 1000;
constexpr std::string_view AsideSuffix = ".unreadable";

std::filesystem::path AsideName(const std::filesystem::path& path, int attempt) {
    std::string name = path.string();
    if (attempt > 1) {
        name += "." + std::to_string(attempt);
    }
    return name + std::string(AsideSuffix);
}

} // namespace

bool WriteAutoSaveFile(const std::filesystem::path& autoSavePath, std::string_view documentPath,
                       bool displayedLayersOnly, const CamParameterTables& cam) {
    // An embedded NUL would end the path early on reading and make the byte after it the kind.
    if (documentPath.size() > AutoSavePathCapacity ||
        documentPath.find('\0') != std::string_view::npos) {
        model::ActiveDrawingHost().ShowErrorCode(BadNameError);
        return false;
    }
    std::array<uint8_t, PreviewBlockBytes> block{};
    std::copy(documentPath.begin(), documentPath.end(), block.begin());
    const model::DrawingState& s = model::GlobalDrawingState();
    // The zeroed block already supplies the NUL at documentPath.size(). The longest path, 9998
    // bytes, puts the kind at offset 9999, the last byte.
    block[documentPath.size() + 1] = static_cast<uint8_t>(s.document.documentKind & 0xFF);

    // Auto-saves keep the elements of hidden pens even when only displayed data is saved.
    DrawingSaveFilter filter = SaveFilterFor(displayedLayersOnly);
    filter.penFilter = false;
    const int16_t result = WriteDrawingFile(autoSavePath, autoSavePath, block, filter, true, cam,
                                            platform::FileAccess::Private);
    if (result != DrawingWritten) {
        model::ActiveDrawingHost().ShowErrorCode(result);
    }
    return result == DrawingWritten;
}

std::optional<AutoSaveOrigin> ReadAutoSaveOrigin(const std::filesystem::path& path) {
    FileSource source;
    std::array<uint8_t, PreviewBlockBytes> block{};
    if (!source.Open(path)) {
        return std::nullopt;
    }
    // Only the bytes read are searched; in a short file the zeros filling the rest of the block
    // would pass for a terminator.
    size_t got = source.Read(block);
    auto end = std::find(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got), 0);
    // The kind byte must follow the path's NUL inside what was read.
    if (end == block.begin() + static_cast<std::ptrdiff_t>(got) ||
        static_cast<size_t>(end - block.begin()) + 1 >= got) {
        return std::nullopt;
    }
    AutoSaveOrigin origin;
    origin.documentPath.assign(block.begin(), end);
    origin.kind = *(end + 1);
    return origin;
}

std::optional<std::filesystem::path> MoveAutoSaveAside(const std::filesystem::path& path) {
    for (int attempt = 1; attempt <= AsideNameAttempts; ++attempt) {
        std::filesystem::path target = AsideName(path, attempt);
        if (platform::RenameToFreeName(path, target)) {
            return target;
        }
        // EEXIST means the name is taken and the next number is tried; a different error ends the
        // search at once.
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace files
