#pragma once
// Character tests and case folding of plain ASCII, independent of the locale: file formats and
// settings are read byte by byte, whatever language the user runs.

namespace platform {

inline bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

inline char ToLowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

} // namespace platform
