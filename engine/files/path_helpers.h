#pragma once
// The small path helpers the file commands share. Paths are the system's byte strings with "/"
// between folders; a file name's extension is the text after the last "." of its last part.
// Extensions are compared in upper case: ASCII letters only, so the other characters of a
// UTF-8 name never change.

#include <string>
#include <string_view>

namespace files {

// The file name without folder and extension; empty for an empty path.
std::string GetFileBaseName(std::string_view path);
// The extension without its dot, as written; empty when the name has none.
std::string GetFileExtension(std::string_view path);
// The extension in upper case.
std::string GetUpperExtension(std::string_view path);

// Rewrites the path as folder and base name followed by a single "." (the extension removed, or
// a dot added when there was none).
void ReplaceExtensionWithDot(std::string& path);

// Removes one trailing folder separator; the root folder "/" keeps its own. Returns the length
// before trimming. A separator "/" can never be the second byte of a double-byte character, so
// no such test is needed.
size_t TrimTrailingBackslash(std::string& path);

// True when the path's extension, upper-cased, equals the upper-case extension given; a name
// without extension compares as the empty text.
bool ExtensionEquals(std::string_view path, std::string_view upperExtension);

// The path without its extension and dot.
std::string StripExtension(std::string_view path);

struct SplitPath {
    std::string folder; // up to and including the last separator; empty when there is none
    std::string name;   // the rest
};

// Splits at the last "/".
SplitPath SplitPathAtLastSeparator(std::string_view path);

// The bytes of the character that begins with lead (paths are UTF-8): 1 to 4.
size_t PathCharacterLength(char lead);

// ASCII letters to upper case, every other byte unchanged.
std::string UpperAscii(std::string_view text);

} // namespace files
