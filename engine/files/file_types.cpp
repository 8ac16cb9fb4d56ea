/*
 * Keeps the extension strings by id and tells whether a path bears one of the document extensions.
 * Every question goes through LoadExtensionText, so an id without an entry matches nothing instead
 * of failing. The texts are in upper case without a dot and are compared exactly, so extensions
 * have to pass GetUpperExtension first.
 */
#include "engine/files/file_types.h"

#include <algorithm>
#include <iterator>

#include "engine/files/path_helpers.h"

namespace files {
namespace {

struct ExtensionString {
    int id;
    std::string_view text;
};

// Ids must be unique, since the search stops at the first match. Twins are listed because no
// single rule forms them: "DXF" becomes "DX~", but "SBL" becomes "SBL~".
constexpr ExtensionString ExtensionStrings[] = {
    {DocumentExtensionText, "VKT"},
    {BackupExtensionText, "VK~"},
    {AutoSaveExtensionText, "BPS"},
    {StandardExtensionText, "ZMN"},
    {StandardTwinText, "ZM~"},
    {StandardVariantText, "BMN"},
    {OlderDrawingText, "VUZ"},
    {OlderDrawingTwinText, "ZU~"},
    {OlderVariantText, "BUM"},
    {DxfExtensionText, "DXF"},
    {DxfTwinText, "DX~"},
    {DwgExtensionText, "DWG"},
    {DwgTwinText, "DW~"},
    {JwwExtensionText, "JWW"},
    {JwwTwinText, "JW~"},
    {SfcExtensionText, "SFC"},
    {SfcTwinText, "SF~"},
    {P21ExtensionText, "P21"},
    {P21TwinText, "P2~"},
    {IllustrationText, "AI"},
    {IllustrationTwinText, "AI~"},
    {TextDrawingText, "YDZ"},
    {TextDrawingTwinText, "YD~"},
    {V3ExtensionText, "V3"},
    {V3TwinText, "V3~"},
    {SymbolLibraryText, "SBL"},
    {SymbolLibraryTwinText, "SBL~"},
    {BitmapExtensionText, "BMP"},
    {JpegExtensionText, "JPG"},
    {NcOutputExtensionText, "DAT"},
};

} // namespace

std::optional<std::string_view> LoadExtensionText(int stringId) {
    auto it = std::find_if(std::begin(ExtensionStrings), std::end(ExtensionStrings),
                           [stringId](const ExtensionString& s) { return s.id == stringId; });
    if (it == std::end(ExtensionStrings)) {
        return std::nullopt;
    }
    // The view points to a string literal and stays valid for the whole run.
    return it->text;
}

bool IsExtensionText(std::string_view upperExtension, int stringId) {
    std::optional<std::string_view> text = LoadExtensionText(stringId);
    return text && *text == upperExtension;
}

bool IsDocumentExtension(std::string_view path) {
    std::string extension = GetUpperExtension(path);
    if (extension.empty()) {
        return false;
    }
    // "plan.vk~" is accepted, while "VUZ" and "ZMN" are not.
    return IsExtensionText(extension, DocumentExtensionText) ||
           IsExtensionText(extension, BackupExtensionText) ||
           IsExtensionText(extension, AutoSaveExtensionText);
}

} // namespace files
