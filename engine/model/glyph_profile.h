#pragma once
// What text layout measures of one glyph: its ink box, and its band profile, the leftmost and
// rightmost ink in each of N horizontal bands of the cell. Proportional spacing sets characters
// so that their closest ink, band against band, is the spacing apart.

#include <span>
#include <vector>

namespace model {

// The band count every caller of the profiles uses.
inline constexpr int TextProfileBands = 6;
// A glyph without ink counts as ink from 0 to this share of the character width (full width;
// half of it for a half-width character).
inline constexpr double EmptyGlyphWidthFactor = 0.25;

// Width classes of a glyph.
inline constexpr int FullWidthClass = 2; // double-byte character
inline constexpr int HalfWidthClass = 1; // single-byte character

// What a glyph actually draws, in drawing units.
struct InkBox {
    double width = 0;
    double height = 0;
    double left = 0;
    double lower = 0;

    bool operator==(const InkBox&) const = default;
};

// Per band, counted upward from the baseline: the leftmost and the rightmost x of the ink inside
// the band, from the left of the glyph's cell.
struct GlyphProfile {
    std::vector<double> left;
    std::vector<double> right;
};

struct GlyphSegment {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
};

// The empty glyph's share of a character of width class widthClass and width |w|.
double EmptyGlyphInkWidth(double absWidth, int widthClass);

// The profile of an empty glyph: left edges 0, right edges the empty glyph's width.
GlyphProfile EmptyGlyphProfile(int bands, double emptyWidth);

// The profile of the segments in the cell from x = 0 to cellWidth, bands of cellHeight / bands.
// In each band the edges come from the points where segments cross the band's lower and upper
// lines inside the cell, and from segment ends inside the band. Left edges start at leftStart;
// a band without ink takes the band below it, a lowest band without ink the first band above
// with ink. Without segments, or without ink in any band, the result is the empty profile.
GlyphProfile BandProfile(std::span<const GlyphSegment> segments, double cellWidth,
                         double cellHeight, int bands, double leftStart, double emptyWidth);

} // namespace model
