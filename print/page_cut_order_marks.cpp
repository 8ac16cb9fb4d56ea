/*
 * Marks a run of device points with filled arrow heads and a framed sequence number on the print
 * device. DrawCutOrderMarks takes the font and sizes from the shared page state, has
 * FindPageMarkPlaces work out positions without drawing, then draws the arrows and finally the
 * label box over them. Placement depends on the number of points and, except for three, on the
 * run's length in paper millimetres. Directions are in degrees.
 */
#include "print/page_cut_order_marks.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/display/glyph_fill.h"
#include "engine/display/truncation.h"
#include "engine/model/geometry_kernel.h"
#include "platform/angle_units.h"
#include "platform/font_engine.h"
#include "print/page_lines.h"
#include "print/page_render_state.h"

namespace print {

namespace {

using display::TruncToInt;
using platform::RadiansPerDegree;

constexpr double LongRunMm = 15.0;
constexpr double MiddleLabelMm = 10.1;
constexpr double ArrowBeyondMm = 0.75;
constexpr double ArrowBarbAngle = 150.0;
constexpr double LabelHeightMm = 2.0;
constexpr uint8_t ShiftJisCharSet = 128;
// "ＭＳ ゴシック" in code page 932.
constexpr char LabelFaceName[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

double DirectionOf(double x0, double y0, double x1, double y1, double* length = nullptr) {
    double distance = 0;
    double angle = 0;
    model::VectorLengthAngle(x0, y0, x1, y1, distance, angle);
    if (length != nullptr) {
        *length = distance;
    }
    return angle;
}

// Nothing checks the index against the two slots of the arrays, so a run may place at most two
// arrows, as the branches below do.
void PlaceArrow(PageMarkPlaces& places, double x, double y, double direction) {
    const int i = places.arrowCount++;
    places.arrowX[i] = x;
    places.arrowY[i] = y;
    places.direction[i] = direction;
}

// Flips the upward y into a downward row: with vertRes 1000, y 0 becomes row 999.
void PlaceLabel(PageMarkPlaces& places, int x, int y, int32_t vertRes) {
    places.labelX = x;
    places.labelRow = vertRes - 1 - y;
}

// The label beside a point, shifted by the direction of the run there.
void PlaceLabelBeside(PageMarkPlaces& places, int x, int y, double direction,
                      const PageMarkSizes& sizes, int32_t vertRes) {
    const int w = sizes.halfWidth;
    const int h = sizes.halfHeight;
    const int wide = TruncToInt(1.5 * w);
    int dx = w / 2;
    int dRow = 0;
    // Rows grow downward, so a negative dRow lifts the label, and each band relies on the tests
    // before it having failed. With halfWidth 20 and halfHeight 10, direction 45 moves the label
    // 10 left and 20 rows up, 80 moves it 20 right, and 100 moves it 30 right on the same row.
    if (direction < 67) {
        dx = -w / 2;
        dRow = -2 * h;
    } else if (direction < 90) {
        dx = w;
    } else if (direction < 135) {
        dx = wide;
    } else if (direction < 225) {
        dRow = -2 * h;
    } else if (direction < 270) {
        dRow = 0;
    } else if (direction < 315) {
        dx = wide;
    } else {
        dRow = -2 * h;
    }
    PlaceLabel(places, x + dx, y, vertRes);
    places.labelRow += dRow;
}

void PlaceTwoPointMarks(PageMarkPlaces& places, std::span<const int32_t> xs,
                        std::span<const int32_t> ys, const PageMarkSizes& sizes, int32_t vertRes) {
    // Coinciding points have no direction, so arrowCount stays 0 and the label goes where a run of
    // direction 0 would have it.
    if (xs[0] == xs[1] && ys[0] == ys[1]) {
        PlaceLabelBeside(places, xs[0], ys[0], 0, sizes, vertRes);
        return;
    }
    double d = 0;
    const double a = DirectionOf(xs[0], ys[0], xs[1], ys[1], &d);
    const double ux = std::cos(a * RadiansPerDegree);
    const double uy = std::sin(a * RadiansPerDegree);
    const double c = sizes.pixelsPerMm;
    if (d > LongRunMm * c) {
        // An arrow's position is its tip, so half the depth is added to bring the head forward
        // over the 20 and 80 percent points. At 10 pixels per mm arrowDepth is about 34.6, and a
        // run of 200 pixels, above the limit of 150, gets tips about 57.3 and 177.3 pixels from
        // its start.
        for (const double along : {sizes.arrowDepth / 2 + 0.2 * d, sizes.arrowDepth / 2 + 0.8 * d}) {
            PlaceArrow(places, xs[0] + along * ux, ys[0] + along * uy, a);
        }
    } else {
        const double beyond = ArrowBeyondMm * c;
        PlaceArrow(places, xs[1] + beyond * ux, ys[1] + beyond * uy, a);
    }
    // This limit is separate from the one for arrows: a run of 12 mm has its label in the middle
    // but a single arrow past its end.
    if (d > MiddleLabelMm * c) {
        PlaceLabel(places, (xs[0] + xs[1]) / 2, (ys[0] + ys[1]) / 2, vertRes);
    } else {
        PlaceLabelBeside(places, xs[0], ys[0], a, sizes, vertRes);
    }
}

// The label of a short curved run: 1.5 half-widths outward from its first point, away from the
// centre of the circle through its first, middle and last points.
void PlaceCurveLabel(PageMarkPlaces& places, std::span<const int32_t> xs,
                     std::span<const int32_t> ys, int count, const PageMarkSizes& sizes,
                     int32_t vertRes) {
    model::ThreePointArcRecord circle;
    circle.x1 = xs[0];
    circle.y1 = ys[0];
    circle.x2 = xs[static_cast<size_t>(count / 2)];
    circle.y2 = ys[static_cast<size_t>(count / 2)];
    circle.x3 = xs[static_cast<size_t>(count - 1)];
    circle.y3 = ys[static_cast<size_t>(count - 1)];
    // With no circle to point away from, the label sits on the first point itself.
    if (model::CircleFrom3Points(circle) != 0) {
        PlaceLabel(places, xs[0], ys[0], vertRes);
        return;
    }
    const double outward = DirectionOf(circle.arc.arc.cx, circle.arc.arc.cy, xs[0], ys[0]);
    const double distance = 1.5 * sizes.halfWidth;
    PlaceLabel(places, TruncToInt(xs[0] + distance * std::cos(outward * RadiansPerDegree)),
               TruncToInt(ys[0] + distance * std::sin(outward * RadiansPerDegree)), vertRes);
}

void PlaceRunMarks(PageMarkPlaces& places, std::span<const int32_t> xs,
                   std::span<const int32_t> ys, int count, const PageMarkSizes& sizes,
                   int32_t vertRes) {
    double total = 0;
    for (int i = 1; i < count; ++i) {
        total += std::hypot(static_cast<double>(xs[i]) - xs[i - 1],
                            static_cast<double>(ys[i]) - ys[i - 1]);
    }
    if (total > LongRunMm * sizes.pixelsPerMm) {
        // Arrows sit at points counted in from each end, not at measured distances: ten points
        // give k 2 and j 7, four give k 1 and j 2. The minimum of 1 keeps k - 1 and j + 1 within
        // the run.
        const int k = std::max(1, count / 5);
        PlaceArrow(places, xs[k], ys[k], DirectionOf(xs[k - 1], ys[k - 1], xs[k], ys[k]));
        const int j = count - k - 1;
        PlaceArrow(places, xs[j], ys[j], DirectionOf(xs[j], ys[j], xs[j + 1], ys[j + 1]));
        const int half = count / 2;
        if (count % 2 != 0) {
            PlaceLabel(places, xs[half], ys[half], vertRes);
        } else {
            PlaceLabel(places, (xs[half - 1] + xs[half]) / 2, (ys[half - 1] + ys[half]) / 2,
                       vertRes);
        }
        return;
    }
    const int last = count - 1;
    const double a = DirectionOf(xs[last - 1], ys[last - 1], xs[last], ys[last]);
    const double beyond = ArrowBeyondMm * sizes.pixelsPerMm;
    PlaceArrow(places, xs[last] + beyond * std::cos(a * RadiansPerDegree),
               ys[last] + beyond * std::sin(a * RadiansPerDegree), a);
    PlaceCurveLabel(places, xs, ys, count, sizes, vertRes);
}

platform::DevicePoint RowPointOf(double x, double y, int32_t vertRes) {
    return {TruncToInt(x), vertRes - 1 - TruncToInt(y)};
}

void DrawArrow(platform::DrawDevice& device, const PageMarkPlaces& places, int i,
               const PageMarkSizes& sizes, int32_t vertRes) {
    const double x = places.arrowX[i];
    const double y = places.arrowY[i];
    // The back corners lie arrowSide from the tip with 60 degrees between them, an equilateral
    // triangle. Direction 0 and a side of 20 put them 17.3 pixels behind the tip and 10 to either
    // side.
    const double left = (places.direction[i] - ArrowBarbAngle) * RadiansPerDegree;
    const double right = (places.direction[i] + ArrowBarbAngle) * RadiansPerDegree;
    const double s = sizes.arrowSide;
    const platform::DevicePoint triangle[] = {
        RowPointOf(x + s * std::cos(left), y + s * std::sin(left), vertRes),
        RowPointOf(x + s * std::cos(right), y + s * std::sin(right), vertRes),
        RowPointOf(x, y, vertRes),
    };
    device.Polygon(triangle);
}

// The label font made by the font engine; without a font it measures 2 mm and writes nothing.
class EngineLabelFont final : public PageLabelFont {
public:
    // The negative height asks for the em height rather than the cell height, as in GDI. m_height
    // and m_ascent stay 0 when there is no font or no metrics.
    explicit EngineLabelFont(double pixelsPerMm) : m_emHeight(TruncToInt(LabelHeightMm * pixelsPerMm)) {
        platform::LogFont description;
        description.height = -m_emHeight;
        description.weight = 1;
        description.charSet = ShiftJisCharSet;
        description.faceName = LabelFaceName;
        m_font = platform::ActiveFontEngine().CreateFont(description);
        platform::OutlineTextMetrics metrics;
        if (m_font && m_font->OutlineMetrics(metrics)) {
            m_height = metrics.height;
            m_ascent = metrics.ascent;
        }
    }

    // The text plays no part, as the font's height serves for any string; without metrics the em
    // height still gives the box a size.
    int TextHeight(std::string_view) override { return m_height > 0 ? m_height : m_emHeight; }

    void DrawCentered(platform::DrawDevice& device, const platform::DeviceRect& box,
                      std::string_view text) override {
        if (!m_font) {
            return;
        }
        double x = (box.left + box.right) / 2.0 - m_font->TextExtent(text) / 2.0;
        const double top = (box.top + box.bottom) / 2.0 - m_height / 2.0;
        for (const uint16_t code : platform::FontCharacterCodes(text)) {
            platform::GlyphOutline outline;
            if (m_font->GlyphOutlineOf(code, outline)) {
                // Outline points are measured upward from the baseline, which lies m_ascent below
                // the top, so p.y is subtracted to get a row.
                auto place = [&](const platform::OutlinePoint& p) {
                    return display::FillPoint{x + p.x, top + m_ascent - p.y};
                };
                display::FillPolygonsNonZero(device, display::FlattenOutline(outline, place),
                                             platform::Black, box);
            }
            platform::AbcWidths widths;
            if (m_font->CharAbcWidths(code, widths)) {
                x += widths.a + widths.b + widths.c;
            }
        }
    }

private:
    int m_emHeight = 0;
    int m_height = 0;
    int m_ascent = 0;
    std::unique_ptr<platform::TrueTypeFont> m_font;
};

PageMarkSizes SizesFor(const PageRenderState& state, PageLabelFont& font) {
    PageMarkSizes sizes;
    const PrintJobState& job = *state.job;
    sizes.pixelsPerMm = job.pageWidthMm > 0 ? job.pageWidthPixels / job.pageWidthMm : 0;
    sizes.arrowSide = 2 * sizes.pixelsPerMm * state.print->lineWidthFactors[0];
    sizes.arrowDepth = 4 * sizes.pixelsPerMm * std::cos(30 * RadiansPerDegree);
    // Half the box is 0.6 of the text height and the box is twice as wide as high: a height of 20
    // gives 12 and 24, a box of 48 by 24 pixels.
    sizes.halfHeight = TruncToInt(0.6 * font.TextHeight("9999"));
    sizes.halfWidth = 2 * sizes.halfHeight;
    return sizes;
}

// The job's font comes first and stays the job's. Otherwise one is made on first need and kept in
// the state, and pixelsPerMm counts only on the call that makes it.
PageLabelFont& LabelFontOf(PageRenderState& state, double pixelsPerMm) {
    if (state.job->labelFont != nullptr) {
        return *state.job->labelFont;
    }
    if (!state.ownLabelFont) {
        state.ownLabelFont = CreatePageLabelFont(pixelsPerMm);
    }
    return *state.ownLabelFont;
}

} // namespace

std::unique_ptr<PageLabelFont> CreatePageLabelFont(double pixelsPerMillimetre) {
    return std::make_unique<EngineLabelFont>(pixelsPerMillimetre);
}

PageMarkPlaces FindPageMarkPlaces(std::span<const int32_t> xs, std::span<const int32_t> ys,
                                  int count, const PageMarkSizes& sizes, int32_t vertRes) {
    PageMarkPlaces places;
    // Neither span is read past its end, whatever count says. Below two points the places keep
    // their defaults, with no arrows.
    count = std::min({count, static_cast<int>(xs.size()), static_cast<int>(ys.size())});
    if (count < 2) {
        return places;
    }
    if (count == 2) {
        PlaceTwoPointMarks(places, xs, ys, sizes, vertRes);
    } else if (count == 3) {
        PlaceArrow(places, (xs[0] + xs[1]) / 2.0, (ys[0] + ys[1]) / 2.0,
                   DirectionOf(xs[0], ys[0], xs[1], ys[1]));
        PlaceArrow(places, (xs[1] + xs[2]) / 2.0, (ys[1] + ys[2]) / 2.0,
                   DirectionOf(xs[1], ys[1], xs[2], ys[2]));
        PlaceLabel(places, xs[1], ys[1], vertRes);
    } else {
        PlaceRunMarks(places, xs, ys, count, sizes, vertRes);
    }
    return places;
}

void DrawCutOrderMarks(int32_t sequence, std::span<const int32_t> xs,
                       std::span<const int32_t> ys, int count) {
    PageRenderState& state = PageState();
    PrintJobState& job = *state.job;
    platform::DrawDevice* device = job.printDC;
    if (job.countOnly || state.pdf != nullptr || device == nullptr || sequence < 1 || count < 2) {
        return;
    }
    // Lines still queued must reach the page first; drawn later, they would cross over the arrows
    // and the label box.
    FlushPendingPolyline();
    const double pixelsPerMm = job.pageWidthMm > 0 ? job.pageWidthPixels / job.pageWidthMm : 0;
    PageLabelFont& font = LabelFontOf(state, pixelsPerMm);
    const PageMarkSizes sizes = SizesFor(state, font);
    const PageMarkPlaces places = FindPageMarkPlaces(xs, ys, count, sizes, job.vertRes);
    const platform::Brush oldBrush =
        device->SelectBrush({platform::BrushStyle::Solid, platform::Black});
    const platform::Pen oldPen = device->SelectPen({platform::PenStyle::Solid, 0, platform::Black});
    // Two heads with the same tip are both left out. A run out and straight back, such as (0,0),
    // (10,0), (0,0), has both midpoints at (5,0) with opposite directions.
    const bool apart = places.arrowCount == 1 || (places.arrowCount == 2 &&
                                                  (places.arrowX[0] != places.arrowX[1] ||
                                                   places.arrowY[0] != places.arrowY[1]));
    if (apart) {
        for (int i = 0; i < places.arrowCount; ++i) {
            DrawArrow(*device, places, i, sizes, job.vertRes);
        }
    }
    const platform::DeviceRect box{places.labelX - sizes.halfWidth, places.labelRow - sizes.halfHeight,
                                   places.labelX + sizes.halfWidth, places.labelRow + sizes.halfHeight};
    device->SelectBrush({platform::BrushStyle::Solid, platform::White});
    device->SelectPen({platform::PenStyle::Solid, 0, platform::Black});
    device->Rectangle(box);
    font.DrawCentered(*device, box, std::to_string(sequence));
    // The earlier brush and pen go back because the line code selects a pen only when its number
    // changes, and relies on the device still holding it.
    device->SelectBrush(oldBrush);
    device->SelectPen(oldPen);
}

} // namespace print
