#pragma once
// Every conversion from a double to an integer in drawing and mapping code truncates toward
// zero. These do it without undefined behaviour for values that do not fit: NaN gives 0, values
// beyond the int range stop at its ends, and the 16-bit form keeps the low 16 bits of the int,
// as 16-bit drawing records store it.

#include <cmath>
#include <cstdint>
#include <limits>

namespace display {

inline int TruncToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

inline int16_t TruncTo16(double value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned>(TruncToInt(value))));
}

// 16-bit arithmetic: the low 16 bits of the result.
inline int16_t Wrap16(int value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned>(value)));
}

} // namespace display
