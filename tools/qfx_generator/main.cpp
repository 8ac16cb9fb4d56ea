// Builds the standard stroke font file "R_N_T.QFX" from the Hershey fonts, the stroke-order font
// of the Japanese kanji and the stroke medians of the Chinese character data:
//   qfx_generator <folder of the .jhf files> <folder of the median .json files>
//                 <stroke-order font file> <output file>
// The Latin letters, digits and signs come from the Roman simplex face and stand for both the
// ASCII characters and their full-width forms (a single-byte character is drawn with the glyph
// of its full-width form at half the width, so one glyph serves both). Kana come from the
// Japanese face; the small kana are shrunk from the large ones. Every kanji, the face's few
// included, is traced along the centre lines of its Japanese form in the stroke-order font, so
// that all kanji share one hand; any that font lacks is drawn along the medians, unless its
// Japanese form differs from the form the data draws. Every other code draws the default
// square. The coverage of JIS X 0208, the kanji left out and the traced kanji the shape judge
// fails are printed at the end.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/model/shift_jis_text.h"
#include "tools/qfx_generator/hershey_font.h"
#include "tools/qfx_generator/jis_x0208.h"
#include "tools/qfx_generator/median_strokes.h"
#include "tools/qfx_generator/non_kanji_glyphs.h"
#include "tools/qfx_generator/stroke_font_builder.h"
#include "tools/qfx_generator/traced_kanji.h"

