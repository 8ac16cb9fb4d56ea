#pragma once
// The projection of a viewer window: the eye point it looks from and the direction values that
// turn a point of the tool path (x, y, z in millimetres) into a point of the window's drawing
// plane. The six eye points on the axes give the plain views; every other eye point an oblique
// view in which z always points up the plane.

namespace viewer {

struct ViewDirection {
    double eyeX = 0;
    double eyeY = 0;
    double eyeZ = 0;
    double cosAzimuth = 0;
    double sinAzimuth = 0;
    double sinElevation = 0;

    bool operator==(const ViewDirection&) const = default;
};

// The direction from the eye point towards the target; azimuth values 0 when the eye is (within
// 1e-7) straight above or below the target.
ViewDirection MakeViewDirection(double eyeX, double eyeY, double eyeZ, double targetX,
                                double targetY, double targetZ);

struct PlanePoint {
    double u = 0;
    double v = 0;

    bool operator==(const PlanePoint&) const = default;
};

PlanePoint ProjectPoint(const ViewDirection& direction, double x, double y, double z);

// The eye points of the viewer's projection windows.
enum class EyePoint {
    Top,        // (0, 0, 1)
    Bottom,     // (0, 0, -1)
    Front,      // (0, -1, 0)
    Back,       // (0, 1, 0)
    Right,      // (1, 0, 0)
    Left,       // (-1, 0, 0)
    FrontRight, // (1, -1, 1)
    BackRight,  // (1, 1, 1)
    BackLeft,   // (-1, 1, 1)
    FrontLeft,  // (-1, -1, 1)
    Other,
};

EyePoint ClassifyEyePoint(const ViewDirection& direction);

} // namespace viewer
