// The kanji of the generated font traced from the stroke-order font, judged against their
// source: every traced glyph drawn with the source's stroke width must cover the source's
// strokes and stay on them (the few that do not are listed, and no common kanji may be among
// them), and no stroke-order number of the source may be traced.

#include "tools/qfx_generator/traced_kanji.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/test_paths.h"
#include "tests/tools/qfx_generator/generated_font_fixture.h"
#include "tools/qfx_generator/glyph_judge.h"
#include "tools/qfx_generator/jis_x0208.h"

namespace qfx_generator {
namespace {

// Kanji a name plate or a label is most likely to hold, and the simplest ones beside which
// the numbers of the source sit.
constexpr std::string_view CommonKanji = "広駅図売悪単発東京漢字鉄道機械加工一二三口日";
// Shares of the traced kanji the judge may fail at most.
constexpr double MaxFailingShare = 0.01;
constexpr unsigned MaxThreads = 4;

OutlineFont OpenStrokeOrderFont() {
    std::optional<OutlineFont> font =
        OutlineFont::Open(test_support::CacheValue("CORVEX_STROKE_ORDER_FONT"));
    EXPECT_TRUE(font);
    return std::move(*font);
}

struct Judged {
    uint16_t code = 0;
    bool traced = false;
    GlyphJudgement judgement;
};

class TracedKanji : public GeneratedFont {
protected:
    // The judgement of every kanji the font has, shared among a few threads.
    static std::vector<Judged> JudgeAll() {
        std::vector<Judged> results;
        std::vector<std::vector<uint16_t>> words;
        std::vector<char32_t> characters;
        ForEachJisX0208([&](uint16_t code, JisGroup group) {
            if (group != JisGroup::NonKanji && HasGlyph(code)) {
                results.push_back({code, false, {}});
                words.push_back(Glyph(code));
                characters.push_back(DecodeUtf8(JisToUtf8(code)));
            }
        });
        std::atomic<size_t> next{0};
        auto work = [&] {
            OutlineFont font = OpenStrokeOrderFont();
            for (size_t i = next++; i < results.size(); i = next++) {
                std::optional<TracedGlyph> source = TraceKanji(font, characters[i]);
                if (source) {
                    results[i].traced = true;
                    results[i].judgement = JudgeGlyph(words[i], source->strokes,
                                                      source->lines.strokeWidth, TracedPlacement);
                }
            }
        };
        std::vector<std::jthread> workers;
        const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, MaxThreads);
        for (unsigned i = 0; i < count; ++i) {
            workers.emplace_back(work);
        }
        workers.clear();
        return results;
    }
};

TEST_F(TracedKanji, EveryTracedKanjiCoversItsSourceAndStaysOnIt) {
    const std::vector<Judged> judged = JudgeAll();
    size_t traced = 0;
    std::vector<uint16_t> failed;
    std::string listing;
    for (const Judged& j : judged) {
        traced += j.traced ? 1 : 0;
        if (j.traced && !j.judgement.Passes()) {
            failed.push_back(j.code);
            char line[64];
            std::snprintf(line, sizeof line, " covers %.1f %%, %.1f %% outside\n",
                          100 * j.judgement.covered, 100 * j.judgement.outside);
            listing += JisToUtf8(j.code) + line;
        }
    }
    std::printf("traced kanji judged: %zu, failing: %zu\n%s", traced, failed.size(),
                listing.c_str());
    EXPECT_GT(traced, 6000u);
    EXPECT_LE(static_cast<double>(failed.size()), MaxFailingShare * static_cast<double>(traced))
        << listing;
    size_t pos = 0;
    while (pos < CommonKanji.size()) {
        const std::string_view character = NextCharacter(CommonKanji, pos);
        EXPECT_EQ(std::count(failed.begin(), failed.end(), JisCodeOf(character)), 0)
            << character;
    }
}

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
        EXPECT_TRUE(
            JudgeGlyph(words, traced->strokes, traced->lines.strokeWidth, TracedPlacement)
                .Passes());
        // Number ink: the source's ink farther from every stroke than a pen's width.
        const std::vector<int> toStroke = SquaredDistanceTo(traced->strokes, 1);
        const double clear = traced->lines.strokeWidth;
        const InkImage centre = DrawGlyphWords(words, *ink, 2, TracedPlacement);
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
