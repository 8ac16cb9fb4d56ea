#pragma once
// Fixed-size, NUL-terminated Shift-JIS text fields of the drawing records (face names, layer
// names, titles, the unit name). The bytes are kept exactly as they were read, so a record
// written back is byte for byte the one that was read.

#include <array>
#include <cstddef>
#include <string_view>

namespace model {

// The length of the longest head of text of at most maxBytes bytes that does not end inside a
// double-byte character.
size_t ShiftJisCutLength(std::string_view text, size_t maxBytes);

template <size_t N> struct FixedText {
    static_assert(N >= 1);
    std::array<char, N> bytes{};

    // The text up to its first NUL (all N bytes when there is none).
    std::string_view View() const {
        std::string_view all(bytes.data(), N);
        return all.substr(0, all.find('\0'));
    }
    bool Empty() const { return bytes[0] == '\0'; }
    // Stores text cut to N - 1 bytes (never inside a double-byte character); the rest is NUL.
    void Set(std::string_view text) {
        size_t length = ShiftJisCutLength(text, N - 1);
        bytes.fill('\0');
        text.copy(bytes.data(), length);
    }
    void Clear() { bytes.fill('\0'); }

    bool operator==(const FixedText&) const = default;
};

} // namespace model
