/*
 * Cuts path strings into folder, base name and extension. NameStart and ExtensionDot find the two
 * cut positions, and the public functions build on them, so they agree on where a name and its
 * extension begin.
 */
#include "engine/files/path_helpers.h"

namespace files {
namespace {

constexpr char Separator = '/';

// Where the file name begins.
size_t NameStart(std::string_view path) {
    size_t slash = path.rfind(Separator);
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// Where the extension's dot is within the path, npos when the name has none.
size_t ExtensionDot(std::string_view path) {
    size_t dot = path.rfind('.');
    // A dot in a folder name does not count: "a.b/c" has no extension. A dot that begins the name
    // does, so ".x" has an empty base name and extension "x".
    return dot == std::string_view::npos || dot < NameStart(path) ? std::string_view::npos : dot;
}

} // namespace

size_t PathCharacterLength(char lead) {
    const auto c = static_cast<unsigned char>(lead);
    // A continuation byte, 0x80 to 0xBF, counts as 1, so a walk that starts inside a character
    // still advances.
    return c < 0xC0 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
}

std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

std::string GetFileBaseName(std::string_view path) {
    size_t start = NameStart(path);
    size_t dot = ExtensionDot(path);
    size_t end = dot == std::string_view::npos ? path.size() : dot;
    return std::string(path.substr(start, end - start));
}

std::string GetFileExtension(std::string_view path) {
    size_t dot = ExtensionDot(path);
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
}

std::string GetUpperExtension(std::string_view path) {
    return UpperAscii(GetFileExtension(path));
}

void ReplaceExtensionWithDot(std::string& path) {
    // "a/b.txt" and "a/b" both become "a/b.".
    path = StripExtension(path) + ".";
}

size_t TrimTrailingBackslash(std::string& path) {
    size_t length = path.size();
    // The length test protects the root folder and also keeps back() off an empty string.
    if (length > 1 && path.back() == Separator) {
        path.pop_back();
    }
    return length;
}

bool ExtensionEquals(std::string_view path, std::string_view upperExtension) {
    return GetUpperExtension(path) == upperExtension;
}

std::string StripExtension(std::string_view path) {
    size_t dot = ExtensionDot(path);
    return std::string(dot == std::string_view::npos ? path : path.substr(0, dot));
}

SplitPath SplitPathAtLastSeparator(std::string_view path) {
    size_t start = NameStart(path);
    // The two parts joined give the path again; a path ending in the separator has an empty name.
    return {std::string(path.substr(0, start)), std::string(path.substr(start))};
}

} // namespace files
