/*
 * Pure string rules for document titles, paths and file-type codes: they read no document state
 * and leave it to the caller to apply the result.
 */
#include "shell/document_rules.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/files/document_open.h"
#include "engine/files/file_types.h"
#include "engine/files/path_helpers.h"
#include "engine/settings/shell_texts.h"

namespace shell {

namespace {

bool IsOneOf(std::string_view value, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Only the upper-cased base name is compared, so the extension and the case typed make no
// difference.
bool HasHandOverBaseName(std::string_view path) {
    return files::UpperAscii(files::GetFileBaseName(path)) == files::HandOverBaseName;
}

} // namespace

std::optional<std::string> GetTitleSuffix(std::string_view title) {
    size_t open = title.rfind('(');
    size_t close = title.rfind(')');
    // "Plan (A) (B)" gives "B" and "Plan ()" an empty suffix, but "A) (B" gives nothing, its last
    // ")" standing before its last "(".
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return std::nullopt;
    }
    return std::string(title.substr(open + 1, close - open - 1));
}

std::string SetTitleSuffix(std::string_view title, std::string_view suffix) {
    size_t open = title.rfind('(');
    // Text after the old suffix is dropped too: "Plan (A) x" with "B" becomes "Plan (B)".
    std::string result(open == std::string_view::npos ? title : title.substr(0, open));
    result += '(';
    result += suffix;
    result += ')';
    return result;
}

PathTitle TitleForPath(std::string_view path, bool addToRecent, bool fullPathTitle) {
    std::string extension = files::GetUpperExtension(path);
    // Tested first, so these paths stay out of the recent list whatever the caller asked.
    if (HasHandOverBaseName(path) || IsOneOf(extension, {"PDF", "XLS", "XLSX"})) {
        return {false, false, std::string(settings::ShellText(settings::UntitledText))};
    }
    PathTitle result{true, addToRecent, std::nullopt};
    if (fullPathTitle && !path.empty()) {
        result.title = std::string(path);
    }
    return result;
}

std::string_view FileTypeExtension(int code) {
    // The size must match the rows: a spare element would be {0, ""} and answer code 0 with an
    // empty extension.
    static constexpr std::array<std::pair<int, std::string_view>, 16> Extensions = {{
        {1, "VKT"},
        {2, "VUZ"},
        {3, "YDZ"},
        {4, "DWG"},
        {5, "DXF"},
        {6, "V3"},
        {7, "SFC"},
        {8, "P21"},
        {9, "JWW"},
        {10, "AI"},
        {11, "DAT"},
        {100, "JPG"},
        {101, "BMP"},
        {102, "DAT"},
        {103, "XLS"},
        {104, "PDF"},
    }};
    for (const auto& [typeCode, extension] : Extensions) {
        if (typeCode == code) {
            return extension;
        }
    }
    return "*.*";
}

} // namespace shell
