/*
 * Checks the 2D matrix that places things on a PDF page. Small helpers build a pure scale,
 * rotation or translation, and the tests chain them with Concat, then map points or read the scale
 * and angle back. Points are row vectors, so the order of the Concat calls is the order in which
 * the steps act.
 */
#include "print/pdf_matrix.h"

#include <gtest/gtest.h>

using print::CPdfMatrix;

namespace {

constexpr double Tolerance = 1e-9;

CPdfMatrix Scale(double sx, double sy) {
    CPdfMatrix m;
    m.SetScale(sx, sy);
    return m;
}

CPdfMatrix Rotation(double degrees) {
    CPdfMatrix m;
    m.SetRotation(degrees);
    return m;
}

CPdfMatrix Translation(double tx, double ty) {
    CPdfMatrix m;
    m.SetTranslation(tx, ty);
    return m;
}

// TransformPoint overwrites its arguments, so x and y are taken by value and hold the mapped point
// afterwards.
void ExpectMaps(const CPdfMatrix& m, double x, double y, double wantX, double wantY) {
    m.TransformPoint(x, y);
    EXPECT_NEAR(x, wantX, Tolerance);
    EXPECT_NEAR(y, wantY, Tolerance);
}

} // namespace

TEST(PdfMatrix, ConcatAppliesThisFirstThenTheArgument) {
    CPdfMatrix m = Scale(2, 3);
    m.Concat(Rotation(90));
    m.Concat(Translation(10, 20));
    // (1, 0) scales to (2, 0), turns to (0, 2) and moves to (10, 22). In the reverse order the
    // move would be turned and scaled too.
    ExpectMaps(m, 1, 0, 10, 22);
    ExpectMaps(m, 0, 1, 7, 20);
}

TEST(PdfMatrix, ConcatIsTheRowVectorProduct) {
    CPdfMatrix m;
    m.Set(1, 2, 3, 4, 5, 6);
    CPdfMatrix n;
    n.Set(7, 8, 9, 10, 11, 12);
    m.Concat(n);
    // For example, a = 1 * 7 + 2 * 9 = 25, and e = 5 * 7 + 6 * 9 + 11 = 100, where the argument's
    // own translation is added.
    const double want[6] = {25, 28, 57, 64, 100, 112};
    const double got[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(got[i], want[i]) << "element " << i;
    }
}

TEST(PdfMatrix, ProductOfRotationsAddsAngles) {
    CPdfMatrix m = Rotation(30);
    m.Concat(Rotation(45));
    CPdfMatrix direct = Rotation(75);
    EXPECT_NEAR(m.a, direct.a, Tolerance);
    EXPECT_NEAR(m.b, direct.b, Tolerance);
    EXPECT_NEAR(m.c, direct.c, Tolerance);
    EXPECT_NEAR(m.d, direct.d, Tolerance);
}

TEST(PdfMatrix, RotationTurnsCounterClockwise) {
    ExpectMaps(Rotation(90), 1, 0, 0, 1);
    ExpectMaps(Rotation(180), 0, 1, 0, -1);
}

TEST(PdfMatrix, ScalesIgnoreTheTranslation) {
    CPdfMatrix m = Scale(3, 4);
    m.Concat(Rotation(30));
    m.Concat(Translation(1000, -500));
    EXPECT_NEAR(m.GetScaleX(), 3, Tolerance);
    EXPECT_NEAR(m.GetScaleY(), 4, Tolerance);
}

TEST(PdfMatrix, RotationReadsBackInZeroTo360) {
    struct Case {
        double set;
        double want;
    };
    // Negative angles gain 360 and full turns drop out. The even scale of 2 must not change the
    // angle.
    const Case cases[] = {{0, 0},     {30, 30},   {90, 90}, {180, 180},
                          {-30, 330}, {-90, 270}, {400, 40}};
    for (const Case& c : cases) {
        CPdfMatrix m = Scale(2, 2);
        m.Concat(Rotation(c.set));
        EXPECT_NEAR(m.GetRotation(), c.want, 1e-7) << "set " << c.set;
    }
}

TEST(PdfMatrix, RotationOfADegenerateOrNearlyFlatMatrixStaysBelow360) {
    EXPECT_EQ(Scale(1e-8, 1).GetRotation(), 0.0);
    CPdfMatrix m;
    // The angle is a tiny negative number. Adding 360 to it rounds to exactly 360, which must not
    // be returned.
    m.Set(1, -1e-20, 0, 1, 0, 0);
    double angle = m.GetRotation();
    EXPECT_GE(angle, 0.0);
    EXPECT_LT(angle, 360.0);
}

TEST(PdfMatrix, DefaultIsIdentity) {
    ExpectMaps(CPdfMatrix{}, 12.5, -3, 12.5, -3);
}
