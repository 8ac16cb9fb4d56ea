/*
 * Measures how far a glyph's strokes reach to the left and right in horizontal bands of its cell.
 * BandProfile sets up the bands, lets MeasureBand widen each one by the strokes that touch it, and
 * then fills bands without ink from their neighbours. The filling relies on an untouched band
 * still holding its starting edges. A glyph without any ink gets a profile of fixed width instead.
 */
#include "engine/model/glyph_profile.h"

#include <algorithm>

#include "engine/model/element_record.h"
#include "engine/model/marked_points.h"

namespace model {
namespace {

ElementRecord LineRecord(double x1, double y1, double x2, double y2) {
    ElementRecord line;
    line.type = ElementType::Line;
    line.line.x1 = x1;
    line.line.y1 = y1;
    line.line.x2 = x2;
    line.line.y2 = y2;
    return line;
}

struct Band {
    double lower = 0;
    double upper = 0;
    double left = 0;
    double right = 0;

    void Take(double x) {
        left = std::min(left, x);
        right = std::max(right, x);
    }
    void TakeIfInside(double x, double y) {
        // Both borders count, so a stroke end on the line between two bands widens both.
        if (lower <= y && y <= upper) {
            Take(x);
        }
    }
};

void MeasureBand(std::span<const GlyphSegment> segments, double cellWidth, Band& band) {
    const ElementRecord lowerLine = LineRecord(0, band.lower, cellWidth, band.lower);
    const ElementRecord upperLine = LineRecord(0, band.upper, cellWidth, band.upper);
    for (const GlyphSegment& s : segments) {
        const ElementRecord stroke = LineRecord(s.x1, s.y1, s.x2, s.y2);
        // A new table for each stroke, so crossings of earlier strokes are not taken again.
        MarkedPointTable crossings;
        MarkIntersectionPoints(stroke, lowerLine, crossings);
        MarkIntersectionPoints(stroke, upperLine, crossings);
        for (int i = 0; i < crossings.count; ++i) {
            band.Take(crossings.x[static_cast<size_t>(i)]);
        }
        band.TakeIfInside(s.x1, s.y1);
        band.TakeIfInside(s.x2, s.y2);
    }
}

} // namespace

// For a width of 8 this gives 2 for a full-width glyph and 1 for a half-width one.
double EmptyGlyphInkWidth(double absWidth, int widthClass) {
    return EmptyGlyphWidthFactor * absWidth * (widthClass == HalfWidthClass ? 0.5 : 1.0);
}

GlyphProfile EmptyGlyphProfile(int bands, double emptyWidth) {
    auto count = static_cast<size_t>(std::max(bands, 0));
    return {std::vector<double>(count, 0.0), std::vector<double>(count, emptyWidth)};
}

GlyphProfile BandProfile(std::span<const GlyphSegment> segments, double cellWidth,
                         double cellHeight, int bands, double leftStart, double emptyWidth) {
    if (segments.empty() || bands < 1) {
        return EmptyGlyphProfile(bands, emptyWidth);
    }
    std::vector<Band> measured(static_cast<size_t>(bands));
    for (int b = 0; b < bands; ++b) {
        Band& band = measured[static_cast<size_t>(b)];
        // A cell height of 12 in 6 bands makes band 2 run from 4 to 6. The right edge starts at 0,
        // which together with leftStart marks the band as empty.
        band = {b * cellHeight / bands, (b + 1) * cellHeight / bands, leftStart, 0};
        MeasureBand(segments, cellWidth, band);
    }
    auto isEmpty = [leftStart](const Band& band) {
        // Exact comparison works because the starting values are stored unchanged and replaced
        // only when ink lies beyond them.
        return band.left == leftStart && band.right == 0;
    };
    auto firstInk = std::find_if_not(measured.begin(), measured.end(), isEmpty);
    if (firstInk == measured.end()) {
        return EmptyGlyphProfile(bands, emptyWidth);
    }
    // Must come before the loop, which fills from below and has nothing to copy for the lowest
    // band.
    if (isEmpty(measured.front())) {
        measured.front() = *firstInk;
    }
    GlyphProfile profile;
    for (size_t b = 0; b < measured.size(); ++b) {
        if (b > 0 && isEmpty(measured[b])) {
            // Filled in place, so a gap of several bands carries the same edges upward through all
            // of them.
            measured[b] = measured[b - 1];
        }
        profile.left.push_back(measured[b].left);
        profile.right.push_back(measured[b].right);
    }
    return profile;
}

} // namespace model
