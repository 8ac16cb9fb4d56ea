/*
 * Checks how content stream bytes are split into tokens, by running CPdfObject's scanner over
 * short strings. The table cases and the zero-byte case collect their tokens through ScanAll; the
 * last test calls the scanner directly to see the returned length, the cut and the next position.
 */
#include "print/pdf_items.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> ScanAll(const std::string& content) {
    print::CPdfObject object;
    object.SetScanBuffer(reinterpret_cast<const uint8_t*>(content.data()), content.size());
    std::vector<std::string> tokens;
    std::string token;
    int64_t next = 0;
    // Start 0 scans from the beginning, -1 goes on after the previous token. A length of 0 is
    // still a token, as "> x" shows, so only a negative result ends the loop.
    for (int64_t start = 0; object.ScanContentToken(start, token, 1000, next) >= 0; start = -1) {
        tokens.push_back(token);
    }
    return tokens;
}

TEST(PdfContentScanner, TokensOfContentStreams) {
    struct Case {
        std::string input;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"% comment line\n12 0 Td", {"12", "0", "Td"}},
        {"(x) Tjabc", {"(x)", "Tj", "abc"}},
        {"/F1 12 Tf", {"/F1", "12", "Tf"}},
        {"1 0 0 1 50 60 cm", {"1", "0", "0", "1", "50", "60", "cm"}},
        {"q 0.5 g BT ET Q", {"q", "0.5", "g", "BT", "ET", "Q"}},
        {"[(A) -120 (B)] TJ", {"[", "(A)", "-120", "(B)", "]", "TJ"}},
        {"<0041> Tj", {"<0041>", "Tj"}},
        {"<< /MCID 0 >> BDC", {"<<", "/MCID", "0", ">>", "BDC"}},
        {"(a\\(b\\)\\101\\t) '", {"(a(b)A\t)", "'"}},
        {"/A#42c", {"/ABc"}},
        {"1 2 m 3 4 l S f* B*", {"1", "2", "m", "3", "4", "l", "S", "f*", "B*"}},
        {"beginbfchar", {"b", "eginbfchar"}},
        {"% only a comment", {}},
        {"> x", {"", "x"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScanAll(c.input), c.tokens) << c.input;
    }
}

TEST(PdfContentScanner, StringsKeepTheirZeroBytes) {
    // The explicit 9 is needed, since a length taken from the literal would stop at its first zero
    // byte.
    std::string content("(\0A\0B) Tj", 9);
    std::vector<std::string> tokens = ScanAll(content);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0], std::string("(\0A\0B)", 6));
}

TEST(PdfContentScanner, TokensAreCutToTheCapacityAndPositionsCarryOn) {
    std::string content = "/LongName 7 Td";
    print::CPdfObject object;
    object.SetScanBuffer(reinterpret_cast<const uint8_t*>(content.data()), content.size());
    std::string token;
    int64_t next = 0;
    // Capacity 5 leaves four characters, yet next is 9, past the whole name, so the cut-off rest
    // never turns up as a token.
    EXPECT_EQ(object.ScanContentToken(0, token, 5, next), 4);
    EXPECT_EQ(token, "/Lon");
    EXPECT_EQ(next, 9);
    EXPECT_EQ(object.ScanContentToken(-1, token, 5, next), 1);
    EXPECT_EQ(token, "7");
    EXPECT_EQ(object.ScanContentToken(0, token, 100, next), 9);
    EXPECT_EQ(token, "/LongName");
}

} // namespace
