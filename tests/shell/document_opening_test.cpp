// Opening DXF files as new drawings: a failed open says why, and an open that passed over entity
// kinds names them for the prompt bar.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/settings/shell_texts.h"
#include "tests/shell/shell_documents_test_support.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using documents_testing::ShellDocumentsFixture;

class DocumentOpeningTest : public ShellDocumentsFixture {
protected:
    OpenResult Open(const std::string& name, const std::string& text) {
        const fs::path path = m_folder / name;
        std::ofstream(path, std::ios::binary) << text;
        OpenResult result = OpenDocument(path, m_fonts, {});
        model::LoadStateFromDocument(&m_document);
        return result;
    }
};

std::string Groups(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

const std::string Entities =
    Groups({"0", "SECTION", "2", "ENTITIES", "0", "LINE",  "8", "0",     "10",
            "0", "20",      "0", "11",       "5", "21",    "5", "0",     "HATCH",
            "8", "0",       "0", "IMAGE",    "0", "HATCH", "0", "ENDSEC"});

struct FailureCase {
    const char* name;
    std::string text;
    int reason; // 0: no reason beyond "could not be opened"
};

TEST_F(DocumentOpeningTest, AFailedDxfOpenSaysWhy) {
    const FailureCase cases[] = {
        {"letter.dxf", "Dear reader,\nthis is no drawing.\n", settings::NotDxfFileText},
        {"cut.dxf", Entities, settings::DxfCutOffText},
        {"header_cut.dxf", Groups({"0", "SECTION", "2", "HEADER", "9", "$EXTMIN"}),
         settings::DxfCutOffText},
        {"self.dxf",
         Groups({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK",  "2", "B",       "0", "INSERT",
                 "2", "B",       "0", "ENDBLK", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES",
                 "0", "INSERT",  "2", "B",      "0", "ENDSEC", "0", "EOF"}),
         settings::DxfNestingTooDeepText},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpenResult result = Open(c.name, c.text);
        EXPECT_EQ(result.document, nullptr);
        EXPECT_EQ(result.messageId, settings::OpenFailedText);
        const std::string path = (m_folder / c.name).string();
        EXPECT_EQ(result.messageDetail, std::string(settings::ShellText(c.reason)) + "\n" + path);
    }
}

TEST_F(DocumentOpeningTest, AnOpenNamesTheEntityKindsItPassedOver) {
    OpenResult result = Open("kinds.dxf", Entities + Groups({"0", "EOF"}));
    ASSERT_NE(result.document, nullptr);
    EXPECT_EQ(result.promptNote, "HATCH 2, IMAGE 1 は読み込まれませんでした");

    result =
        Open("plain.dxf", Groups({"0", "SECTION", "2", "ENTITIES", "0", "ENDSEC", "0", "EOF"}));
    ASSERT_NE(result.document, nullptr);
    EXPECT_EQ(result.promptNote, "");
}

} // namespace
} // namespace shell
