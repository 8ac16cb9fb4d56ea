/*
 * Holds the naming rules for documents: from a path alone they settle the title, the route that
 * opens the file and whether it is locked. Base name and extension are compared in upper case, so
 * "plan.dxf" and "PLAN.DXF" get the same answers. The hand-over base name is weighed together with
 * the extension and can change the title, route and lock. Nothing here reads the disk or keeps
 * state between calls.
 */
#include "engine/shell/document_rules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <utility>

#include "engine/shell/shell_texts.h"

namespace shell {

namespace {

std::string ToUpper(std::string text) {
    // std::toupper is undefined for negative values other than EOF, so bytes above 127, as in
    // Japanese names, must reach it as unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool IsOneOf(std::string_view value, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool IsHandOver(std::string_view path) {
    return UpperBaseName(path) == HandOverBaseName;
}

} // namespace

// Takes what lies between the last "(" and the last ")": "Plan(2)" gives "2", "Plan()" an empty
// string, and "Plan" or "a)b(" nothing.
std::optional<std::string> GetTitleSuffix(std::string_view title) {
    size_t open = title.rfind('(');
    size_t close = title.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return std::nullopt;
    }
    return std::string(title.substr(open + 1, close - open - 1));
}

// Cuts the title at its last "(" so that a new suffix replaces the old one: "Plan(1)" with "2"
// becomes "Plan(2)", and "Plan" becomes "Plan(2)" as well.
std::string SetTitleSuffix(std::string_view title, std::string_view suffix) {
    size_t open = title.rfind('(');
    std::string result(open == std::string_view::npos ? title : title.substr(0, open));
    result += '(';
    result += suffix;
    result += ')';
    return result;
}

std::string UpperExtension(std::string_view path) {
    std::string extension = std::filesystem::path(path).extension().string();
    return ToUpper(extension.empty() ? extension : extension.substr(1));
}

std::string UpperBaseName(std::string_view path) {
    return ToUpper(std::filesystem::path(path).stem().string());
}

PathTitle TitleForPath(std::string_view path, bool addToRecent, bool fullPathTitle) {
    std::string extension = UpperExtension(path);
    if (IsHandOver(path) || IsOneOf(extension, {"PDF", "XLS", "XLSX"})) {
        return {false, false, std::string(ShellText(UntitledText))};
    }
    PathTitle result{true, addToRecent, std::nullopt};
    if (fullPathTitle && !path.empty()) {
        result.title = std::string(path);
    }
    return result;
}

bool IsNativeDrawingPath(std::string_view path) {
    std::string extension = UpperExtension(path);
    // "ZM~" counts as a drawing only under the hand-over base name; the other three extensions
    // count under any name.
    return IsOneOf(extension, {"VKT", "VK~", "BPS"}) || (IsHandOver(path) && extension == "ZM~");
}

OpenRoute OpenRouteFor(std::string_view path) {
    if (IsNativeDrawingPath(path)) {
        return OpenRoute::NativeDrawing;
    }
    if (UpperExtension(path) == "DXF") {
        return OpenRoute::DxfImport;
    }
    return OpenRoute::NotYetSupported;
}

FileLockRule FileLockRuleFor(std::string_view path) {
    if (path.empty()) {
        return FileLockRule::NoLock;
    }
    std::string extension = UpperExtension(path);
    // A "VK~" file of another base name fails this test and ends at the normal lock below.
    if (IsHandOver(path) && (extension == "VK~" || extension == "ZM~")) {
        return FileLockRule::NoLockDeleteAfterRead;
    }
    if (IsOneOf(extension, {"PDF", "XLS", "XLSX", "BPS", "SBL"})) {
        return FileLockRule::NoLock;
    }
    return FileLockRule::Lock;
}

std::string_view FileTypeExtension(int code) {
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
    // An unknown code yields a file pattern, not an extension, so callers must not append it to a
    // name.
    return "*.*";
}

} // namespace shell
