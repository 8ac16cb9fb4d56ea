// Opening DXF files as new drawings: a failed open says why, and an open that passed over entity
// kinds names them for the prompt bar.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"
#include "engine/settings/shell_texts.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "tests/shell/shell_documents_test_support.h"
#include "tests/support/test_paths.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using documents_testing::ElementsOf;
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

// A DWG file of a release the program does not read names its release and those it reads; a
// binary DXF file says it is one.
TEST_F(DocumentOpeningTest, ARefusedDwgOrBinaryDxfSaysWhy) {
    const std::string padding(200, '\0');
    const struct {
        const char* name;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"new.dwg", "AC1018" + padding,
         settings::FormatShellText(settings::DwgReleaseNotReadText, "2004")},
        {"newest.dwg", "AC1032" + padding,
         settings::FormatShellText(settings::DwgReleaseNotReadText, "2018")},
        {"old.dwg", "AC1009" + padding,
         settings::FormatShellText(settings::DwgReleaseNotReadText, "R12")},
        {"binary.dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + padding,
         std::string(settings::ShellText(settings::BinaryDxfText))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenResult result = Open(c.name, c.bytes);
        EXPECT_EQ(result.document, nullptr);
        EXPECT_EQ(result.messageId, settings::OpenFailedText);
        EXPECT_EQ(result.messageDetail, c.reason + "\n" + (m_folder / c.name).string());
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

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const fs::path DwgCorpus = fs::path(test_support::TestDataFolder()) / "exchange" / "dwg";

// Header extents that do not hold the drawing count as none: the sheet is fitted around the
// 100 x 50 drawing with 10 on every side, as the full-scale open fits it.
TEST_F(DocumentOpeningTest, StaleHeaderExtentsGiveASheetFittedToTheDrawing) {
    OpenResult result = Open("stale.dxf", ReadBytes(DwgCorpus / "extents" / "stale_extents.dxf"));
    ASSERT_NE(result.document, nullptr);
    {
        model::DocumentStateScope scope(result.document.get());
        const model::WindowLimits& paper = model::GlobalDrawingState().document.paperLimits;
        EXPECT_NEAR(paper.x1, 120, 1e-9);
        EXPECT_NEAR(paper.y1, 70, 1e-9);
    }
    const std::vector<model::ElementRecord> elements = ElementsOf(*result.document);
    ASSERT_EQ(elements.size(), 5u);
    EXPECT_NEAR(elements[0].line.x1, 10, 1e-9);
    EXPECT_NEAR(elements[0].line.y1, 10, 1e-9);
}

TEST_F(DocumentOpeningTest, DwgAndModernDxfDrawingsOpenThroughTheExchangeBridge) {
    OpenResult dwg = Open("arc.dwg", ReadBytes(DwgCorpus / "2000_Arc.dwg"));
    ASSERT_NE(dwg.document, nullptr) << OpenResultMessage(dwg);
    EXPECT_EQ(dwg.document->Title(), "arc.dwg");
    EXPECT_TRUE(dwg.document->Path().empty());
    EXPECT_EQ(dwg.promptNote, "");
    const auto arcs = ElementsOf(*dwg.document);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0].type, model::ElementType::Arc);
    EXPECT_NEAR(arcs[0].arc.ra, 8.293098, 1e-6);

    OpenResult dxf = Open("example.dxf", ReadBytes(DwgCorpus / "example_2000.dxf"));
    ASSERT_NE(dxf.document, nullptr) << OpenResultMessage(dxf);
    EXPECT_FALSE(ElementsOf(*dxf.document).empty());

    OpenResult broken = Open("broken.dwg", "AC1015 and nothing more");
    EXPECT_EQ(broken.document, nullptr);
    EXPECT_EQ(broken.messageId, settings::OpenFailedText);
}

