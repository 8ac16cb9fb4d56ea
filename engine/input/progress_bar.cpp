/*
 * Turns progress counts into a percentage, a fill width and a label; the percentage is computed in
 * double so large counts cannot overflow, and truncated, so 2 of 3 gives 66.
 */
#include "engine/input/progress_bar.h"

#include <algorithm>

namespace input {

int ProgressPercent(int64_t total, int64_t done) {
    if (total <= 0) {
        return 0;
    }
    const double percent = static_cast<double>(done) * 100.0 / static_cast<double>(total);
    return static_cast<int>(std::clamp(percent, 0.0, 100.0));
}

int ProgressFillWidth(int percent, int innerWidth) {
    return std::clamp(percent, 0, 100) * std::max(innerWidth, 0) / 100;
}

std::string ProgressText(int percent) {
    return std::to_string(percent) + " %";
}

} // namespace input
