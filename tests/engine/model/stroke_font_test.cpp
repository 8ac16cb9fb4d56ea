/*
 * Checks the stroke font from its index arithmetic up to the font held in global state. The first
 * tests build a font image in memory, let a StrokeFont adopt it and read glyphs back as lists of
 * 16-bit words. The fixture tests write such an image to a temporary file and load it into the
 * global font, which also resets the layer display table. Entries that cannot be read come back as
 * a default square. The last test reads a font file from the build folder.
 */
#include "engine/model/stroke_font.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/model/drawing_state.h"
#include "engine/model/shift_jis_text.h"
#include "platform/byte_order.h"
#include "tests/engine/model/drawing_test_support.h"
#include "tests/support/test_paths.h"

namespace model {
namespace {

using testing::RecordingHost;

// A font image with an index and the given word lists placed after it, one entry per code.
struct SyntheticFont {
    std::vector<uint8_t> image = std::vector<uint8_t>(StrokeFontIndexBytes);

    // The looked-up offset is dereferenced unchecked, so the code must lie inside the index:
    // 0x2121 works, 0x7821 does not.
    void SetEntry(uint16_t code, uint32_t offset, uint32_t count) {
        platform::StoreLe32(image.data() + *StrokeFontEntryOffset(code),
                            StrokeEntry(offset, count));
    }
    void AddGlyph(uint16_t code, const std::vector<uint16_t>& words) {
        // The entry comes before the words, because the image size at this moment is the byte
        // offset of the glyph's first word. Offsets count bytes from the start of the image, index
        // included; the count is in words.
        SetEntry(code, static_cast<uint32_t>(image.size()), static_cast<uint32_t>(words.size()));
        for (uint16_t word : words) {
            image.push_back(static_cast<uint8_t>(word));
            image.push_back(static_cast<uint8_t>(word >> 8));
        }
    }
};

std::vector<uint16_t> Glyph(const StrokeFont& font, uint16_t code) {
    std::array<uint16_t, MaxStrokeGlyphWords> buffer{};
    size_t count = font.CopyGlyph(code, buffer);
    return {buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count)};
}

const std::vector<uint16_t> Square(DefaultStrokeGlyph.begin(), DefaultStrokeGlyph.end());

TEST(StrokeFontIndex, EntryOffsetFollowsRowsOf94Cells) {
    struct Case {
        uint16_t code;
        std::optional<uint32_t> offset;
    };
    // An entry takes 4 bytes and its number is (high byte - 0x21) * 94 + (low byte - 0x20). For
    // 0x7726 that is 86 * 94 + 6 = 8090, and for 0x777E it is 86 * 94 + 94 = 8178, at byte 32712.
    const Case cases[] = {
        {0x2121, 4},            // entry 1
        {0x2221, 4 * 95},       // the next row starts 94 entries later
        {0x217E, 4 * 94},       // last cell of the first row
        {0x2120, 0},            // entry 0, which no character uses
        {0x7726, 4 * 8090},     // a code of the last row
        {0x777E, 32712},        // the last entry
        {0x7821, std::nullopt}, // beyond the index
        {0x211F, std::nullopt}, // below the first code
        {0x0041, std::nullopt},
        {0xFFFF, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrokeFontEntryOffset(c.code), c.offset) << std::hex << c.code;
    }
}

TEST(StrokeFontWords, DecodeIntoPointsMovesDrawsAndArcs) {
    struct Case {
        uint16_t word;
        StrokeWord step;
    };
    // The low 7 bits hold x, the next 7 bits y, bit 14 marks an arc and bit 15 a draw. In 0x9850
    // bit 15 is set, the low bits give 0x50 = 80 and those above them 0x30 = 48.
    const Case cases[] = {
        {0x1830, {48, 48, false, false}},   {0x9850, {80, 48, true, false}},
        {0xA850, {80, 80, true, false}},    {0xC000 | (5 << 7) | 7, {7, 5, true, true}},
        {0x4000 | 3, {3, 0, false, false}}, // the arc bit means nothing on a move
        {0xBFFF, {127, 127, true, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeStrokeWord(c.word), c.step) << std::hex << c.word;
        // Decoding drops the arc bit of a move, so 0x4003 would encode back as 0x0003 and cannot
        // make the round trip.
        if (!(c.word & StrokeDrawBit) && (c.word & StrokeArcBit)) {
            continue;
        }
        EXPECT_EQ(EncodeStrokeWord(c.step), c.word) << std::hex << c.word;
    }
}

TEST(StrokeFont, CopiesTheWordsOfAnEntry) {
    SyntheticFont synthetic;
    synthetic.AddGlyph(0x2121, {0x1830, 0x9850});
    synthetic.AddGlyph(0x2221, {0x0000, 0xBFFF, 0x8000});
    StrokeFont font;
    font.Adopt(synthetic.image);

    EXPECT_EQ(Glyph(font, 0x2121), (std::vector<uint16_t>{0x1830, 0x9850}));
    EXPECT_EQ(Glyph(font, 0x2221), (std::vector<uint16_t>{0x0000, 0xBFFF, 0x8000}));
}

TEST(StrokeFont, MissingOrBrokenEntriesGiveTheDefaultSquare) {
    SyntheticFont synthetic;
    // This glyph goes in first, since the entries below take their offsets from the final image
    // size. At size - 2 there is room for one word where the entry claims two.
    synthetic.AddGlyph(0x2330, {0x1830, 0x9850});
    synthetic.SetEntry(0x2122, 0, 0);                                                 // empty glyph
    synthetic.SetEntry(0x2123, static_cast<uint32_t>(synthetic.image.size()), 1);     // at the end
    synthetic.SetEntry(0x2124, static_cast<uint32_t>(synthetic.image.size() - 2), 2); // runs past
    synthetic.SetEntry(0x2125, 0xFFFFFF, 1);
    StrokeFont font;
    font.Adopt(synthetic.image);

    // A count of zero is a valid blank glyph and gives no words, unlike the unusable entries after
    // it, which give the square.
    EXPECT_TRUE(Glyph(font, 0x2122).empty());
    EXPECT_EQ(Glyph(font, 0x2123), Square);
    EXPECT_EQ(Glyph(font, 0x2124), Square);
    EXPECT_EQ(Glyph(font, 0x2125), Square);
    EXPECT_EQ(Glyph(font, 0x7821), Square);
    EXPECT_EQ(Glyph(font, 0x0041), Square);
    EXPECT_EQ(Glyph(StrokeFont(), 0x2330), Square);
}

TEST(StrokeFont, ImageShorterThanTheIndexReadsOnlyWholeEntries) {
    SyntheticFont synthetic;
    // Entry 1 takes bytes 4 to 7 and entry 2 bytes 8 to 11. The entry is written before the cut
    // because SetEntry stores into the image at that offset.
    synthetic.SetEntry(0x2121, 0, 0);
    synthetic.image.resize(10); // entry 1 whole, entry 2 cut
    StrokeFont font;
    font.Adopt(synthetic.image);

    EXPECT_TRUE(Glyph(font, 0x2121).empty());
    EXPECT_EQ(Glyph(font, 0x2122), Square);
}

class StrokeFontLoad : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDrawingState();
        // The font is global and outlives a test. One left loaded would keep Load from reading
        // this test's file.
        FreeStrokeFont();
        InstallDrawingHost(&m_host);
        m_path = std::filesystem::path(::testing::TempDir()) / "stroke_font_load.QFX";
        std::filesystem::remove(m_path);
    }
    void TearDown() override {
        FreeStrokeFont();
        // The host is a member of this fixture, so the global pointer to it is cleared before the
        // fixture is destroyed.
        InstallDrawingHost(nullptr);
        std::filesystem::remove(m_path);
    }
    void WriteFont(const std::vector<uint8_t>& image) {
        std::ofstream file(m_path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(image.data()),
                   static_cast<std::streamsize>(image.size()));
    }
    int Load() {
        return LoadStrokeFont(m_path,
                              [this](std::string_view text) { m_messages.emplace_back(text); });
    }

