/*
 * Classifies a path by its name alone, without opening the file, and pairs it with the route for
 * reading it.
 */
#include "engine/files/open_plan.h"

#include <string>

#include "engine/files/document_open.h"
#include "engine/files/file_types.h"
#include "engine/files/path_helpers.h"

namespace files {
namespace {

OpenRoute RouteOf(const std::string& path) {
    const std::string extension = GetUpperExtension(path);
    // This test comes before the native one because a hand-over file can carry the backup
    // extension, which on its own means an ordinary native drawing. The base name is upper-cased
    // to match in any letter case.
    if (UpperAscii(GetFileBaseName(path)) == HandOverBaseName &&
        (IsExtensionText(extension, StandardTwinText) ||
         IsExtensionText(extension, BackupExtensionText))) {
        return OpenRoute::HandOver;
    }
    if (IsExtensionText(extension, AutoSaveExtensionText)) {
        return OpenRoute::AutoSaveBackup;
    }
    if (IsDocumentExtension(path)) {
        return OpenRoute::NativeDrawing;
    }
    if (IsExtensionText(extension, DxfExtensionText)) {
        return OpenRoute::Dxf;
    }
    if (extension == "PDF") {
        return OpenRoute::Pdf;
    }
    if (IsExtensionText(extension, DwgExtensionText)) {
        return OpenRoute::Dwg;
    }
    if (extension == "XLS" || extension == "XLSX") {
        return OpenRoute::Spreadsheet;
    }
    // An unknown or absent extension ends here, so every path gets a plan.
    return OpenRoute::NotYetSupported;
}

} // namespace

OpenPlan PlanOpen(const std::filesystem::path& path) {
    return {path, RouteOf(path.string())};
}

} // namespace files
