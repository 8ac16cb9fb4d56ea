/*
 * Measures how well a traced glyph matches the ink it came from. The words are decoded one by one,
 * mapped from the grid back to picture pixels and stamped as round-ended segments into an empty
 * picture with the source's size and offset. The two pictures are then compared pixel by pixel,
 * and the counts become the covered and outside shares.
 */
#include "tools/qfx_generator/glyph_judge.h"

#include <algorithm>
#include <cmath>

#include "engine/model/stroke_font.h"

namespace qfx_generator {
namespace {

struct PicturePoint {
    double x = 0;
    double y = 0;
};

// The grid point on the picture, which may be cut from the whole one.
PicturePoint FromGrid(int x, int y, const GlyphPlacement& placement, const InkImage& picture) {
    // Undoes the placement, then shifts by the picture's cut. The y term is reversed because grid
    // y grows upwards and picture y downwards. With originX 2, scaleX 0.5 and left 4, grid x 10
    // lands on (10 - 2) / 0.5 - 4 = 12. Neither scale may be zero.
    return {(x - placement.originX) / placement.scaleX - picture.left,
            (placement.originY - y) / placement.scaleY - picture.top};
}

double DistanceToSegment(double x, double y, const PicturePoint& a, const PicturePoint& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // A segment of no length would divide by zero; t = 0 measures to its single point instead.
    double t = length2 == 0 ? 0 : ((x - a.x) * dx + (y - a.y) * dy) / length2;
    // Keeps the nearest point on the segment, which gives round ends: from (0,0) to (10,0), the
    // point (13,4) has t = 1.3, cut to 1, and distance 5.
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
}

void StampSegment(InkImage& picture, const PicturePoint& a, const PicturePoint& b, double radius) {
    // The box is clipped to the picture, so a segment wholly outside gives an empty loop and no
    // write out of bounds.
    const int left = std::max(0, static_cast<int>(std::floor(std::min(a.x, b.x) - radius)));
    const int right =
        std::min(picture.width - 1, static_cast<int>(std::ceil(std::max(a.x, b.x) + radius)));
    const int top = std::max(0, static_cast<int>(std::floor(std::min(a.y, b.y) - radius)));
    const int bottom =
        std::min(picture.height - 1, static_cast<int>(std::ceil(std::max(a.y, b.y) + radius)));
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            if (DistanceToSegment(x, y, a, b) <= radius) {
                picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) +
                               static_cast<size_t>(x)] = 1;
            }
        }
    }
}

} // namespace

InkImage DrawGlyphWords(const std::vector<uint16_t>& words, const InkImage& like,
                        double strokeWidth, const GlyphPlacement& placement) {
    InkImage picture{like.width, like.height, std::vector<uint8_t>(like.pixels.size(), 0),
                     like.left, like.top};
    PicturePoint pen;
    for (uint16_t word : words) {
        const model::StrokeWord step = model::DecodeStrokeWord(word);
        const PicturePoint next = FromGrid(step.x, step.y, placement, picture);
        // A pen-up step stamps a dot at its target, so a stroke of one point still leaves ink.
        StampSegment(picture, step.draw ? pen : next, next, strokeWidth / 2);
        pen = next;
    }
    return picture;
}

GlyphJudgement JudgeGlyph(const std::vector<uint16_t>& words, const InkImage& source,
                          double strokeWidth, const GlyphPlacement& placement) {
    const InkImage drawn = DrawGlyphWords(words, source, strokeWidth, placement);
    size_t sourceInk = 0;
    size_t drawnInk = 0;
    size_t both = 0;
    for (size_t i = 0; i < source.pixels.size(); ++i) {
        // Adding pixel values counts ink only while ink is 1 and paper 0.
        sourceInk += source.pixels[i];
        drawnInk += drawn.pixels[i];
        both += source.pixels[i] & drawn.pixels[i];
    }
    GlyphJudgement judgement;
    // Without ink on either side the shares become 0 and 1, which fail the limits. With 200
    // source, 190 drawn and 180 shared pixels, covered is 0.9 and outside 10 / 190, about 0.05.
    judgement.covered = sourceInk == 0 ? 0 : static_cast<double>(both) / sourceInk;
    judgement.outside =
        drawnInk == 0 ? 1 : static_cast<double>(drawnInk - both) / static_cast<double>(drawnInk);
    return judgement;
}

} // namespace qfx_generator
