#pragma once
// TrueType text: the characters are drawn one by one as filled glyph outlines of a font made
// from the drawing's face for the text's slot, turned by the text's direction, each placed at
// the top left of its cell. On screen a horizontal text with bit 6 of its font word set gets a
// font whose width is fitted to the text's nominal length.

#include "engine/model/element_record.h"
#include "engine/model/truetype_glyphs.h"
#include "platform/draw_device.h"
#include "platform/font_engine.h"

#include <memory>
#include <vector>

namespace display {

struct TextDrawContext;

// Draws characters of a font as filled outlines on the current drawing device, each with its
// cell's top left at (x, y) (drawing-window pixels, y up), turned by the font's escapement, in
// one colour through a raster operation. Clipped to the drawing window.
class GlyphPainter {
public:
    GlyphPainter(const platform::TrueTypeFont& font, platform::Color color, int rop);
    // In the text's colour and raster operation.
    GlyphPainter(const TextDrawContext& context, const platform::TrueTypeFont& font);

    void Paint(uint16_t code, double x, double y) const;

private:
    const platform::TrueTypeFont& m_font;
    platform::Color m_color;
    int m_rop;
    double m_cos = 1;
    double m_sin = 0;
    double m_ascent = 0;
};

// The description of the font of a text's slot, bold and italic as its font word says.
platform::LogFont TextLogFont(const model::ElementRecord& text, int32_t height, int32_t width,
                              int32_t escapement);
// Refits the font's width up to 10 times until the text's string is as long as its nominal
// length (W for each double-byte, W / 2 for each single-byte character) or a little shorter;
// the units are those of the record. Null when no font can be made; the font's description holds
// the width found.
std::unique_ptr<platform::TrueTypeFont> FitTrueTypeWidth(const model::ElementRecord& text,
                                                         platform::LogFont description);

// The start and spacing of a TrueType text placed by its characters' ink (placement modes 1 to
// 8, see text_drawing.h), and the measures of each character; mode 0 and no measures for
// vertical text, a text of one character, another mode or characters that cannot be measured.
struct TrueTypePlacement {
    int mode = 0;
    double start = 0;
    double spacing = 0;
    std::vector<model::TrueTypeCharMetrics> metrics;
};
TrueTypePlacement PlaceTrueType(const model::ElementRecord& text,
                                const platform::LogFont& description, int mode, double fontSpace);

// From the fast drawer's quarter-pixel metrics.
void DrawTrueTypeTextFast(TextDrawContext& context);

// From the text mapped into drawing-window units. Horizontal text of more than one character
// follows the placement mode with the measured ink of each character; in window search each
// character's stroke glyph is tested where the character would be drawn.
void DrawTrueTypeTextPrecise(TextDrawContext& context, const model::ElementRecord& mapped);

} // namespace display
