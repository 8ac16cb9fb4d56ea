#pragma once
// Arcs, circles, texts, solids and traces lie in a plane of their own, given by the entity's
// extrusion direction (groups 210, 220, 230), and their coordinates are taken in that plane's
// axes by the arbitrary-axis rule. The drawing sees such an entity from above: its points are
// projected onto the drawing's plane, so an arc written with extrusion (0, 0, -1) lands mirrored,
// where the program that wrote it shows it.

#include "engine/model/element_record.h"

namespace exchange {

struct DxfPoint {
    double x = 0;
    double y = 0;
};

struct DxfVector3 {
    double x = 0;
    double y = 0;
    double z = 1;
};

class DxfObjectAxes {
public:
    // The drawing's own axes.
    DxfObjectAxes() = default;
    // The axes of the plane with that normal; a zero vector stands for the drawing's plane.
    explicit DxfObjectAxes(const DxfVector3& extrusion);

    // The plane is the drawing's plane, seen from above: points need no projection.
    bool IsDrawingPlane() const { return m_drawingPlane; }
    const DxfVector3& Normal() const { return m_normal; }
    // A point of the plane (with z its elevation) seen on the drawing.
    DxfPoint ToDrawing(double x, double y, double z = 0) const;
    // The image on the drawing of the plane's direction at that angle (degrees).
    DxfPoint Direction(double degrees) const;

private:
    bool m_drawingPlane = true;
    DxfVector3 m_normal;
    DxfVector3 m_axisX{1, 0, 0};
    DxfVector3 m_axisY{0, 1, 0};
};

// The elliptic arc whose point at parameter t is centre + u cos t + v sin t, for t from start
// through sweep (degrees), as an arc record's centre, radii, rotation, start and sweep. u and v are
// conjugate semi-diameters: the images of two perpendicular radii of a circle or of an ellipse's
// two semi-axes. A pair whose turn is clockwise gives a clockwise (negative) sweep.
void SetArcFromConjugates(model::ArcTail& arc, DxfPoint centre, DxfPoint u, DxfPoint v,
                          double start, double sweep);

// Degrees of the direction of a vector; 0 for a zero vector.
double DirectionDegrees(DxfPoint vector);

} // namespace exchange
