#pragma once
// Degrees, as drawings and files store angles, and radians, as the maths library wants them.

#include <numbers>

namespace platform {

inline constexpr double FullTurnDegrees = 360.0;

inline constexpr double RadiansPerDegree = std::numbers::pi / 180.0;
inline constexpr double DegreesPerRadian = 180.0 / std::numbers::pi;

} // namespace platform
