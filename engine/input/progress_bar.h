#pragma once
// The progress bar of the busy dialogs: a frame, the done part in blue, the rest in white, and
// the percentage centred over both.

#include <cstdint>
#include <string>

namespace input {

// The whole percent of done in total, within 0 to 100; a total of 0 (nothing to do yet) gives 0.
int ProgressPercent(int64_t total, int64_t done);

// The width of the blue part inside a bar whose inner width is innerWidth.
int ProgressFillWidth(int percent, int innerWidth);

// "50 %".
std::string ProgressText(int percent);

} // namespace input
