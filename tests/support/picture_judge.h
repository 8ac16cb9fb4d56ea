#pragma once
// Judges a drawn picture by its geometry instead of byte for byte: the picture holds when every
// drawn pixel lies within one pixel of the exact curves and every point of the exact curves lies
// within one pixel of a drawn pixel. Two renderers that both step a curve faithfully may put
// different pixels, and both pass; a curve drawn in the wrong place, cut short or left out fails.
//
// Coordinates are image pixels, x to the right and y down, pixel (i, j) covering the square
// [i, i + 1) x [j, j + 1). "Within one pixel" is measured between squares in the chessboard
// metric, so a drawn pixel passes when a curve crosses it or one of its eight neighbours.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// The exact curves of a picture, sampled onto a grid four times finer than the image (one pixel
// of margin around it), densely enough that no crossed sub-pixel is left out.
class CurveReference {
public:
    static constexpr int Supersampling = 4;

    CurveReference(int width, int height);

    // A curve given by its points at t from 0 to 1; longestPixels bounds its length in pixels.
    void AddCurve(const std::function<std::pair<double, double>(double)>& pointAt,
                  double longestPixels);
    void AddSegment(double x0, double y0, double x1, double y1);
    // An elliptic arc in image pixels: the points (cx + ra cos a, cy + rb sin a) for a from start
    // over the sweep (degrees), turned about the centre by rotation degrees.
    void AddArc(double cx, double cy, double ra, double rb, double startDegrees,
                double sweepDegrees, double rotationDegrees = 0);

    // Curve points outside this box (image pixels) may be drawn but need not be: a renderer
    // that clips its chords to a window draws a curve that leaves the window up to its edge.
    // Applies to the curves added afterwards.
    void RequireWithin(double x0, double y0, double x1, double y1);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Whether a curve crosses image pixel x, y (the image's margin included).
    bool Crosses(int x, int y) const;
    // Whether a curve that must be drawn crosses image pixel x, y.
    bool Requires(int x, int y) const;

private:
    void Mark(double x, double y);
    // The sub-pixels of image pixel x, y that meet the test.
    template <class Test> bool AnySubPixel(int x, int y, Test&& test) const;

    int m_width;
    int m_height;
    int m_subWidth;
    int m_subHeight;
    double m_requiredX0;
    double m_requiredY0;
    double m_requiredX1;
    double m_requiredY1;
    std::vector<unsigned char> m_marks; // sub-pixels, margin included: 0, Optional or Required
};

struct PicturePixel {
    int x = 0;
    int y = 0;
};

struct PictureVerdict {
    std::vector<PicturePixel> stray;  // drawn, but more than one pixel from every curve
    std::vector<PicturePixel> missed; // crossed by a curve, but more than one pixel from the ink

    bool Holds() const { return stray.empty() && missed.empty(); }
    // The first few pixels of each kind, for a failed expectation.
    std::string Describe() const;
};

// drawn(x, y) tells whether image pixel x, y carries the ink being judged.
PictureVerdict JudgePicture(const CurveReference& reference,
                            const std::function<bool(int, int)>& drawn);

} // namespace test_support
