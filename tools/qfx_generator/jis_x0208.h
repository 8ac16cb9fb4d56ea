#pragma once
// The characters of JIS X 0208 by group: the non-kanji rows 1 to 8, the level-1 kanji (rows 16
// to 47) and the level-2 kanji (rows 48 to 84), as ranges of codes whose cells all hold a
// character. The generator reports its coverage over these groups.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qfx_generator {

enum class JisGroup { NonKanji, Level1Kanji, Level2Kanji };

struct JisRange {
    uint16_t first = 0;
    uint16_t last = 0; // inclusive; cells 0x21 to 0x7E of every row between
    JisGroup group = JisGroup::NonKanji;
};

inline constexpr std::array<JisRange, 19> JisX0208Ranges = {{
    {0x2121, 0x217E, JisGroup::NonKanji},    {0x2221, 0x222E, JisGroup::NonKanji},
    {0x223A, 0x2241, JisGroup::NonKanji},    {0x224A, 0x2250, JisGroup::NonKanji},
    {0x225C, 0x226A, JisGroup::NonKanji},    {0x2272, 0x2279, JisGroup::NonKanji},
    {0x227E, 0x227E, JisGroup::NonKanji},    {0x2330, 0x2339, JisGroup::NonKanji},
    {0x2341, 0x235A, JisGroup::NonKanji},    {0x2361, 0x237A, JisGroup::NonKanji},
    {0x2421, 0x2473, JisGroup::NonKanji},    {0x2521, 0x2576, JisGroup::NonKanji},
    {0x2621, 0x2638, JisGroup::NonKanji},    {0x2641, 0x2658, JisGroup::NonKanji},
    {0x2721, 0x2741, JisGroup::NonKanji},    {0x2751, 0x2771, JisGroup::NonKanji},
    {0x2821, 0x2840, JisGroup::NonKanji},    {0x3021, 0x4F53, JisGroup::Level1Kanji},
    {0x5021, 0x7426, JisGroup::Level2Kanji},
}};

// Calls visit(code, group) for every character of JIS X 0208 in code order.
template <typename Visit> void ForEachJisX0208(Visit&& visit) {
    for (const JisRange& range : JisX0208Ranges) {
        for (int row = range.first >> 8; row <= range.last >> 8; ++row) {
            int firstCell = row == range.first >> 8 ? range.first & 0xFF : 0x21;
            int lastCell = row == range.last >> 8 ? range.last & 0xFF : 0x7E;
            for (int cell = firstCell; cell <= lastCell; ++cell) {
                visit(static_cast<uint16_t>(row << 8 | cell), range.group);
            }
        }
    }
}

// How many characters of each group have a glyph of their own, indexed by JisGroup.
struct JisCoverage {
    std::array<int, 3> covered{};
    std::array<int, 3> total{};
};

JisCoverage MeasureCoverage(const std::function<bool(uint16_t code)>& hasGlyph);

// One line per group: "<group>: <covered> of <total> (<percent> %)".
std::string CoverageReport(const JisCoverage& coverage);

// The character of a JIS code in UTF-8 through code page 932; empty when it has none.
std::string JisToUtf8(uint16_t code);
// The JIS X 0208 code of one UTF-8 character; 0 when it has none.
uint16_t JisCodeOf(std::string_view character);

// The next UTF-8 character of text from pos; pos moves past it.
std::string_view NextCharacter(std::string_view text, size_t& pos);

} // namespace qfx_generator
