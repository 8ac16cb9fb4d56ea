#pragma once
// What the group codes of a DXF file carry, shared by the reader and the writer.

#include <string_view>

namespace exchange {

// Codes whose value line is text: names and strings, long texts, and comments.
constexpr bool IsDxfTextCode(int code) {
    return (code >= 0 && code <= 9) || (code >= 100 && code <= 109) || code == 999;
}

// The comment our writer puts first. Other programs keep a text's elevation in group 30; our
// files keep the character spacing there, and only a file that starts with this comment has its
// group 30 read back as spacing.
inline constexpr std::string_view DxfTextSpacingComment = "Corvex: text spacing in group 30";

} // namespace exchange
