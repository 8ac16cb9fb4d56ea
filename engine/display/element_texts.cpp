// Texts of the element walk: the box test of the integer path, which maps the text's display
// cache into pixels for the fast drawer, and the hand-off to the text drawers.

#include <algorithm>

#include "engine/display/element_renderer.h"
#include "engine/display/element_walk.h"
#include "engine/display/text_drawing.h"
#include "engine/model/integer_geometry.h"
#include "platform/cp932.h"

namespace display {

namespace {

// Texts whose characters are narrower than this (6 pixels, in quarter pixels) go to the fast
// drawer.
constexpr int32_t FastTextWidthLimit = 24;

struct Box {
    int64_t left = 0;
    int64_t bottom = 0;
    int64_t right = 0;
    int64_t top = 0;

    void Take(int64_t x, int64_t y) {
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
    }
};

} // namespace

bool ElementWalk::PassesTextBoxTest() {
    const model::TextDisplayCache cache = m_stored.TextCache();
    FastTextMetrics& m = m_textMetrics;
    m.x = MapLogicalX(cache.x);
    m.y = MapLogicalY(cache.y);
    m.w4 = static_cast<int32_t>(ScaleLogicalX(cache.width));
    m.h4 = static_cast<int32_t>(ScaleLogicalY(cache.height));
    m.sx4 = static_cast<int32_t>(ScaleLogicalX(cache.spacingX));
    m.sy4 = static_cast<int32_t>(ScaleLogicalY(cache.spacingY));
    m.angle100 = cache.direction;
    m.slant100 = cache.slant;

    // The advances with the spacing between, and the heights likewise; a lead byte and the byte
    // after it are one character of the full width.
    const std::string_view text = m_stored.Text();
    int64_t along = -int64_t{m.sx4};
    int64_t down = -int64_t{m.sy4};
    for (size_t i = 0; i < text.size(); ++i) {
        const bool doubleByte = platform::IsCp932LeadByte(static_cast<unsigned char>(text[i]));
        i += doubleByte ? 1 : 0;
        along += (doubleByte ? m.w4 : m.w4 >> 1) + int64_t{m.sx4};
        down += int64_t{m.h4} + m.sy4;
    }

    const bool vertical = (m_lineType & model::TextVerticalFlag) != 0;
    int64_t width = vertical ? m.w4 : along;
    const int64_t height = vertical ? -down : m.h4;
    const int64_t slantCos = model::IntCos(m.slant100);
    const int64_t lean = slantCos != 0 ? int64_t{m.h4} * model::IntSin(m.slant100) / slantCos : 0;
    int64_t left = 0;
    if (lean < 0) {
        left = lean;
    } else {
        width += lean;
    }
    const int64_t c = model::IntCos(m.angle100);
    const int64_t n = model::IntSin(m.angle100);
    Box box;
    for (const auto& [u, v] :
         {std::pair<int64_t, int64_t>{left, 0}, {left, height}, {width, height}, {width, 0}}) {
        box.Take((u * c - v * n) >> 16, (u * n + v * c) >> 16);
    }
    return !(box.left + m.x > m_view.pixelRight || box.bottom + m.y > m_view.pixelTop ||
             box.right + m.x < m_view.pixelLeft || box.top + m.y < m_view.pixelBottom);
}

void ElementWalk::DrawText() {
    TextDrawContext context;
    context.text = Element();
    context.requestFlags = m_request.flags;
    context.searchMode = m_request.searchMode;
    context.line = m_line;
    context.settings = WalkTextSettings();
    if (!m_highZoom && m_visibility == 0 && m_textMetrics.w4 < FastTextWidthLimit) {
        context.fast = m_textMetrics;
        DrawTextFast(context);
    } else {
        DrawTextPrecise(context);
    }
    if (context.searchHit != 0) {
        m_searchHit = 1;
    }
}

} // namespace display