    RecordingHost m_host;
    std::filesystem::path m_path;
    std::vector<std::string> m_messages;
};

TEST_F(StrokeFontLoad, ReadsTheFileOnceAndResetsTheLayerTable) {
    SyntheticFont synthetic;
    synthetic.AddGlyph(0x2422, {0x1830, 0x9850});
    WriteFont(synthetic.image);
    LayerDisplayTable& table = GlobalDrawingState().document.layerDisplay;
    table.layerFlags.fill(0);

    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(GlobalStrokeFont().LoadedSize(), synthetic.image.size());
    EXPECT_EQ(table.layerFlags[5], AllDisplayFlags);
    // Position is the inverse of order: layer 64 comes first in the order, so its position is 0.
    EXPECT_EQ(table.order[0], 64);
    EXPECT_EQ(table.order[LayerCount - 1], MainLayer);
    EXPECT_EQ(table.position[64], 0);
    ASSERT_EQ(LoadStrokeGlyph(0x2422), 2);
    EXPECT_EQ(StrokeGlyphWords(2)[1], 0x9850);

    // With the file gone, the second load can succeed only from the font in memory. The layer
    // table is reset all the same, so that step does not depend on reading the file.
    std::filesystem::remove(m_path);
    table.layerFlags.fill(0);
    EXPECT_EQ(Load(), 0);
    EXPECT_EQ(table.layerFlags[5], AllDisplayFlags);
    EXPECT_EQ(LoadStrokeGlyph(0x2422), 2);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_TRUE(m_host.m_errors.empty());
}

