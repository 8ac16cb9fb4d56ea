#include "platform/cp932.h"

#include <gtest/gtest.h>

using platform::Cp932ToUtf8;
using platform::Utf8ToCp932;

TEST(Cp932, BackslashStaysBackslashAndKanaConvert) {
    // 0x5C must stay a backslash (SHIFT_JIS would make it a yen sign); 0x8140 is the
    // full-width space; 0xB1 a half-width katakana; 0x8740 a vendor row character.
    const std::string cp932 = "\x5C\x81\x40\xB1\x87\x40";
    auto utf8 = Cp932ToUtf8(cp932);
    ASSERT_TRUE(utf8);
    EXPECT_EQ(*utf8, "\\\u3000\uFF71\u2460");
    auto back = Utf8ToCp932(*utf8);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, cp932);
}

TEST(Cp932, InvalidInputIsRefusedOrReplaced) {
    EXPECT_FALSE(Cp932ToUtf8("A\x81"));
    EXPECT_FALSE(Utf8ToCp932("\xF0\x9F\x98\x80"));
    EXPECT_EQ(platform::Cp932ToUtf8Lossy("A\x81"), "A\uFFFD");
    EXPECT_EQ(platform::Cp932ToUtf8Lossy("\xA0Z"), "\uFFFDZ");
}

TEST(Cp932, LeadByteRangesMatchTheCodePage) {
    for (int c = 0; c < 256; ++c) {
        const std::string single(1, static_cast<char>(c));
        const bool lead = platform::IsCp932LeadByte(static_cast<unsigned char>(c));
        const bool halfWidthKana = c >= 0xA1 && c <= 0xDF;
        if (lead) {
            EXPECT_FALSE(Cp932ToUtf8(single)) << "a lead byte alone is an incomplete character: " << c;
        } else if (c < 0x80 || halfWidthKana) {
            EXPECT_TRUE(Cp932ToUtf8(single)) << c;
        }
    }
}
