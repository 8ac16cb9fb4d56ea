/*
 * Converts between two-byte JIS codes and UTF-8 by way of code page 932, cuts UTF-8 text into
 * characters and counts glyph coverage per group. JisToUtf8 relies on byte arithmetic done here,
 * while JisCodeOf leaves the way back to SjisToJis. MeasureCoverage gathers the counts that
 * CoverageReport prints.
 */
#include "tools/qfx_generator/jis_x0208.h"

#include <cstdio>
#include <optional>

#include "engine/model/shift_jis_text.h"
#include "platform/cp932.h"

namespace qfx_generator {
namespace {

// Indexed by JisGroup, so the order must match the enum.
constexpr const char* GroupNames[] = {"JIS X 0208 non-kanji", "JIS X 0208 level-1 kanji",
                                      "JIS X 0208 level-2 kanji"};

// The code page 932 bytes of a JIS code (rows 0x21 to 0x7E).
std::string JisToSjis(uint16_t code) {
    int row = code >> 8;
    int cell = code & 0xFF;
    // Two rows share a lead byte: 0x3021 gives lead 0x18 + 0x70 = 0x88 and trail 0x21 + 0x7E =
    // 0x9F. Rows above 0x5E continue at lead 0xE0, and odd rows step over trail 0x7F.
    int lead = ((row + 1) >> 1) + (row <= 0x5E ? 0x70 : 0xB0);
    int trail = cell + ((row & 1) != 0 ? (cell >= 0x60 ? 0x20 : 0x1F) : 0x7E);
    return {static_cast<char>(lead), static_cast<char>(trail)};
}

} // namespace

std::string JisToUtf8(uint16_t code) {
    std::optional<std::string> utf8 = platform::Cp932ToUtf8(JisToSjis(code));
    return utf8.value_or(std::string());
}

uint16_t JisCodeOf(std::string_view character) {
    std::optional<std::string> sjis = platform::Utf8ToCp932(character);
    // Single-byte characters, such as ASCII, have no two-byte code to convert.
    if (!sjis || sjis->size() != 2) {
        return 0;
    }
    return model::SjisToJis(static_cast<uint8_t>((*sjis)[0]), static_cast<uint8_t>((*sjis)[1]));
}

// pos must lie inside text. A character cut off by the end comes back short and leaves pos beyond
// the size, so loops must test pos < size.
std::string_view NextCharacter(std::string_view text, size_t& pos) {
    size_t length = 1;
    auto lead = static_cast<unsigned char>(text[pos]);
    if (lead >= 0xF0) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = 3;
    } else if (lead >= 0xC0) {
        length = 2;
    }
    std::string_view character = text.substr(pos, length);
    pos += length;
    return character;
}

JisCoverage MeasureCoverage(const std::function<bool(uint16_t code)>& hasGlyph) {
    JisCoverage coverage;
    ForEachJisX0208([&](uint16_t code, JisGroup group) {
        auto index = static_cast<size_t>(group);
        ++coverage.total[index];
        if (hasGlyph(code)) {
            ++coverage.covered[index];
        }
    });
    return coverage;
}

std::string CoverageReport(const JisCoverage& coverage) {
    std::string report;
    for (size_t i = 0; i < coverage.total.size(); ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "%s: %d of %d (%.1f %%)\n", GroupNames[i],
                      coverage.covered[i], coverage.total[i],
                      100.0 * coverage.covered[i] / coverage.total[i]);
        report += line;
    }
    return report;
}

} // namespace qfx_generator