// The LINE record of a corpus drawing stating a size that ends inside its fields: the drawing
// opens without it and the prompt says that one record was left out.
TEST_F(DocumentOpeningTest, ADwgThatLeftDamagedRecordsOutSaysHowMany) {
    const fs::path source = DwgCorpus / "2000_Line.dwg";
    dwg::CDwgDatabase database;
    ASSERT_EQ(database.LoadDwg(source.string()), 0);
    int32_t offset = -1;
    for (int i = 0; i < database.GetObjectCount(); ++i) {
        if (database.GetObjectAt(i)->typeNumber == dwg::DwgTypeLine) {
            offset = database.GetObjectAt(i)->fileOffset;
        }
    }
    ASSERT_GT(offset, 0);
    std::string bytes = ReadBytes(source);
    bytes[static_cast<size_t>(offset)] = 12;
    bytes[static_cast<size_t>(offset) + 1] = 0;
    OpenResult result = Open("damaged.dwg", bytes);
    ASSERT_NE(result.document, nullptr) << OpenResultMessage(result);
    EXPECT_TRUE(ElementsOf(*result.document).empty());
    EXPECT_EQ(result.promptNote, settings::FormatShellText(settings::DwgRecordsLeftOutText, "1"));
}

// A block that inserts itself and a two-block cycle: the open ends, keeps what the blocks hold
// once, and says that the drawing was cut.
TEST_F(DocumentOpeningTest, ABlockInsideItselfOpensCutAndSaysSo) {
    OpenResult result =
        Open("self_insert.dxf", ReadBytes(DwgCorpus / "blocks" / "self_insert.dxf"));
    ASSERT_NE(result.document, nullptr) << OpenResultMessage(result);
    EXPECT_EQ(ElementsOf(*result.document).size(), 4u);
    EXPECT_EQ(result.promptNote, settings::ShellText(settings::DwgBlocksCutText));
}

// External references beside the opened drawing are placed; those that cannot be loaded (a
// missing file, one that references the opened drawing back) are named by the prompt.
TEST_F(DocumentOpeningTest, UnloadableExternalReferencesAreNamed) {
    const fs::path xrefs = DwgCorpus / "xrefs";
    for (const char* file : {"part.dxf", "loop.dxf"}) {
        fs::copy_file(xrefs / file, m_folder / file);
    }
    OpenResult result = Open("host.dxf", ReadBytes(xrefs / "host.dxf"));
    ASSERT_NE(result.document, nullptr) << OpenResultMessage(result);
    // The host's line, two of part.dxf for each of its two references, one of loop.dxf.
    EXPECT_EQ(ElementsOf(*result.document).size(), 6u);
    EXPECT_EQ(result.promptNote, settings::FormatShellText(settings::DwgReferencesNotLoadedText,
                                                           "gone.dxf, host.dxf, wire.DWG"));
}

// Images whose files cannot be loaded (one named by a Windows path twice, a PNG file, a JPEG
// file with no converter given) are named once each in the message after the open; the
// drawing's line and the bitmap beside it open.
TEST_F(DocumentOpeningTest, UnloadableImagesAreNamedInOneMessage) {
    const fs::path images = DwgCorpus / "images";
    for (const char* file : {"picture.bmp", "scan.png"}) {
        fs::copy_file(images / file, m_folder / file);
    }
    OpenResult result = Open("pictures.dxf", ReadBytes(images / "pictures.dxf"));
    ASSERT_NE(result.document, nullptr) << OpenResultMessage(result);
    EXPECT_EQ(result.promptNote, "");
    EXPECT_EQ(result.openedMessage,
              settings::FormatShellText(settings::DwgImagesNotLoadedText,
                                        "C:\\scans\\gone.bmp\nscan.png\nphoto.JPG"));
    const auto elements = ElementsOf(*result.document);
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].type, model::ElementType::Line);
    EXPECT_EQ(elements[1].type, model::ElementType::Bitmap);
    EXPECT_DOUBLE_EQ(elements[1].bitmap.x2 - elements[1].bitmap.x1, 8.0);
    EXPECT_DOUBLE_EQ(elements[1].bitmap.y2 - elements[1].bitmap.y1, 4.0);
}

} // namespace
} // namespace shell
