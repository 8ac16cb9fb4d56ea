// The stroke font the build generated: its coverage of JIS X 0208, the generator's determinism,
// its shape judge of the traced kanji and its failure on missing sources, the acknowledgement
// beside the font, and a sheet of every level-1 kanji written into the build folder for a
// person to look at.

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/model/stroke_font.h"
#include "platform/raster_device.h"
#include "tests/support/test_paths.h"
#include "tests/tools/qfx_generator/generated_font_fixture.h"
#include "tools/qfx_generator/jis_x0208.h"

namespace qfx_generator {
namespace {

namespace fs = std::filesystem;

// The kanji the stroke-order font has traced cover both levels but for a handful.
constexpr double KanjiPercent = 99.5;
// The traced kanji the shape judge may fail at most; the grid of the font, three or four pixels
// of the traced picture a unit, costs the thinnest glyphs their share of covered ink.
constexpr double MaxFailingPercent = 2;
// Kanji a name plate or a label is most likely to hold, and the simplest ones beside which
// the numbers of the source sit: none of them may fail the shape judge.
constexpr std::string_view CommonKanji = "広駅図売悪単発東京漢字鉄道機械加工一二三口日";

// The count and the kanji of the report line "traced kanji: N, failing the shape judge: ...".
std::pair<int, std::string> ShapeReport(const std::string& out) {
    constexpr std::string_view Head = "traced kanji: ";
    constexpr std::string_view Failing = ", failing the shape judge: ";
    const size_t head = out.find(Head);
    const size_t failing = out.find(Failing, head);
    if (head == std::string::npos || failing == std::string::npos) {
        return {0, ""};
    }
    const size_t end = out.find('\n', failing);
    return {std::atoi(out.c_str() + head + Head.size()),
            out.substr(failing + Failing.size(), end - failing - Failing.size())};
}

TEST_F(GeneratedFont, CoversKanaNonKanjiAndNearlyEveryKanji) {
    ASSERT_GT(Font().LoadedSize(), model::StrokeFontIndexBytes);
    std::string missing;
    ForEachJisX0208([&](uint16_t code, JisGroup group) {
        if (group == JisGroup::NonKanji && !HasGlyph(code)) {
            missing += JisToUtf8(code);
        }
    });
    EXPECT_EQ(missing, "") << "non-kanji drawn as the square";

    JisCoverage coverage = MeasureCoverage(HasGlyph);
    for (JisGroup group : {JisGroup::Level1Kanji, JisGroup::Level2Kanji}) {
        auto g = static_cast<size_t>(group);
        EXPECT_GE(coverage.covered[g] * 100.0, coverage.total[g] * KanjiPercent)
            << CoverageReport(coverage);
    }
}

// Every glyph starts with a move; the traced kanji sit in the box the Hershey kanji used (grid x
// 17 to 116, y 19 to 118), beside the kana of the same face.
TEST_F(GeneratedFont, GlyphsAreWellFormedAndKanjiPlacedLikeTheHersheyKanji) {
    ForEachJisX0208([&](uint16_t code, JisGroup) {
        std::vector<uint16_t> words = Glyph(code);
        if (!words.empty()) {
            EXPECT_FALSE(model::DecodeStrokeWord(words[0]).draw) << std::hex << code;
        }
    });
    auto extent = [](uint16_t code) {
        std::array<int, 4> box{127, 127, 0, 0};
        for (uint16_t word : Glyph(code)) {
            model::StrokeWord step = model::DecodeStrokeWord(word);
            box = {std::min(box[0], step.x), std::min(box[1], step.y), std::max(box[2], step.x),
                   std::max(box[3], step.y)};
        }
        return box;
    };
    const std::array<int, 4> hershey = {17, 19, 116, 118};
    const std::array<int, 4> traced = extent(0x3441); // '漢'
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(traced[i], hershey[i], 12) << i;
    }
}

struct GeneratorRun {
    int status = -1;
    std::string out;
    std::string err;
};

GeneratorRun Generate(const fs::path& medians, const fs::path& strokeOrderFont,
                      const fs::path& output) {
    fs::path out = output.string() + ".out";
    fs::path err = output.string() + ".err";
    std::string command = std::string("'") +
                          (test_support::BinaryFolder() + "/tools/qfx_generator/qfx_generator") +
                          "' '" + test_support::CacheValue("CORVEX_HERSHEY_FONTS") + "' '" +
                          medians.string() + "' '" + strokeOrderFont.string() + "' '" +
                          output.string() + "' >'" + out.string() + "' 2>'" + err.string() + "'";
    int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(out), ReadText(err)};
}

