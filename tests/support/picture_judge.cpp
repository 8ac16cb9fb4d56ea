/*
 * Curves are sampled into a byte grid of sub-pixels, and a drawn picture is then compared with
 * that grid in both directions. Segments and arcs are turned into parameter functions for
 * AddCurve, which steps along them and has Mark record the points; Crosses and Requires read the
 * marks back per image pixel. JudgePicture joins those answers with the caller's ink test and
 * lists the offending pixels. The box of RequireWithin is consulted while a point is marked, so it
 * must be set before the curves it is meant for, and the curves must be added before the picture
 * is judged.
 */
#include "tests/support/picture_judge.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

namespace test_support {

namespace {

// Samples per pixel of curve length: twice the grid's resolution, so consecutive samples never
// skip a sub-pixel between them.
constexpr double SamplesPerPixel = 2.0 * CurveReference::Supersampling;
constexpr size_t DescribedPixels = 8;
// The values are ordered: Mark keeps the larger one, so Required has to stay above Optional, and
// both above the 0 of an untouched sub-pixel.
constexpr unsigned char Optional = 1;
constexpr unsigned char Required = 2;

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// The count is that of the whole list even when the listing is cut: ten pixels give "10", the
// first eight positions and " ...".
void DescribePixels(std::ostringstream& text, const char* what,
                    const std::vector<PicturePixel>& pixels) {
    if (pixels.empty()) {
        return;
    }
    text << pixels.size() << ' ' << what << ':';
    for (size_t i = 0; i < pixels.size() && i < DescribedPixels; ++i) {
        text << ' ' << pixels[i].x << ',' << pixels[i].y;
    }
    text << (pixels.size() > DescribedPixels ? " ...\n" : "\n");
}

} // namespace

// An image of 10 x 5 pixels gets 48 x 28 sub-pixels. The initial box spans the whole grid with its
// margin, so every curve is required until RequireWithin narrows it. m_marks is sized from
// m_subWidth and m_subHeight, which must therefore stay declared before it.
CurveReference::CurveReference(int width, int height)
    : m_width(width), m_height(height), m_subWidth((width + 2) * Supersampling),
      m_subHeight((height + 2) * Supersampling), m_requiredX0(-1), m_requiredY0(-1),
      m_requiredX1(width + 1), m_requiredY1(height + 1),
      m_marks(static_cast<size_t>(m_subWidth) * static_cast<size_t>(m_subHeight), 0) {}

void CurveReference::Mark(double x, double y) {
    // The grid starts one pixel left of and above the image.
    const double sx = std::floor((x + 1.0) * Supersampling);
    const double sy = std::floor((y + 1.0) * Supersampling);
    // The range is tested on doubles, before the conversion to size_t, so points far outside or
    // left of the margin are dropped rather than wrapped into the grid. For example, x = 2.3 gives
    // column 13, and x = -0.5 gives column 2, in the margin.
    if (sx < 0 || sy < 0 || sx >= m_subWidth || sy >= m_subHeight) {
        return;
    }
    const bool required =
        x >= m_requiredX0 && x <= m_requiredX1 && y >= m_requiredY0 && y <= m_requiredY1;
    unsigned char& mark = m_marks[static_cast<size_t>(sy) * static_cast<size_t>(m_subWidth) +
                                  static_cast<size_t>(sx)];
    // Where curves overlap, a required mark survives a later optional one, whichever was added
    // first.
    mark = std::max(mark, required ? Required : Optional);
}

void CurveReference::RequireWithin(double x0, double y0, double x1, double y1) {
    m_requiredX0 = x0;
    m_requiredY0 = y0;
    m_requiredX1 = x1;
    m_requiredY1 = y1;
}

void CurveReference::AddCurve(const std::function<std::pair<double, double>(double)>& pointAt,
                              double longestPixels) {
    // The minimum of one pixel gives at least 8 steps, so a curve of no length still marks its
    // point and the division below is never by zero. Steps are even in t, not in length: a
    // longestPixels that is too small leaves gaps. Ten pixels make 80 steps and 81 points, both
    // ends included.
    const auto samples =
        static_cast<long>(std::ceil(std::max(longestPixels, 1.0) * SamplesPerPixel));
    for (long i = 0; i <= samples; ++i) {
        const auto [x, y] = pointAt(static_cast<double>(i) / static_cast<double>(samples));
        Mark(x, y);
    }
}

void CurveReference::AddSegment(double x0, double y0, double x1, double y1) {
    AddCurve(
        [&](double t) {
            return std::pair{x0 + (x1 - x0) * t, y0 + (y1 - y0) * t};
        },
        std::hypot(x1 - x0, y1 - y0));
}

// The larger radius times the sweep bounds the length, as the point never moves faster than that
// radius per radian: radii 10 and 4 over 90 degrees give 15.7 pixels, or 126 steps. With y down,
// positive angles turn clockwise on the screen. A negative sweep runs the other way.
void CurveReference::AddArc(double cx, double cy, double ra, double rb, double startDegrees,
                            double sweepDegrees, double rotationDegrees) {
    const double c = std::cos(Radians(rotationDegrees));
    const double s = std::sin(Radians(rotationDegrees));
    AddCurve(
        [&](double t) {
            const double a = Radians(startDegrees + sweepDegrees * t);
            const double u = ra * std::cos(a);
            const double v = rb * std::sin(a);
            return std::pair{cx + u * c - v * s, cy + u * s + v * c};
        },
        std::max(std::abs(ra), std::abs(rb)) * std::abs(Radians(sweepDegrees)));
}

template <class Test> bool CurveReference::AnySubPixel(int x, int y, Test&& test) const {
    if (x < -1 || y < -1 || x > m_width || y > m_height) {
        return false;
    }
    // Adding 1 skips the margin: pixel -1 starts at column 0, and pixel 2 covers columns 12 to 15.
    // Pixels beyond the margin were answered above, so the indices stay inside m_marks.
    const size_t left = static_cast<size_t>(x + 1) * Supersampling;
    const size_t top = static_cast<size_t>(y + 1) * Supersampling;
    for (size_t sy = top; sy < top + Supersampling; ++sy) {
        for (size_t sx = left; sx < left + Supersampling; ++sx) {
            if (test(m_marks[sy * static_cast<size_t>(m_subWidth) + sx])) {
                return true;
            }
        }
    }
    return false;
}

bool CurveReference::Crosses(int x, int y) const {
    return AnySubPixel(x, y, [](unsigned char mark) { return mark != 0; });
}

bool CurveReference::Requires(int x, int y) const {
    return AnySubPixel(x, y, [](unsigned char mark) { return mark == Required; });
}

// The text is empty exactly when the verdict holds.
std::string PictureVerdict::Describe() const {
    std::ostringstream text;
    DescribePixels(text, "drawn pixels away from every curve", stray);
    DescribePixels(text, "curve pixels away from the ink", missed);
    return text.str();
}

PictureVerdict JudgePicture(const CurveReference& reference,
                            const std::function<bool(int, int)>& drawn) {
    const int width = reference.Width();
    const int height = reference.Height();
    // Both pictures as image pixels with a margin of one pixel, so neighbours need no tests.
    const auto stride = static_cast<size_t>(width + 2);
    std::vector<unsigned char> crossed(stride * static_cast<size_t>(height + 2), 0);
    std::vector<unsigned char> required(crossed.size(), 0);
    std::vector<unsigned char> ink(crossed.size(), 0);
    const auto at = [stride](int x, int y) {
        return static_cast<size_t>(y + 1) * stride + static_cast<size_t>(x + 1);
    };
    for (int y = -1; y <= height; ++y) {
        for (int x = -1; x <= width; ++x) {
            crossed[at(x, y)] = reference.Crosses(x, y) ? 1 : 0;
            required[at(x, y)] = reference.Requires(x, y) ? 1 : 0;
            const bool inside = x >= 0 && y >= 0 && x < width && y < height;
            // The inside test comes first, so drawn is not called for a margin pixel, which counts
            // as having no ink. Curves do count in the margin: one at x = -0.5 justifies ink in
            // column 0.
            ink[at(x, y)] = inside && drawn(x, y) ? 1 : 0;
        }
    }
    // Only for pixels of the image itself: around a margin pixel the neighbours would fall outside
    // the grid.
    const auto near = [&](const std::vector<unsigned char>& grid, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (grid[at(x + dx, y + dy)] != 0) {
                    return true;
                }
            }
        }
        return false;
    };
    PictureVerdict verdict;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Ink is held against all curves, optional ones included, but only required ones can
            // be missed. A vertical line through column 5 accepts ink in columns 4 to 6; ink in
            // column 7 is stray.
            if (ink[at(x, y)] != 0 && !near(crossed, x, y)) {
                verdict.stray.push_back({x, y});
            }
            if (required[at(x, y)] != 0 && !near(ink, x, y)) {
                verdict.missed.push_back({x, y});
            }
        }
    }
    return verdict;
}

} // namespace test_support
