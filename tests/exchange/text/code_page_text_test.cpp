#include "exchange/text/code_page_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using exchange::CodePageText;

TEST(CodePageText, NamedCodePagesConvertIntoCodePage932) {
    struct Case {
        CodePageText codePage;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        // Degree, plus-minus; the euro sign (0x80, a lead byte to code page 932) is missing.
        {CodePageText::FromDxfName("ANSI_1252"), "45\xB0 \xB1 \x80",
         "45\x81\x8B \x81\x7D \\U+20AC"},
        {CodePageText::FromDxfName("ansi_1252"), "\xB0", "\x81\x8B"},
        {CodePageText::FromDwgNumber(30), "\xB0", "\x81\x8B"},
        {CodePageText::FromDxfName("ANSI_1251"), "\xC0", "\x84\x40"}, // Cyrillic A
        {CodePageText::FromDwgNumber(32), "\xE1", "\x83\xBF"},        // Greek alpha
        {CodePageText::FromDxfName("dos850"), "\xF8", "\x81\x8B"},    // degree sign
        // Code page 932, ASCII and names no converter knows keep the bytes.
        {CodePageText::FromDxfName("ANSI_932"), "\x93\xFA", "\x93\xFA"},
        {CodePageText::FromDwgNumber(38), "\x93\xFA", "\x93\xFA"},
        {CodePageText::FromDxfName("ascii"), "\xB0", "\xB0"},
        {CodePageText::FromDxfName("NO_SUCH_PAGE"), "\xB0", "\xB0"},
        {CodePageText::FromDwgNumber(999), "\xB0", "\xB0"},
        {CodePageText(), "\xB0", "\xB0"},
        // UTF-8, with a byte that is no UTF-8 and a character outside the basic plane.
        {CodePageText::Utf8(), "\xE6\x97\xA5\xE6\x9C\xAC", "\x93\xFA\x96\x7B"},
        {CodePageText::Utf8(),
         "a\xFF"
         "b",
         "a\\U+FFFDb"},
        {CodePageText::Utf8(), "\xF0\x9F\x98\x80", "\\U+D83D\\U+DE00"},
        // A byte a double-byte code page cannot start with does not stop the text.
        {CodePageText::FromDxfName("ANSI_936"),
         "\xFF"
         "A",
         "\\U+FFFDA"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.codePage.ToCp932(c.in), c.out) << c.in;
    }
    EXPECT_TRUE(CodePageText::FromDxfName("dos932").KeepsBytes());
    EXPECT_FALSE(CodePageText::FromDxfName("ANSI_1250").KeepsBytes());
}

TEST(CodePageText, ReleasesFrom2007OnAreUtf8) {
    for (const char* version : {"AC1021", "AC1024", "AC1027", "AC1032"}) {
        EXPECT_TRUE(exchange::IsUtf8DxfVersion(version)) << version;
    }
    for (const char* version : {"AC1009", "AC1015", "AC1018", "AC10", "ACxxxx", ""}) {
        EXPECT_FALSE(exchange::IsUtf8DxfVersion(version)) << version;
    }
}

} // namespace
