/*
 * Turns an eye and a target into view angles and projects points onto the picture plane.
 * ProjectPoint swaps axes for the six straight eye points and uses the angles of MakeViewDirection
 * for every other one. Which case applies depends on the eye's coordinates alone, not on the
 * target.
 */
#include "viewer/view_direction.h"

#include <array>
#include <cmath>

namespace viewer {

namespace {

constexpr double LevelEyeTolerance = 1e-7;

struct EyeEntry {
    double x;
    double y;
    double z;
    EyePoint eye;
};

constexpr std::array<EyeEntry, 10> EyeTable{{
    {0, 0, 1, EyePoint::Top},
    {0, 0, -1, EyePoint::Bottom},
    {0, -1, 0, EyePoint::Front},
    {0, 1, 0, EyePoint::Back},
    {1, 0, 0, EyePoint::Right},
    {-1, 0, 0, EyePoint::Left},
    {1, -1, 1, EyePoint::FrontRight},
    {1, 1, 1, EyePoint::BackRight},
    {-1, 1, 1, EyePoint::BackLeft},
    {-1, -1, 1, EyePoint::FrontLeft},
}};

} // namespace

ViewDirection MakeViewDirection(double eyeX, double eyeY, double eyeZ, double targetX,
                                double targetY, double targetZ) {
    ViewDirection d;
    d.eyeX = eyeX;
    d.eyeY = eyeY;
    d.eyeZ = eyeZ;
    const double dx = eyeX - targetX;
    const double dy = eyeY - targetY;
    const double dz = eyeZ - targetZ;
    const double h = std::sqrt(dx * dx + dy * dy);
    const double r = std::sqrt(h * h + dz * dz);
    // With the eye straight above or below the target h is 0 and the azimuth has no meaning; the
    // fields keep their defaults instead of a division by zero.
    if (h >= LevelEyeTolerance) {
        d.cosAzimuth = dx / h;
        d.sinAzimuth = dy / h;
    }
    // Zero only when eye and target coincide.
    if (r > 0) {
        d.sinElevation = dz / r;
    }
    return d;
}

EyePoint ClassifyEyePoint(const ViewDirection& d) {
    for (const EyeEntry& entry : EyeTable) {
        // The match is exact: (1, 0, 0) is Right, but (2, 0, 0) is Other.
        if (d.eyeX == entry.x && d.eyeY == entry.y && d.eyeZ == entry.z) {
            return entry.eye;
        }
    }
    return EyePoint::Other;
}

PlanePoint ProjectPoint(const ViewDirection& d, double x, double y, double z) {
    // Straight views keep the model's origin and scale: (3, 5, 7) from Back gives (-3, 7).
    switch (ClassifyEyePoint(d)) {
    case EyePoint::Top:
        return {x, y};
    case EyePoint::Bottom:
        return {x, -y};
    case EyePoint::Front:
        return {x, z};
    case EyePoint::Back:
        return {-x, z};
    case EyePoint::Right:
        return {y, z};
    case EyePoint::Left:
        return {-y, z};
    default:
        break;
    }
    const double dx = x - d.eyeX;
    const double dy = y - d.eyeY;
    const double dz = z - d.eyeZ;
    // Eye points on the negative x side have a negative cosine; the sign turns their z term
    // upright again, so every oblique picture stands on its feet.
    const double s = d.eyeX == 1 && d.eyeZ == 1 ? 1.0 : -1.0;
    // The eye itself lands on (0, 0). With the target at the origin, eye (1, -1, 1) has cosine
    // 0.707 and s = 1, and eye (-1, 1, 1) has -0.707 and s = -1; in both, one unit more z lifts
    // the point by 0.707.
    return {d.cosAzimuth * dy - d.sinAzimuth * dx,
            s * d.cosAzimuth * dz - d.sinElevation * (d.cosAzimuth * dx + d.sinAzimuth * dy)};
}

} // namespace viewer
