#pragma once
// Integer sine and cosine and 16-bit segment clipping for the screen side, which works in
// logical device units and rotates and clips without floating point in its draw loops.

#include <array>
#include <cstdint>

namespace model {

// A quarter sine wave in hundredths of a degree: entry i = round(16384 sin(i / 100 degrees)).
inline constexpr int SineTableSize = 9001;
const std::array<int16_t, SineTableSize>& SineTable();

// Sine and cosine of an angle in hundredths of a degree (any sign and size), scaled by 16384.
int IntSin(int32_t angle);
int IntCos(int32_t angle);

// The first four fields of a screen line.
struct Segment16 {
    int16_t x1 = 0;
    int16_t y1 = 0;
    int16_t x2 = 0;
    int16_t y2 = 0;
};

// Points on the border count as inside.
struct Window16 {
    int16_t xmin = 0;
    int16_t ymin = 0;
    int16_t xmax = 0;
    int16_t ymax = 0;
};

// Outcode bits of a point against a window.
inline constexpr int OutcodeLeft = 1;
inline constexpr int OutcodeRight = 2;
inline constexpr int OutcodeBelow = 4;
inline constexpr int OutcodeAbove = 8;

int SegmentOutcode16(const Window16& window, int16_t x, int16_t y);
// 0 both ends inside, 2 both ends outside on a common side, 1 otherwise.
int ClassifySegment16(const Segment16& segment, const Window16& window);
// Cohen-Sutherland clipping in place: 0 unchanged, 1 clipped, 2 wholly outside (ends moved so
// far stay moved).
int ClipSegment16(Segment16& segment, const Window16& window);
// Coordinates on the segment's line, truncated toward zero; a horizontal (vertical) segment
// answers its own y1 (x1).
int16_t SegmentXAtY16(const Segment16& segment, int16_t y);
int16_t SegmentYAtX16(const Segment16& segment, int16_t x);

} // namespace model
