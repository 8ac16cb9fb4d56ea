#include "exchange/text/euc_jp_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <iconv.h>
#include <optional>
#include <random>
#include <string>

namespace exchange {
namespace {

// iconv's EUC-JP to Shift-JIS follows the JIS X 0208 tables, the same ones the arithmetic
// conversion encodes; nullopt when iconv refuses the input.
std::optional<std::string> IconvEucToShiftJis(const std::string& euc) {
    iconv_t cd = iconv_open("SHIFT_JIS", "EUC-JP");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    char out[16];
    char* src = const_cast<char*>(euc.data());
    size_t srcLeft = euc.size();
    char* dst = out;
    size_t dstLeft = sizeof out;
    size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1) || srcLeft != 0) {
        return std::nullopt;
    }
    return std::string(out, dst);
}

TEST(EucToSjis, EveryJisX0208CharacterMatchesIconv) {
    int compared = 0;
    for (int first = 0xA1; first <= 0xFE; ++first) {
        for (int second = 0xA1; second <= 0xFE; ++second) {
            std::string euc{static_cast<char>(first), static_cast<char>(second)};
            std::optional<std::string> expected = IconvEucToShiftJis(euc);
            if (!expected || expected->size() != 2) {
                continue;
            }
            ASSERT_EQ(EucToSjis(euc), *expected) << std::hex << first << " " << second;
            ++compared;
        }
    }
    EXPECT_GT(compared, 6800);
}

TEST(EucToSjis, OtherBytes) {
    struct Case {
        std::string euc;
        std::string sjis;
    };
    const Case cases[] = {
        {"Layer-1", "Layer-1"},
        {"\xA4\xA2"
         "A",
         "\x82\xA0"
         "A"},                            // hiragana a
        {"\x8E\xB1\x8E\xDF", "\xB1\xDF"}, // half-width katakana
        {"\x8E"
         "A",
         "\x0E"
         "A"},                            // single shift without a kana byte
        {"\x90\xA4\xA2", "\x10\x82\xA0"}, // stray byte loses its top bit
        {"\xFF"
         "A",
         "\x7F"
         "A"},
        {"A\xA4", "A"}, // a lead byte at the end is dropped
        {"A\x8E", "A"},
        {std::string("\xA4\0\xA2", 3), ""}, // the text ends at NUL
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EucToSjis(c.euc), c.sjis);
    }
}

TEST(EucToSjis, OutputIsNeverLongerThanInput) {
    std::mt19937 random(99);
    std::uniform_int_distribution<int> byte(1, 255);
    for (int round = 0; round < 200; ++round) {
        std::string text(static_cast<size_t>(round), '\0');
        for (char& c : text) {
            c = static_cast<char>(byte(random));
        }
        EXPECT_LE(EucToSjis(text).size(), text.size());
    }
}

} // namespace
} // namespace exchange
