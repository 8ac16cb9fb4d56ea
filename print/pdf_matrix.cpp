/*
 * Builds, combines and applies the six-number affine matrix. The builders and Concat replace all
 * six numbers through Set, so SetRotation after SetScale discards the scale; transformations add
 * up only through Concat.
 */
#include "print/pdf_matrix.h"

#include "engine/model/geometry_kernel.h"
#include "platform/angle_units.h"

#include <cmath>

namespace print {
namespace {

using platform::RadiansPerDegree;

} // namespace

void CPdfMatrix::Set(double a, double b, double c, double d, double e, double f) {
    this->a = a;
    this->b = b;
    this->c = c;
    this->d = d;
    this->e = e;
    this->f = f;
}

void CPdfMatrix::SetScale(double sx, double sy) {
    Set(sx, 0.0, 0.0, sy, 0.0, 0.0);
}

void CPdfMatrix::SetTranslation(double tx, double ty) {
    Set(1.0, 0.0, 0.0, 1.0, tx, ty);
}

void CPdfMatrix::SetRotation(double degrees) {
    double r = degrees * RadiansPerDegree;
    Set(std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0.0, 0.0);
}

void CPdfMatrix::Concat(const CPdfMatrix& m) {
    // Set takes its arguments by value, so the products are finished before a number changes, even
    // when m is this matrix. Scaling by 2, then translating by 5, maps x = 3 to 11.
    Set(a * m.a + b * m.c, a * m.b + b * m.d, c * m.a + d * m.c, c * m.b + d * m.d,
        e * m.a + f * m.c + m.e, e * m.b + f * m.d + m.f);
}

void CPdfMatrix::TransformPoint(double& x, double& y) const {
    // Both results use the old x and y, hence the temporaries.
    double tx = a * x + c * y + e;
    double ty = b * x + d * y + f;
    x = tx;
    y = ty;
}

double CPdfMatrix::GetScaleX() const {
    return std::hypot(a, b);
}

double CPdfMatrix::GetScaleY() const {
    return std::hypot(c, d);
}

double CPdfMatrix::GetRotation() const {
    double length = 0.0;
    double angle = 0.0;
    model::VectorLengthAngle(0.0, 0.0, a, b, length, angle);
    // A direction a hair below the x axis comes out as 360, which is the direction 0.
    return angle >= 360.0 ? 0.0 : angle;
}

} // namespace print
