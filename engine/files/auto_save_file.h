#pragma once
// The auto-save file: a drawing file whose 10000-byte preview block carries, instead of the
// icons, what a restart needs to bring the document back:
//
//   offset   size       content
//   0        n + 1      the document's path (n bytes, as the system names it) and a NUL
//   n + 1    1          the document kind (1 a drawing, 2 a symbol), whatever the sheet's origin
//   n + 2    9998 - n   zero
//
// The rest is the drawing file as WriteDrawingFile writes it, both dates stamped with the time of
// the auto-save. Nothing in the block tells it from a preview; the extension "BPS" does.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/files/drawing_file.h"

namespace files {

// The longest document path the block can carry.
constexpr size_t AutoSavePathCapacity = PreviewBlockBytes - 2;
// Shown when a document path does not fit: a bad name.
constexpr int BadNameError = -14;

// Writes the global drawing state and cam into autoSavePath, every pen kept, the layers by the
// "DataSaveLeya" switch (displayedLayersOnly). A write failure at any stage shows its error box
// (-14 for a full disk, else -12); a path longer than the block can carry is
// refused with box -14 and nothing is written (a cut path would bring the document back under
// another name). False when nothing complete was written.
bool WriteAutoSaveFile(const std::filesystem::path& autoSavePath, std::string_view documentPath,
                       bool displayedLayersOnly, const CamParameterTables& cam);

struct AutoSaveOrigin {
    std::string documentPath;
    uint8_t kind = 0;
};

// The path and kind at the start of an auto-save file; nullopt when the file cannot be opened or
// its block holds no terminated path with its kind byte.
std::optional<AutoSaveOrigin> ReadAutoSaveOrigin(const std::filesystem::path& path);

// Moves an auto-save file that could not be read out of the way of the next start's search for
// "*.BPS" files, keeping it for the user: "<name>.unreadable", or "<name>.<k>.unreadable" when
// that is taken. Never replaces an existing file. The new path, or nullopt when the file could
// not be moved (it then stays where it was).
std::optional<std::filesystem::path> MoveAutoSaveAside(const std::filesystem::path& path);

} // namespace files
