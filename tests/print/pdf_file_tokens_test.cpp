/*
 * Writes short byte strings to a scratch file and reads them back through PdfInputFile, token by
 * token or line by line. The token cases fix what is decoded, such as escapes in names and
 * strings, and what stays as spelled, such as hex strings. The remaining cases fix the return
 * values and what a small capacity does to long input.
 */
#include "print/pdf_file_tokens.h"

#include "print/pdf_input_file.h"
#include "tests/print/pdf_test_support.h"

#include <gtest/gtest.h>

namespace {

using print::PdfInputFile;
using print::ReadPdfFileToken;
using print::ReadPdfLine;

// Collects tokens until the reader returns zero or less, so an empty token ends the list just as
// the end of the file does.
std::vector<std::string> Tokens(const std::string& bytes, size_t capacity = 10000) {
    print_test::ScratchFolder folder;
    std::string path = folder.Sub("tokens.pdf");
    print_test::WriteWholeFile(path, bytes);
    PdfInputFile file;
    EXPECT_TRUE(file.Open(path));
    std::vector<std::string> tokens;
    std::string token;
    while (ReadPdfFileToken(file, token, capacity) > 0) {
        tokens.push_back(token);
    }
    return tokens;
}

TEST(PdfFileTokens, TokensOfEachKind) {
    struct Case {
        std::string input;
        std::vector<std::string> tokens;
    };
    // In strings, \101 is an octal A, and \q, having no meaning, loses its backslash. An octal
    // escape takes at most three digits, so \0001 is a zero byte and then a 1; the expected text
    // needs its explicit length of 4 to get past that byte. A missing closing parenthesis is
    // added.
    const Case cases[] = {
        {"<< /Type /Page >>", {"<<", "/Type", "/Page", ">>"}},
        {"[1 2.5 -3]", {"[", "1", "2.5", "-3", "]"}},
        {"(a (nested) string) next", {"(a (nested) string)", "next"}},
        {"(\\101\\102\\q\\n)", {"(ABq\n)"}},
        {"(\\0001)",
         {std::string("(\0"
                      "1)",
                      4)}},
        {"(\\(\\)\\\\)", {"(()\\)"}},
        {"<414>", {"<414>"}},
        {"<41 42>", {"<41 42>"}},
        {"/Name#20With#41/Next", {"/Name WithA", "/Next"}},
        {"/Bad#4G", {"/Bad#4G"}},
        {"% a comment\n12 0 Td", {"12", "0", "Td"}},
        {"1 0 R/Key<</A 1>>", {"1", "0", "R", "/Key", "<<", "/A", "1", ">>"}},
        {"word) more", {"word)", "more"}},
        {"(unterminated", {"(unterminated)"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tokens(c.input), c.tokens) << c.input;
    }
}

TEST(PdfFileTokens, LoneClosingBracketIsAnEmptyToken) {
    print_test::ScratchFolder folder;
    std::string path = folder.Sub("t.pdf");
    print_test::WriteWholeFile(path, "> x");
    PdfInputFile file;
    ASSERT_TRUE(file.Open(path));
    std::string token;
    // The result is 0 although an x follows, so a loop that runs while the result is positive
    // stops here.
    EXPECT_EQ(ReadPdfFileToken(file, token, 100), 0);
}

TEST(PdfFileTokens, LongTokensAreCutToTheCapacity) {
    std::vector<std::string> tokens =
        Tokens(std::string(50, 'w') + " /" + std::string(50, 'n'), 20);
    ASSERT_GE(tokens.size(), 2u);
    // A capacity of 20 yields 17 characters, three fewer than given.
    EXPECT_EQ(tokens[0], std::string(17, 'w'));
    EXPECT_EQ(tokens.back().size() <= 17u, true);
}

TEST(PdfFileTokens, LinesSkipBlankLinesAndNeedATerminator) {
    print_test::ScratchFolder folder;
    std::string path = folder.Sub("lines.pdf");
    // Covers the three line ends: CR LF after the first line, a lone CR after the second, and
    // blank lines in front. The last text has no line end and is refused with -1.
    print_test::WriteWholeFile(path, "\r\n\nfirst line\r\nsecond\rlast without end");
    PdfInputFile file;
    ASSERT_TRUE(file.Open(path));
    std::string line;
    EXPECT_EQ(ReadPdfLine(file, line, 100), 10);
    EXPECT_EQ(line, "first line");
    EXPECT_EQ(ReadPdfLine(file, line, 100), 6);
    EXPECT_EQ(line, "second");
    EXPECT_EQ(ReadPdfLine(file, line, 100), -1);
}

TEST(PdfFileTokens, AnOverlongLineLeavesTheRestForTheNextRead) {
    print_test::ScratchFolder folder;
    std::string path = folder.Sub("long.pdf");
    print_test::WriteWholeFile(path, "abcdefghij\n");
    PdfInputFile file;
    ASSERT_TRUE(file.Open(path));
    std::string line;
    // A capacity of 5 gives four characters. The next read starts at the fifth, so the 4 and 6
    // characters together make up the whole line.
    EXPECT_EQ(ReadPdfLine(file, line, 5), 4);
    EXPECT_EQ(line, "abcd");
    EXPECT_EQ(ReadPdfLine(file, line, 100), 6);
    EXPECT_EQ(line, "efghij");
}

} // namespace
