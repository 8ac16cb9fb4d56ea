#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "tests/exchange/dxf12/dxf_import_test_support.h"
#include "tests/support/test_paths.h"

namespace exchange {
namespace {

using testing::DxfImportTest;
using testing::DxfText;
using testing::Groups;
using testing::Section;

Groups Mtext(const std::string& text, const std::string& attachment, const Groups& more = {}) {
    Groups groups = {{0, "MTEXT"}, {10, "10"}, {20, "50"}, {40, "2"}, {71, attachment}};
    groups.insert(groups.end(), more.begin(), more.end());
    groups.push_back({1, text});
    return groups;
}

class DxfMtextTest : public DxfImportTest {
protected:
    std::vector<std::string> Read(const Groups& entities, const DxfReadOptions& options = {}) {
        EXPECT_EQ(Import(DxfText({Section("ENTITIES", entities)}), options), DxfReadDone);
        return Imported();
    }
};

struct MtextCase {
    Groups entity;
    std::vector<std::string> lines;
};

TEST_F(DxfMtextTest, MakesOneTextPerParagraphPlacedByTheAttachmentPoint) {
    const std::string head = "text pen=1 layer=0 flags=0 ";
    const std::string size = " w=2 h=2 sp=0 ";
    const std::vector<MtextCase> cases = {
        {Mtext("{\\fArial|b0;abc}", "1"),
         {head + "(10,47.2)" + size + "dir=0 slant=0 \"ａｂｃ\"", "sep"}},
        {Mtext("AB\\PCD", "1"),
         {head + "(10,47.2)" + size + "dir=0 slant=0 \"ＡＢ\"",
          head + "(10,43.8)" + size + "dir=0 slant=0 \"ＣＤ\"", "sep"}},
        {Mtext("AB", "9"), {head + "(6,50)" + size + "dir=0 slant=0 \"ＡＢ\"", "sep"}},
        {Mtext("AB\\PCD", "5"),
         {head + "(8,50.3)" + size + "dir=0 slant=0 \"ＡＢ\"",
          head + "(8,46.9)" + size + "dir=0 slant=0 \"ＣＤ\"", "sep"}},
        {Mtext("A", "1", {{50, "90"}}),
         {head + "(12.8,50)" + size + "dir=90 slant=0 \"Ａ\"", "sep"}},
        {Mtext("%%c10\\U+2460\\U+1234", "1"),
         {head + "(10,47.2)" + size + "dir=0 slant=0 \"φ１０①？\"", "sep"}},
        {Mtext("\\P", "1"), {}},
    };
    for (const MtextCase& c : cases) {
        SCOPED_TRACE(c.entity.back().value);
        EXPECT_EQ(Read(c.entity), c.lines);
    }
}

// Paragraph texts carried under the name "blockMTEXT" read as MTEXT, beside it in one section.
TEST_F(DxfMtextTest, BlockMtextReadsAsMtext) {
    Groups entities = Mtext("AB", "1");
    Groups copied = Mtext("CD\\PEF", "9", {{62, "3"}});
    copied.front().value = "blockMTEXT";
    entities.insert(entities.end(), copied.begin(), copied.end());
    const std::string size = " w=2 h=2 sp=0 dir=0 slant=0 ";
    EXPECT_EQ(Read(entities), (std::vector<std::string>{
                                  "text pen=1 layer=0 flags=0 (10,47.2)" + size + "\"ＡＢ\"", "sep",
                                  "text pen=3 layer=0 flags=0 (6,53.4)" + size + "\"ＣＤ\"",
                                  "text pen=3 layer=0 flags=0 (6,50)" + size + "\"ＥＦ\"", "sep"}));
}

TEST_F(DxfMtextTest, VerticalStyleMakesVerticalTextsOnTheColumnsCentreLine) {
    Groups style = {{0, "TABLE"}, {2, "STYLE"}, {0, "STYLE"}, {2, "V"},
                    {70, "4"},    {40, "0"},    {41, "1"},    {0, "ENDTAB"}};
    Groups entity = Mtext("AB", "1", {{7, "V"}});
    ASSERT_EQ(Import(DxfText({Section("TABLES", style), Section("ENTITIES", entity)})),
              DxfReadDone);
    EXPECT_EQ(Imported(), (std::vector<std::string>{"text pen=1 layer=0 flags=1 (9,47.2) w=2 h=2 "
                                                    "sp=0 dir=0 slant=0 \"ＡＢ\"",
                                                    "sep"}));
}

TEST_F(DxfMtextTest, StackingCodesOutsideDimensionsStayTextWithoutTheirSemicolon) {
    DxfReadOptions options;
    options.keepSingleByte = true;
    EXPECT_EQ(
        Read(Mtext("1\\S2^3;", "1"), options),
        (std::vector<std::string>{
            "text pen=1 layer=0 flags=0 (10,47.2) w=2 h=2 sp=0 dir=0 slant=0 \"1\\S2^3\"", "sep"}));
}

TEST_F(DxfMtextTest, JoinsTextChunksBeforeTheLastOne) {
    Groups entity = Mtext("GHI", "1", {{3, "ABC"}, {3, "DEF"}});
    DxfReadOptions options;
    options.keepSingleByte = true;
    EXPECT_EQ(Read(entity, options),
              (std::vector<std::string>{
                  "text pen=1 layer=0 flags=0 (10,47.2) w=2 h=2 sp=0 dir=0 slant=0 \"ABCDEFGHI\"",
                  "sep"}));
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(DxfMtextTest, ParagraphsMatchThePlainTextEzdxfReads) {
    std::vector<std::string> expected;
    std::istringstream lines(
        ReadFile((test_support::TestDataFolder() + "/exchange/dxf12/dxf_mtext.expected")));
    for (std::string line; std::getline(lines, line);) {
        expected.push_back(line);
    }
    ASSERT_FALSE(expected.empty());
    DxfReadOptions options;
    options.keepSingleByte = true;
    ASSERT_EQ(
        Import(ReadFile((test_support::TestDataFolder() + "/exchange/dxf12/dxf_mtext_r2000.dxf")),
               options),
        DxfReadDone);
    std::vector<std::string> texts;
    const model::ElementList& list = List();
    for (int32_t n = 0; n < list.recordCount; ++n) {
        model::ElementRecord r;
        model::ReadElement(list, n, r);
        if (!model::IsStepMarker(r) && r.type == model::ElementType::Text) {
            texts.push_back(platform::Cp932ToUtf8Lossy(r.text.string));
        }
    }
    EXPECT_EQ(texts, expected);
}

} // namespace
} // namespace exchange