namespace qfx_generator {
namespace {

constexpr uint16_t FullWidthSpace = 0x2121;
constexpr uint16_t FullWidthBackslash = 0x2140;
constexpr uint16_t FullWidthYen = 0x216F;
constexpr char SkippedGlyph = '_';
// Tracing threads at most: the build runs other jobs beside the generator.
constexpr unsigned MaxThreads = 4;

// Roman simplex: x from about -12 to 12 around the glyph's centre, y from -16 (top of the
// tallest signs) to 16 (bottom of the descenders), baseline at 9. The whole height fills the
// cell, so the baseline sits at grid y 28 and descenders stay inside.
constexpr GlyphPlacement RomanPlacement{64, 127.0 / 2, 5, 127.0 / 32};
// Japanese: a square of about -13 to 13 in both axes, centred a little left of 0.
constexpr GlyphPlacement JapanesePlacement{64 + 0.5 * 4.5, 64, 4.5, 4.5};
// Medians: the data's 1024-unit box, scaled so its kanji span what the Japanese face's kanji span
// (grid x 17 to 116, y 19 to 118).
constexpr double MedianScale = 120.0 / 1024;
constexpr GlyphPlacement MedianPlacement{4, 68 - 388 * MedianScale, MedianScale, MedianScale};
constexpr double SmallKanaFactor = 0.7;
constexpr double SmallKanaBase = 8;

// The glyphs of the Japanese face in file order; '_' marks the gaps of the face and the repeated
// kana that fill the gojuon table's empty places.
constexpr std::string_view JapaneseOrder =
    "。、ー日円年大国人東中本京出時上者十一二三四五六七入九______"
    "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもや_ゆ_よ"
    "らりるれろわゐ_ゑをん____"
    "がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽ"
    "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤ_ユ_ヨ"
    "ラリルレロワヰ_ヱヲン____"
    "ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポ";

// Small kana and the large kana each is made from, in pairs.
constexpr std::string_view SmallKana = "ぁあぃいぅうぇえぉおっつゃやゅゆょよゎわ"
                                       "ァアィイゥウェエォオッツャヤュユョヨヮワヵカヶケ";

// Kanji whose Japanese form differs from the Chinese form the medians draw (犬 for 大, 每 for
// 毎, the inner part of 骨, 几 for 八 on the right of 船, the top of 彦, the stroke order of
// 牙, the middle of 免, the foot of 角); they keep the default square rather than be engraved
// wrong.
constexpr std::string_view JapaneseFormDiffers = "器突類臭海梅敏悔侮繁骨滑猾骸骼船沿鉛彦牙芽雅邪"
                                                 "免勉逸角解触";

// The Roman glyph of an ASCII character.
const HersheyGlyph& RomanGlyph(const std::vector<HersheyGlyph>& roman, char c) {
    return roman[static_cast<size_t>(c - ' ')];
}

void AddRoman(const std::vector<HersheyGlyph>& roman, GlyphMap& glyphs) {
    for (char c = '!'; c <= '~'; ++c) {
        glyphs[model::HalfWidthToJis(c)] = PlaceGlyph(RomanGlyph(roman, c), RomanPlacement);
    }
    // The code page shows 0x5C as the yen sign; the backslash keeps its own full-width code.
    glyphs[FullWidthBackslash] = PlaceGlyph(RomanGlyph(roman, '\\'), RomanPlacement);
    HersheyGlyph yen = RomanGlyph(roman, 'Y');
    yen.strokes.push_back({{-5, 0}, {5, 0}});
    yen.strokes.push_back({{-5, 4}, {5, 4}});
    glyphs[FullWidthYen] = PlaceGlyph(yen, RomanPlacement);
    glyphs[FullWidthSpace] = {};
}

bool AddJapanese(const std::vector<HersheyGlyph>& japanese, GlyphMap& glyphs) {
    size_t pos = 0;
    size_t index = 0;
    while (pos < JapaneseOrder.size()) {
        std::string_view character = NextCharacter(JapaneseOrder, pos);
        if (index >= japanese.size()) {
            return false;
        }
        const HersheyGlyph& glyph = japanese[index++];
        if (character.size() == 1 && character[0] == SkippedGlyph) {
            continue;
        }
        uint16_t code = JisCodeOf(character);
        if (code == 0) {
            return false;
        }
        glyphs[code] = PlaceGlyph(glyph, JapanesePlacement);
    }
    return index == japanese.size();
}

bool AddSmallKana(GlyphMap& glyphs) {
    size_t pos = 0;
    while (pos < SmallKana.size()) {
        uint16_t small = JisCodeOf(NextCharacter(SmallKana, pos));
        uint16_t large = JisCodeOf(NextCharacter(SmallKana, pos));
        auto found = glyphs.find(large);
        if (small == 0 || found == glyphs.end()) {
            return false;
        }
        glyphs[small] = ShrinkGlyph(found->second, SmallKanaFactor, 64, SmallKanaBase);
    }
    return true;
}

std::set<uint16_t> JisCodesOf(std::string_view text) {
    std::set<uint16_t> codes;
    size_t pos = 0;
    while (pos < text.size()) {
        codes.insert(JisCodeOf(NextCharacter(text, pos)));
    }
    return codes;
}

// Gives every character of JIS X 0208 still without a glyph the glyph of its medians, where the
// data has them and the form is the Japanese one.
void AddMedians(const std::filesystem::path& folder, GlyphMap& glyphs) {
    const std::set<uint16_t> differs = JisCodesOf(JapaneseFormDiffers);
    ForEachJisX0208([&](uint16_t code, JisGroup) {
        if (glyphs.contains(code) || differs.contains(code)) {
            return;
        }
        std::string character = JisToUtf8(code);
        std::optional<HersheyGlyph> medians =
            character.empty() ? std::nullopt : ReadMedianGlyph(folder, character);
        std::optional<std::vector<uint16_t>> words =
            medians ? PlaceSimplifiedGlyph(*medians, MedianPlacement) : std::nullopt;
        if (words) {
            glyphs[code] = std::move(*words);
        }
    });
}

// The traced kanji and those of them the shape judge fails.
struct TracedKanjiReport {
    int traced = 0;
    std::string failing;
};

// Gives every kanji of JIS X 0208 the glyph traced from the stroke-order font, in place of
// what the Hershey data drew. The kanji are shared out among a few threads, each with its own
// copy of the font; the glyphs land by code, so the file is the same whatever the threads' pace.
TracedKanjiReport AddTracedKanji(const std::filesystem::path& fontPath, GlyphMap& glyphs) {
    std::vector<uint16_t> codes;
    std::vector<char32_t> characters;
    ForEachJisX0208([&](uint16_t code, JisGroup group) {
        if (group != JisGroup::NonKanji) {
            codes.push_back(code);
            characters.push_back(DecodeUtf8(JisToUtf8(code)));
        }
    });
    // Only the words and the judge's verdict of each glyph are kept, not its pictures.
    struct Traced {
        std::vector<uint16_t> words;
        bool passes = false;
    };
    std::vector<std::optional<Traced>> traced(codes.size());
    std::atomic<size_t> next{0};
    std::atomic<bool> opened{true};
    auto work = [&] {
        std::optional<OutlineFont> font = OutlineFont::Open(fontPath);
        if (!font) {
            opened = false;
            return;
        }
        for (size_t i = next++; i < codes.size(); i = next++) {
            std::optional<TracedGlyph> glyph = TraceKanji(*font, characters[i]);
            if (glyph) {
                traced[i] = Traced{std::move(glyph->words), glyph->judgement.Passes()};
            }
        }
    };
    {
        std::vector<std::jthread> workers;
        const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, MaxThreads);
        for (unsigned i = 0; i < count; ++i) {
            workers.emplace_back(work);
        }
    }
    TracedKanjiReport report;
    for (size_t i = 0; opened && i < codes.size(); ++i) {
        if (traced[i]) {
            glyphs[codes[i]] = std::move(traced[i]->words);
            ++report.traced;
            if (!traced[i]->passes) {
                report.failing += JisToUtf8(codes[i]);
            }
        }
    }
    return report;
}

// One line per kanji group naming the kanji that draw the default square.
std::string MissingKanjiReport(const GlyphMap& glyphs) {
    std::map<JisGroup, std::string> missing;
    ForEachJisX0208([&](uint16_t code, JisGroup group) {
        if (group != JisGroup::NonKanji && !glyphs.contains(code)) {
            missing[group] += JisToUtf8(code);
        }
    });
    std::string report;
    for (const auto& [group, characters] : missing) {
        report += std::string(group == JisGroup::Level1Kanji ? "level-1" : "level-2") +
                  " kanji left out: " + characters + "\n";
    }
    return report;
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& image) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file.write(reinterpret_cast<const char*>(image.data()),
                        static_cast<std::streamsize>(image.size()))) {
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

int Generate(const std::filesystem::path& folder, const std::filesystem::path& medianFolder,
             const std::filesystem::path& strokeOrderFont, const std::filesystem::path& output) {
    std::optional<std::vector<HersheyGlyph>> roman = ReadHersheyFont(folder / "rowmans.jhf");
    std::optional<std::vector<HersheyGlyph>> japanese = ReadHersheyFont(folder / "japanese.jhf");
    if (!roman || roman->size() < static_cast<size_t>('~' - ' ' + 1) || !japanese) {
        std::fprintf(stderr, "qfx_generator: cannot read the Hershey fonts in %s\n",
                     folder.c_str());
        return 1;
    }
    GlyphMap glyphs;
    AddRoman(*roman, glyphs);
    if (!AddJapanese(*japanese, glyphs) || !AddSmallKana(glyphs)) {
        std::fprintf(stderr,
                     "qfx_generator: the Japanese face does not have the expected glyphs\n");
        return 1;
    }
    if (!AddNonKanji(folder, glyphs)) {
        std::fprintf(stderr,
                     "qfx_generator: the Greek, Cyrillic and symbol fonts in %s do not "
                     "have the expected glyphs\n",
                     folder.c_str());
        return 1;
    }
    // A missing font or data folder would quietly leave kanji squares: the build stops instead.
    if (!ReadMedianGlyph(medianFolder, "日")) {
        std::fprintf(stderr, "qfx_generator: no stroke medians in %s (run tools/install-deps)\n",
                     medianFolder.c_str());
        return 1;
    }
    const TracedKanjiReport traced = AddTracedKanji(strokeOrderFont, glyphs);
    if (traced.traced == 0) {
        std::fprintf(stderr,
                     "qfx_generator: no kanji in the stroke-order font %s (run "
                     "tools/install-deps)\n",
                     strokeOrderFont.c_str());
        return 1;
    }
    AddMedians(medianFolder, glyphs);
    if (!WriteFile(output, BuildStrokeFontImage(glyphs))) {
        std::fprintf(stderr, "qfx_generator: cannot write %s\n", output.c_str());
        return 1;
    }
    std::fputs(CoverageReport(MeasureCoverage([&](uint16_t code) {
                   return glyphs.contains(code);
               })).c_str(),
               stdout);
    std::fputs(MissingKanjiReport(glyphs).c_str(), stdout);
    std::printf("traced kanji: %d, failing the shape judge: %s\n", traced.traced,
                traced.failing.c_str());
    return 0;
}

} // namespace
} // namespace qfx_generator

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: qfx_generator <hershey font folder> <stroke median folder> "
                             "<stroke-order font file> <output file>\n");
        return 2;
    }
    return qfx_generator::Generate(argv[1], argv[2], argv[3], argv[4]);
}
