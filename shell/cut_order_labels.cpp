/*
 * Measures label texts and draws them centred in a device box, glyph by glyph. Both jobs get their
 * font from Font, which creates it on first use and keeps it for later labels.
 */
#include "shell/cut_order_labels.h"

#include "engine/display/display_layer.h"
#include "engine/display/truetype_text_drawing.h"
#include "engine/display/view_transform.h"
#include "platform/cp932.h"
#include "shell/screen_fonts.h"

namespace shell {

FieldFontLabelText::FieldFontLabelText(const platform::FontEngine& engine,
                                       const ScreenFontSpec& field)
    : m_engine(engine) {
    m_description.height = field.height;
    m_description.width = field.width;
    m_description.faceName = platform::Utf8ToCp932Lossy(field.face, platform::MaxFaceNameBytes);
}

FieldFontLabelText::~FieldFontLabelText() = default;

const platform::TrueTypeFont* FieldFontLabelText::Font() {
    if (!m_tried) {
        // Set before the attempt, so a font that could not be made is not asked for again at every
        // label.
        m_tried = true;
        m_font = m_engine.CreateFont(m_description);
    }
    return m_font.get();
}

// The text plays no part: the height comes from the font's metrics, or is the default when they
// are missing or not positive.
int FieldFontLabelText::TextHeight(std::string_view) {
    platform::OutlineTextMetrics metrics;
    const platform::TrueTypeFont* font = Font();
    if (font == nullptr || !font->OutlineMetrics(metrics) || metrics.height <= 0) {
        return display::DefaultLabelTextHeight;
    }
    return metrics.height;
}

void FieldFontLabelText::DrawCentered(platform::DrawDevice&, const platform::DeviceRect& box,
                                      std::string_view text) {
    const platform::TrueTypeFont* font = Font();
    if (font == nullptr) {
        return;
    }
    // The painter draws on the current drawing device, in drawing-window pixels with y up.
    const display::GlyphPainter painter(*font, platform::Black, platform::RopCopyPen);
    const int height = TextHeight(text);
    // In a box from 10 to 30 a text 8 wide starts at (40 - 8) / 2 = 16, with 6 left on both sides.
    double x = (box.left + box.right - font->TextExtent(text)) / 2.0;
    const double top = (box.top + box.bottom - height) / 2.0;
    // Box coordinates grow downwards, so they are flipped: a top of 100 in a view 600 high gives
    // 500.
    const double y = display::CurrentView().pixelHeight - top;
    for (const uint16_t code : platform::FontCharacterCodes(text)) {
        painter.Paint(code, x, y);
        platform::AbcWidths widths;
        if (font->CharAbcWidths(code, widths)) {
            // The three widths add up to the step to the next character; a code without widths
            // leaves x where it was.
            x += widths.a + widths.b + widths.c;
        }
    }
}

} // namespace shell
