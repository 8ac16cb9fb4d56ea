// The kanji of the generated font traced from the stroke-order font, judged against their
// source: no stroke-order number of the source may be traced, even where it touches a stroke.
// (The shape judge of every traced kanji runs in the generator, whose report the generator's
// test reads.)

#include "tools/qfx_generator/traced_kanji.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/test_paths.h"
#include "tests/tools/qfx_generator/generated_font_fixture.h"
#include "tools/qfx_generator/glyph_judge.h"
#include "tools/qfx_generator/jis_x0208.h"

namespace qfx_generator {
namespace {

OutlineFont OpenStrokeOrderFont() {
    std::optional<OutlineFont> font =
        OutlineFont::Open(test_support::CacheValue("CORVEX_STROKE_ORDER_FONT"));
    EXPECT_TRUE(font);
    return std::move(*font);
}

class TracedKanji : public GeneratedFont {};

// Glyphs whose numbers sit beside, inside or against the strokes: nothing of the glyph may lie
// where only a number was, and the glyph is the one traced from the source with the numbers
// taken away.
TEST_F(TracedKanji, NoStrokeOrderNumberIsTraced) {
    const OutlineFont font = OpenStrokeOrderFont();
    for (std::string_view character : {"駅", "図", "発", "鬱", "広", "機"}) {
        SCOPED_TRACE(character);
        const char32_t unicode = DecodeUtf8(character);
        const std::optional<InkImage> ink = font.Render(unicode);
        const std::optional<TracedGlyph> traced = TraceKanji(font, unicode);
        ASSERT_TRUE(ink && traced);
        const std::vector<uint16_t> words = Glyph(JisCodeOf(character));
        EXPECT_EQ(words, traced->words);
        EXPECT_TRUE(traced->judgement.Passes());
        // Number ink: the source's ink farther from every stroke than a pen's width.
        const std::vector<int> toStroke = SquaredDistanceTo(traced->strokes, 1);
        const double clear = traced->lines.strokeWidth;
        const InkImage centre = DrawGlyphWords(words, *ink, 2, traced->placement);
        size_t numberInk = 0;
        size_t tracedOnNumbers = 0;
        for (size_t i = 0; i < ink->pixels.size(); ++i) {
            if (ink->pixels[i] != 0 && toStroke[i] > clear * clear) {
                ++numberInk;
                tracedOnNumbers += centre.pixels[i];
            }
        }
        EXPECT_GT(numberInk, 100u) << "the source shows its numbers";
        EXPECT_EQ(tracedOnNumbers, 0u);
    }
}

} // namespace
} // namespace qfx_generator
