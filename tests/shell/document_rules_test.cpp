/*
 * Checks the rules for a document's title, path and file extension by comparing the results of
 * plain calls with literals, with no fixture or state shared between the tests.
 */
#include "shell/document_rules.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(DocumentRules, TitleSuffixTakesTheTextInTheLastParentheses) {
    EXPECT_EQ(GetTitleSuffix("abc(def)"), "def");
    // Both parentheses are present but in the wrong order, which counts as no suffix, just like a
    // title without any.
    EXPECT_EQ(GetTitleSuffix("abc)def("), std::nullopt);
    EXPECT_EQ(GetTitleSuffix("abc"), std::nullopt);
    EXPECT_EQ(SetTitleSuffix("abc(def)", "x"), "abc(x)");
    EXPECT_EQ(SetTitleSuffix("abc", "x"), "abc(x)");
}

TEST(DocumentRules, HandOverPdfAndSpreadsheetPathsLeaveTheDocumentUntitled) {
    struct Case {
        const char* path;
        bool keepPath;
    };
    // The mixed letter cases pin that names and extensions match regardless of case; the .vkt row
    // is the contrast that keeps its path.
    const Case cases[] = {
        {"/d/$O$U$T$.VK~", false}, {"/d/$o$u$t$.zm~", false}, {"/d/plan.PDF", false},
        {"/d/plan.xls", false},    {"/d/plan.XLSX", false},   {"/d/plan.vkt", true},
    };
    for (const Case& c : cases) {
        PathTitle rule = TitleForPath(c.path, true, false);
        EXPECT_EQ(rule.keepPath, c.keepPath) << c.path;
        if (!c.keepPath) {
            EXPECT_EQ(rule.title, "無題") << c.path;
            EXPECT_FALSE(rule.addToRecent) << c.path;
        }
    }
    // For a kept path only the last argument differs here: true gives the whole path as title,
    // false gives none.
    EXPECT_EQ(TitleForPath("/d/plan.vkt", true, true).title, "/d/plan.vkt");
    EXPECT_EQ(TitleForPath("/d/plan.vkt", true, false).title, std::nullopt);
}

TEST(DocumentRules, FileTypeCodesGiveTheirExtensions) {
    EXPECT_EQ(FileTypeExtension(1), "VKT");
    EXPECT_EQ(FileTypeExtension(5), "DXF");
    EXPECT_EQ(FileTypeExtension(104), "PDF");
    // Codes without an extension, 0 and 12 here, give the wildcard rather than an empty string.
    EXPECT_EQ(FileTypeExtension(0), "*.*");
    EXPECT_EQ(FileTypeExtension(12), "*.*");
}

} // namespace
} // namespace shell
