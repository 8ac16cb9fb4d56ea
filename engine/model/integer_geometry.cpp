/*
 * Provides sine and cosine as integers and clips segments with 16-bit coordinates to a window.
 * Angles are in hundredths of a degree, and results are scaled so that 16384 stands for 1.
 * Clipping gives each end an outcode for the sides it lies beyond and moves outside ends onto
 * window borders by interpolation until both are inside or share an outer side.
 */
#include "engine/model/integer_geometry.h"

#include <cmath>
#include <numbers>

namespace model {

namespace {

constexpr int64_t HalfTurn = 18000;
constexpr int64_t QuarterTurn = 9000;

// Reduces the angle to the first quarter turn and sets the sign apart. For 27000, one whole half
// turn makes the result negative and the rest 9000 reads 16384, giving -16384. The 64-bit argument
// leaves room for negating the smallest 32-bit angle.
int SineOf(int64_t angle) {
    const int64_t b = angle < 0 ? -angle : angle;
    const bool negative = (angle < 0) != ((b / HalfTurn) % 2 == 1);
    int64_t c = b % HalfTurn;
    if (c > QuarterTurn) {
        c = HalfTurn - c;
    }
    const int value = SineTable()[static_cast<size_t>(c)];
    return negative ? -value : value;
}

// The interpolation products span up to 65535 x 65535, beyond 32 bits, so they are formed in
// 64 bits; the quotient lies between the segment's ends and fits 16 bits again.
int16_t Interpolate(int16_t from, int16_t to, int16_t along, int16_t alongFrom, int16_t alongTo) {
    const int64_t numerator = int64_t{to - from} * int64_t{along - alongFrom};
    // The two along bounds must differ and enclose along, or the quotient could divide by zero or
    // leave the 16-bit range. Division drops the fraction towards zero.
    return static_cast<int16_t>(from + numerator / int64_t{alongTo - alongFrom});
}

} // namespace

const std::array<int16_t, SineTableSize>& SineTable() {
    // Built on the first call and shared by later ones.
    static const std::array<int16_t, SineTableSize> table = [] {
        std::array<int16_t, SineTableSize> entries{};
        for (int i = 0; i < SineTableSize; ++i) {
            const double radians = i * std::numbers::pi / 18000.0;
            entries[static_cast<size_t>(i)] =
                static_cast<int16_t>(std::lround(16384.0 * std::sin(radians)));
        }
        return entries;
    }();
    return table;
}

int IntSin(int32_t angle) {
    return SineOf(angle);
}

int IntCos(int32_t angle) {
    // Widened before the quarter turn is added, since the sum could overflow 32 bits.
    return SineOf(int64_t{angle} + QuarterTurn);
}

int SegmentOutcode16(const Window16& window, int16_t x, int16_t y) {
    int code = 0;
    if (x < window.xmin) {
        code = OutcodeLeft;
    } else if (x > window.xmax) {
        code = OutcodeRight;
    }
    if (y < window.ymin) {
        code |= OutcodeBelow;
    } else if (y > window.ymax) {
        code |= OutcodeAbove;
    }
    return code;
}

int ClassifySegment16(const Segment16& segment, const Window16& window) {
    const int start = SegmentOutcode16(window, segment.x1, segment.y1);
    const int end = SegmentOutcode16(window, segment.x2, segment.y2);
    if (start == 0 && end == 0) {
        return 0;
    }
    // A result of 1 does not prove that the segment meets the window. For a window from 0 to 10 in
    // both axes, (-5, 8)-(5, 20) gives 1 yet passes the corner outside.
    return (start & end) != 0 ? 2 : 1;
}

int16_t SegmentXAtY16(const Segment16& segment, int16_t y) {
    if (segment.y1 == segment.y2) {
        return segment.x1;
    }
    return Interpolate(segment.x1, segment.x2, y, segment.y1, segment.y2);
}

int16_t SegmentYAtX16(const Segment16& segment, int16_t x) {
    if (segment.x1 == segment.x2) {
        return segment.y1;
    }
    return Interpolate(segment.y1, segment.y2, x, segment.x1, segment.x2);
}

int ClipSegment16(Segment16& segment, const Window16& window) {
    bool moved = false;
    int start = SegmentOutcode16(window, segment.x1, segment.y1);
    int end = SegmentOutcode16(window, segment.x2, segment.y2);
    while (start != 0 || end != 0) {
        // Tested on every pass, since a moved end may now share a side with the other one: (-5,
        // 8)-(5, 20) first becomes (0, 14)-(5, 20), then both ends are above. The segment may
        // therefore already be changed when 2 is returned.
        if ((start & end) != 0) {
            return 2;
        }
        const bool takeStart = start != 0;
        const int code = takeStart ? start : end;
        int16_t x = 0;
        int16_t y = 0;
        // The other end is not beyond the side chosen here, so the two ends differ in that
        // coordinate and the border lies between them, as the interpolation requires.
        if (code & OutcodeLeft) {
            x = window.xmin;
            y = SegmentYAtX16(segment, x);
        } else if (code & OutcodeRight) {
            x = window.xmax;
            y = SegmentYAtX16(segment, x);
        } else if (code & OutcodeBelow) {
            y = window.ymin;
            x = SegmentXAtY16(segment, y);
        } else {
            y = window.ymax;
            x = SegmentXAtY16(segment, y);
        }
        if (takeStart) {
            segment.x1 = x;
            segment.y1 = y;
            start = SegmentOutcode16(window, x, y);
        } else {
            segment.x2 = x;
            segment.y2 = y;
            end = SegmentOutcode16(window, x, y);
        }
        moved = true;
    }
    return moved ? 1 : 0;
}

} // namespace model
