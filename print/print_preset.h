#pragma once
// The five print presets: named sets of pen output settings (the line width, the output pen
// number and the print check of each of the twelve pens, colour or monochrome output, and
// pen-by-pen drawing) that the print and save-as-PDF dialogs take over through the preset
// dialog. Kept in the profile, preset n (0 to 4) in section "PrintPreset<n + 1>".

#include <array>
#include <cstdint>

namespace print {

inline constexpr int PresetCount = 5;
inline constexpr int PresetPenCount = 12;

struct PrintPreset {
    std::array<double, PresetPenCount> width{}; // mm, pen n at n - 1
    std::array<int16_t, PresetPenCount> penno = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::array<int, PresetPenCount> chkPen = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int colourIndex = 1; // 0 colour, 1 monochrome
    int penByPen = 0;    // 1: drawn pen by pen ("ペン番号順")

    bool operator==(const PrintPreset&) const = default;
};

// Reads preset index into preset; a key that is missing gives its default (the values of a
// default PrintPreset), a list with fewer than twelve values takes the missing ones from its
// default, and a value that is not a number reads as 0. False, with preset untouched, for an
// index outside 0 to 4.
bool LoadPreset(int index, PrintPreset& preset);

// Writes the five keys of preset index in one write of the profile. False for an index outside
// 0 to 4 and when the profile could not be written.
bool SavePreset(int index, const PrintPreset& preset);

} // namespace print
