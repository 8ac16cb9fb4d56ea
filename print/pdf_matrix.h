#pragma once
// The affine transformation of PDF "cm" and "Tm": six numbers a b c d e f for the matrix with rows
// (a b 0), (c d 0), (e f 1) applied to row vectors, so (x, y) maps to (a x + c y + e, b x + d y +
// f).

namespace print {

struct CPdfMatrix {
    // Identity, so that a matrix nobody set yet still transforms harmlessly.
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double e = 0.0;
    double f = 0.0;

    void Set(double a, double b, double c, double d, double e, double f);
    void SetScale(double sx, double sy);
    void SetTranslation(double tx, double ty);
    // Counter-clockwise for positive angles in a y-up space.
    void SetRotation(double degrees);
    // this = this x m: this transformation first, m after it.
    void Concat(const CPdfMatrix& m);
    void TransformPoint(double& x, double& y) const;

    // Lengths of (a, b) and (c, d); the translation plays no part.
    double GetScaleX() const;
    double GetScaleY() const;
    // Direction of (a, b) in degrees, 0 <= angle < 360; 0 for a vector shorter than 1e-7.
    double GetRotation() const;
};

} // namespace print