TEST_F(StrokeFontLoad, MissingFileIsReportedWithItsPath) {
    EXPECT_EQ(Load(), 1);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].rfind(m_path.string() + "\n", 0), 0u);
    EXPECT_EQ(GlobalStrokeFont().LoadedSize(), 0u);
    EXPECT_EQ(LoadStrokeGlyph(0x2422), DefaultStrokeGlyph.size());
}

TEST_F(StrokeFontLoad, EmptyFileIsTheMemoryError) {
    WriteFont({});
    EXPECT_EQ(Load(), 1);
    // An empty file is reported differently from a missing one: an error number goes to the host
    // and nothing to the message callback.
    EXPECT_EQ(m_host.m_errors, std::vector<int>{-11});
    EXPECT_TRUE(m_messages.empty());
}

TEST(GeneratedStrokeFont, HasLatinFullWidthKanaAndKanjiGlyphs) {
    std::filesystem::path path =
        std::filesystem::path(test_support::BinaryFolder()) / "share/corvex/R_N_T.QFX";
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
    StrokeFont font;
    font.Adopt(image);

    const uint16_t codes[] = {
        HalfWidthToJis('A'),   // the glyph of a single-byte 'A'
        SjisToJis(0x82, 0x60), // full-width 'Ａ'
        SjisToJis(0x82, 0xA0), // hiragana 'あ'
        HalfWidthToJis(0xB1),  // half-width katakana 'ｱ'
        SjisToJis(0x93, 0xFA), // kanji '日'
        SjisToJis(0x8A, 0xBF), // kanji '漢'
        SjisToJis(0x8D, 0x4C), // '広', a form Japan alone simplified
        SjisToJis(0x8A, 0x43), // '海', whose Japanese form differs from the Chinese one
    };
    for (uint16_t code : codes) {
        std::vector<uint16_t> words = Glyph(font, code);
        ASSERT_FALSE(words.empty()) << std::hex << code;
        // The square here would mean that the code had no usable entry. The first word has to be a
        // move, since a stroke needs a starting point.
        EXPECT_NE(words, Square) << std::hex << code;
        EXPECT_FALSE(DecodeStrokeWord(words[0]).draw) << std::hex << code;
    }
    EXPECT_EQ(HalfWidthToJis('A'), SjisToJis(0x82, 0x60));
    EXPECT_TRUE(Glyph(font, HalfWidthToJis(' ')).empty());
}

} // namespace
} // namespace model
