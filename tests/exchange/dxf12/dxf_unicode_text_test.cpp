// The viewer's decoders of DXF texts, and the order in which the group reader chooses them:
// EUC-JP first, then UTF-8 in files of release "AC1021", then Unicode escapes.

#include "exchange/dxf12/dxf_unicode_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exchange/dxf12/dxf_group_reader.h"
#include "tests/support/test_paths.h"

namespace exchange {
namespace {

// Code page 932 forms, as iconv's "CP932" gives them.
const std::string A = "\x82\xA0";             // あ U+3042
const std::string I = "\x82\xA2";             // い U+3044
const std::string Kanji = "\x8A\xBF\x8E\x9A"; // 漢字
const std::string Circled1 = "\x87\x40";      // ① U+2460, a vendor row
const std::string Wave = "\x81\x60";          // ～ U+FF5E
const std::string Hyo = "\x95\x5C";           // 表: its second byte is a backslash
const std::string Missing = "\x81\x48";       // ？
const std::string Mu = "\x83\xCA";            // μ
const std::string Degree = "\x81\x8B";        // °

TEST(DxfUnicodeText, Utf8TextsBecomeShiftJis) {
    const struct {
        std::string utf8;
        std::string sjis;
    } cases[] = {
        {"", ""},
        {"abc \\P 1.5", "abc \\P 1.5"},
        {"あい", A + I},
        {"漢字", Kanji},
        {"①～", Circled1 + Wave},
        {"表", Hyo},
        {"a\xF0\x9F\x98\x80z", "a" + Missing + "z"}, // no Shift-JIS form
        {"a\xFFz", "a" + Missing + "z"},             // not UTF-8
        {"\xE3\x81", Missing + Missing},             // cut inside a character
        {"\xC2\xB5\xC2\xB0", Mu + Degree},           // the micro sign's stand-in
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeDxfUtf8Text(c.utf8), c.sjis) << c.utf8;
    }
}

TEST(DxfUnicodeText, LongUtf8TextsAreCutAtACharacterBoundary) {
    std::string utf8;
    for (int i = 0; i < 1100; ++i) {
        utf8 += "あ";
    }
    // 1023 characters of two bytes fit into 2047 bytes; the 1024th would not.
    EXPECT_EQ(DecodeDxfUtf8Text(utf8).size(), 2046u);
    EXPECT_EQ(DecodeDxfUtf8Text("x" + utf8).size(), 2047u);
    EXPECT_EQ(DecodeDxfUtf8Text("x" + utf8).substr(2045), A);
}

TEST(DxfUnicodeText, UnicodeEscapesBecomeShiftJis) {
    const struct {
        std::string text;
        std::string decoded;
    } cases[] = {
        {"", ""},
        {"\\U+3042", A},
        {"x\\U+3042\\U+3044y", "x" + A + I + "y"},
        {"\\U+0041\\U+2460", "A" + Circled1},
        {"\\U+304", "\\U+304"},           // three digits: no escape
        {"\\U+30G2", "\\U+30G2"},         // not hexadecimal
        {"\\u+3042", "\\u+3042"},         // the U is upper case
        {"\\P\\U+3042", "\\P" + A},       // other backslashes are copied
        {"\\U+D800z", "z"},               // a surrogate half converts to nothing
        {"\\U+0E01z", Missing + "z"},     // no Shift-JIS form
        {"\\U+00B5\\U+00B0", Mu + Degree},  // the micro sign's stand-in
        {Hyo + "U+3042", Hyo + "U+3042"}, // the second byte of 表 starts no escape
        {"\x95", "\x95"},                 // a lead byte at the end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeDxfUnicodeEscapes(c.text), c.decoded) << c.text;
    }
}

struct Decoding {
    bool euc = false;
    bool viewer = true;
    bool escapes = false;
};

// The values of the groups with code 1 after the header's version, as the reader decodes them.
std::vector<std::string> TextValues(DxfByteSource& source, const Decoding& decoding) {
    DxfGroupReader reader(source);
    reader.SetDxfInEucOnly(decoding.euc);
    reader.SetViewerTextDecoding(decoding.viewer, decoding.escapes);
    std::vector<std::string> values;
    DxfGroup group;
    while (reader.ReadDxfGroup(group) == DxfGroupStatus::Read) {
        if (group.code == 1) {
            values.push_back(group.text);
        }
    }
    return values;
}

std::vector<std::string> TextValues(const std::string& text, const Decoding& decoding) {
    DxfMemorySource source(text);
    return TextValues(source, decoding);
}

TEST(DxfUnicodeText, TheGroupReaderChoosesTheDecoderInOrder) {
    const std::string escaped = "0\nTEXT\n1\n\\U+3042\n1000\n\\U+3042\n";
    const std::string utf8 = "9\n$ACADVER\n1\nAC1021\n0\nTEXT\n1\nあ\n";
    using Values = std::vector<std::string>;
    EXPECT_EQ(TextValues(escaped, {false, true, true}), Values{A});
    EXPECT_EQ(TextValues(escaped, {false, true, false}), Values{"\\U+3042"});
    EXPECT_EQ(TextValues(escaped, {false, false, true}), Values{"\\U+3042"}) << "engine";
    EXPECT_EQ(TextValues(utf8, {false, true, false}), (Values{"AC1021", A}));
    EXPECT_EQ(TextValues(utf8, {false, true, true}), (Values{"AC1021", A}));
    // The main program decodes UTF-8 files too: release 2007 and later hold nothing else.
    EXPECT_EQ(TextValues(utf8, {false, false, false}), (Values{"AC1021", A})) << "engine";
    EXPECT_EQ(TextValues("9\n$ACADVER\n1\nAC1032\n0\nTEXT\n1\nあ\n", {}), (Values{"AC1032", A}));
    // Older files are read from the code page their header names.
    EXPECT_EQ(TextValues("9\n$DWGCODEPAGE\n3\nANSI_1252\n0\nTEXT\n1\n45\xB0\n", {}),
              (Values{"45\x81\x8B"}));
    // EUC-JP takes precedence: the UTF-8 bytes are read as EUC, not as UTF-8.
    EXPECT_NE(TextValues(utf8, {true, true, true})[1], A);
    // The version holds from its group on, not before.
    EXPECT_EQ(TextValues("1\nあ\n1\nAC1021\n1\nあ\n", {}), (Values{"あ", "AC1021", A}));
}

TEST(DxfUnicodeText, FilesWrittenByEzdxfDecode) {
    const std::string folder = test_support::TestDataFolder() + "/exchange/dxf12/";
    const std::string expected = A + I + Kanji + Circled1;
    for (const char* name : {"dxf_text_r2007.dxf", "dxf_text_r2000.dxf"}) {
        DxfFileSource source;
        ASSERT_TRUE(source.Open(folder + name)) << name;
        const std::vector<std::string> values = TextValues(source, {false, true, true});
        EXPECT_NE(std::find(values.begin(), values.end(), expected), values.end()) << name;
    }
    DxfFileSource source;
    ASSERT_TRUE(source.Open(folder + "dxf_text_r2000.dxf"));
    const std::vector<std::string> asRead = TextValues(source, {false, true, false});
    EXPECT_NE(std::find(asRead.begin(), asRead.end(), "\\U+3042\\U+3044\\U+6f22\\U+5b57\\U+2460"),
              asRead.end());
}

} // namespace
} // namespace exchange
