#include "tools/qfx_generator/ink_image.h"

#include <algorithm>

namespace qfx_generator {
namespace {

// Larger than any distance inside a picture, small enough that its square cannot overflow.
constexpr int Far = 1 << 14;

// Meijster, Roerdink and Hesselink's second phase over one row: g holds each pixel's distance
// to the nearest target pixel in its column; row receives the squared distances in the plane.
// s and t are work space of the row's length.
void TransformRow(const int* g, int width, int* row, std::vector<int>& s, std::vector<int>& t) {
    auto f = [&](int x, int i) { return (x - i) * (x - i) + g[i] * g[i]; };
    // The first x from which the parabola of v lies below that of u (u < v).
    auto separation = [&](int u, int v) {
        return (v * v - u * u + g[v] * g[v] - g[u] * g[u]) / (2 * (v - u));
    };
    int q = 0;
    s[0] = 0;
    t[0] = 0;
    for (int u = 1; u < width; ++u) {
        while (q >= 0 && f(t[static_cast<size_t>(q)], s[static_cast<size_t>(q)]) >
                             f(t[static_cast<size_t>(q)], u)) {
            --q;
        }
        if (q < 0) {
            q = 0;
            s[0] = u;
        } else {
            const int w = 1 + separation(s[static_cast<size_t>(q)], u);
            if (w < width) {
                ++q;
                s[static_cast<size_t>(q)] = u;
                t[static_cast<size_t>(q)] = w;
            }
        }
    }
    for (int u = width - 1; u >= 0; --u) {
        row[u] = f(u, s[static_cast<size_t>(q)]);
        if (u == t[static_cast<size_t>(q)]) {
            --q;
        }
    }
}

} // namespace

size_t InkImage::InkCount() const {
    return static_cast<size_t>(
        std::count_if(pixels.begin(), pixels.end(), [](uint8_t p) { return p != 0; }));
}

std::vector<int> SquaredDistanceTo(const InkImage& image, uint8_t target) {
    const int w = image.width;
    const int h = image.height;
    const auto at = [w](int x, int y) { return static_cast<size_t>(y) * w + x; };
    const bool wanted = target != 0;
    // Distances along each column, as a scan down and a scan up, row by row.
    std::vector<int> g(image.pixels.size());
    for (int x = 0; x < w; ++x) {
        g[at(x, 0)] = (image.pixels[at(x, 0)] != 0) == wanted ? 0 : Far;
    }
    for (int y = 1; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            g[at(x, y)] =
                (image.pixels[at(x, y)] != 0) == wanted ? 0 : std::min(Far, g[at(x, y - 1)] + 1);
        }
    }
    for (int y = h - 2; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            g[at(x, y)] = std::min(g[at(x, y)], g[at(x, y + 1)] + 1);
        }
    }
    std::vector<int> distance(image.pixels.size());
    std::vector<int> s(static_cast<size_t>(w));
    std::vector<int> t(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        TransformRow(g.data() + at(0, y), w, distance.data() + at(0, y), s, t);
    }
    return distance;
}

} // namespace qfx_generator
