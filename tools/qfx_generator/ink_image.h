#pragma once
// A two-level picture of a glyph at the working size of the centre-line tracer: one byte per
// pixel, 1 for ink and 0 for paper, rows from the top. A picture cut from a larger one knows
// where its first pixel lies in it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qfx_generator {

struct InkImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width * height, row by row
    int left = 0;                // the column and row of the first pixel in the whole picture
    int top = 0;

    bool At(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               pixels[static_cast<size_t>(y) * static_cast<size_t>(width) +
                      static_cast<size_t>(x)] != 0;
    }
    size_t InkCount() const;
};

// The squared distance of every pixel to the nearest pixel whose value is target (exact
// Euclidean, two passes of the lower envelope of parabolas); a large value when there is none.
std::vector<int> SquaredDistanceTo(const InkImage& image, uint8_t target);

} // namespace qfx_generator