// The build ran the generator once; a second run (its tracing threads keeping another pace)
// writes the same bytes, reports its coverage, names every kanji it left out, and judges the
// shape of every kanji it traced: drawn with the source's stroke width, a glyph must cover 85 %
// of the source's strokes and put at most 10 % of its ink beside them.
TEST_F(GeneratedFont, GeneratorWritesTheSameBytesEveryRunAndReportsCoverageAndShape) {
    fs::path folder = fs::path(::testing::TempDir()) / "qfx_generator";
    fs::create_directories(folder);
    GeneratorRun run =
        Generate(test_support::CacheValue("CORVEX_STROKE_MEDIANS"),
                 test_support::CacheValue("CORVEX_STROKE_ORDER_FONT"), folder / "again.QFX");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadText(folder / "again.QFX"), ReadText(FontFolder() / "R_N_T.QFX"));
    EXPECT_NE(run.out.find("JIS X 0208 level-1 kanji: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("JIS X 0208 level-2 kanji: "), std::string::npos) << run.out;
    ForEachJisX0208([&](uint16_t code, JisGroup group) {
        if (group != JisGroup::NonKanji && !HasGlyph(code)) {
            EXPECT_NE(run.out.find(JisToUtf8(code)), std::string::npos) << run.out;
        }
    });

    const auto [traced, failing] = ShapeReport(run.out);
    size_t failed = 0;
    for (size_t pos = 0; pos < failing.size(); ++failed) {
        NextCharacter(failing, pos);
    }
    std::printf("traced kanji: %d, failing the shape judge: %zu (%s)\n", traced, failed,
                failing.c_str());
    EXPECT_GT(traced, 6300);
    EXPECT_LE(static_cast<double>(failed) * 100, MaxFailingPercent * traced) << failing;
    for (size_t pos = 0; pos < CommonKanji.size();) {
        const std::string_view character = NextCharacter(CommonKanji, pos);
        EXPECT_EQ(failing.find(character), std::string::npos) << character;
    }
}

TEST(QfxGenerator, FailsLoudlyWithoutTheMediansOrTheStrokeOrderFont) {
    fs::path folder = fs::path(::testing::TempDir()) / "qfx_generator_missing_source";
    fs::create_directories(folder);
    const fs::path medians = test_support::CacheValue("CORVEX_STROKE_MEDIANS");
    const fs::path strokeOrder = test_support::CacheValue("CORVEX_STROKE_ORDER_FONT");
    std::ofstream(folder / "not_a_font.ttf") << "not a font";
    for (const auto& [name, mediansUsed, fontUsed] :
         {std::tuple{"no medians", folder / "absent", strokeOrder},
          std::tuple{"no stroke-order font", medians, folder / "absent.ttf"},
          std::tuple{"not a font", medians, folder / "not_a_font.ttf"}}) {
        SCOPED_TRACE(name);
        GeneratorRun run = Generate(mediansUsed, fontUsed, folder / "font.QFX");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("install-deps"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(folder / "font.QFX"));
    }
}

TEST(QfxGenerator, AcknowledgementShipsBesideTheFont) {
    std::string notice = ReadText(FontFolder() / "stroke_font_notice.txt");
    for (const char* words :
         {"Dr. A. V. Hershey", "James Hurt", "KanjiStrokeOrders", "Ulrich Apel",
          "the AAAA project and the Wadoku project",
          "3. Neither the name of the author may be used to endorse or promote products",
          "EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE.", "hanzi-writer-data",
          "ARPHIC PUBLIC LICENSE"}) {
        EXPECT_NE(notice.find(words), std::string::npos) << words;
    }
    EXPECT_NE(ReadText(FontFolder() / "ARPHICPL.TXT").find("ARPHIC PUBLIC LICENSE"),
              std::string::npos);
}

void StoreBe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    }
}

// An 8-bit grey PNG of the device's pixels, black where something was drawn.
void WritePng(const platform::RasterDevice& device, const fs::path& path) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < device.Height(); ++y) {
        raw.push_back(0); // no filter
        for (int x = 0; x < device.Width(); ++x) {
            raw.push_back(device.Pixel(x, y) == platform::White ? 255 : 0);
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    ASSERT_EQ(compress2(packed.data(), &packedSize, raw.data(), raw.size(), 9), Z_OK);
    packed.resize(packedSize);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        uint8_t length[4];
        uint8_t crc[4];
        StoreBe32(length, static_cast<uint32_t>(data.size()));
        StoreBe32(crc, static_cast<uint32_t>(crc32(0, body.data(), body.size())));
        png.insert(png.end(), length, length + 4);
        png.insert(png.end(), body.begin(), body.end());
        png.insert(png.end(), crc, crc + 4);
    };
    std::vector<uint8_t> header(13);
    StoreBe32(header.data(), static_cast<uint32_t>(device.Width()));
    StoreBe32(header.data() + 4, static_cast<uint32_t>(device.Height()));
    header[8] = 8; // bits per sample, grey, no interlace
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", {});
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

TEST_F(GeneratedFont, WritesASheetOfTheLevel1KanjiForAPerson) {
    constexpr int Columns = 60;
    constexpr int Cell = 32;
    std::vector<uint16_t> codes;
    ForEachJisX0208([&](uint16_t code, JisGroup group) {
        if (group == JisGroup::Level1Kanji) {
            codes.push_back(code);
        }
    });
    int rows = static_cast<int>(codes.size() + Columns - 1) / Columns;
    platform::RasterDevice sheet(Columns * Cell, rows * Cell);
    sheet.SelectPen(platform::Pen{});
    for (size_t i = 0; i < codes.size(); ++i) {
        int left = static_cast<int>(i % Columns) * Cell;
        int top = static_cast<int>(i / Columns) * Cell;
        for (uint16_t word : Glyph(codes[i])) {
            model::StrokeWord step = model::DecodeStrokeWord(word);
            int x = left + 2 + step.x * (Cell - 4) / 128;
            int y = top + 2 + (127 - step.y) * (Cell - 4) / 128;
            if (step.draw) {
                sheet.LineTo(x, y);
            } else {
                sheet.MoveTo(x, y);
            }
        }
    }
    fs::path path = fs::path(test_support::BinaryFolder()) / "stroke_font_level1_kanji.png";
    WritePng(sheet, path);
    EXPECT_GT(fs::file_size(path), 1000u) << path;
}

} // namespace
} // namespace qfx_generator
