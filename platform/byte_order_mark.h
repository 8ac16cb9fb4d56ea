#pragma once
// Some Windows editors and CAM programs begin a UTF-8 text file with a byte order mark. Readers
// of text files pass over it at the very start of a file, as over a blank; anywhere else its
// bytes are read as any other bytes.

#include <string_view>

namespace platform {

inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// The bytes after the mark when they begin with one, else the bytes as they are.
constexpr std::string_view WithoutByteOrderMark(std::string_view bytes) {
    return bytes.starts_with(Utf8ByteOrderMark) ? bytes.substr(Utf8ByteOrderMark.size()) : bytes;
}

} // namespace platform
