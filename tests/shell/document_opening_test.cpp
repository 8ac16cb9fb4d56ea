// Opening DXF files as new drawings: a failed open says why, and an open that passed over entity
// kinds names them for the prompt bar.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/files/document_lock.h"
#include "engine/model/drawing_host.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"
#include "engine/settings/shell_texts.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "tests/shell/shell_documents_test_support.h"
#include "tests/support/missing_files.h"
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

// A drawing names its files in its code page (Shift-JIS bytes, "\U+" escapes of the characters
// code page 932 lacks) or in UTF-8: the pictures and referenced drawings that are missing are
// named, in the message and on the prompt bar, as the user would type them, whatever form the
// drawing has; its line opens.
TEST_F(DocumentOpeningTest, MissingFilesAreNamedAsTheUserTypesThem) {
    const std::vector<test_support::MissingFilesDrawing> drawings =
        test_support::MissingFilesDrawings(m_folder);
    ASSERT_EQ(drawings.size(), 3u);
    for (const test_support::MissingFilesDrawing& drawing : drawings) {
        SCOPED_TRACE(drawing.form);
        OpenResult result = Open(drawing.file.filename().string(), ReadBytes(drawing.file));
        ASSERT_NE(result.document, nullptr) << OpenResultMessage(result);
        EXPECT_EQ(result.openedMessage, test_support::MissingPicturesMessage());
        EXPECT_EQ(result.promptNote, test_support::MissingReferencesNote());
        EXPECT_EQ(ElementsOf(*result.document).size(), 1u);
    }
}

// The DXF text with the lines that change from one run to the next masked: the values of the date
// and time header variables.
std::string WithoutDates(const std::string& text) {
    std::string masked;
    std::istringstream lines(text);
    std::string line;
    int maskNext = 0;
    while (std::getline(lines, line)) {
        if (maskNext > 0 && --maskNext == 0) {
            line = "<date>";
        }
        if (line.starts_with("$TD")) {
            maskNext = 3; // the group code line, then the value
        }
        masked += line + "\n";
    }
    return masked;
}

// How the export writes the layers of the DWG drawing opened first ("Tavolo 2", "Tavolo 3").
constexpr const char* OtherLayerName = "TAVOLO_";

// Answers the drawing of the active window, as the program does.
class ActiveWindowHost : public model::NullDrawingHost {
public:
    model::ModifiableDocument* ActiveDocument() override { return m_active; }
    model::ModifiableDocument* m_active = nullptr;
};

struct OpenRoadCase {
    const char* name;
    const char* source; // under the test data folder
    const char* opened; // the name it is opened under
    bool recovery;      // brought back from an auto-save file
};

class OpenBesideTest : public DocumentOpeningTest {
protected:
    std::unique_ptr<Document> OpenByRoad(const OpenRoadCase& road) {
        const fs::path path = m_folder / road.opened;
        fs::copy_file(fs::path(test_support::TestDataFolder()) / road.source, path,
                      fs::copy_options::overwrite_existing);
        if (road.recovery) {
            return std::move(RecoverAutoSaveDocument(path, m_fonts).document);
        }
        OpenResult result = OpenDocument(path, m_fonts, {});
        EXPECT_NE(result.document, nullptr) << OpenResultMessage(result);
        return std::move(result.document);
    }

    // The drawing written as a DXF export into a folder of its own, under the same name in each
    // (the export names its bitmap files after it).
    std::string ExportedDxf(Document& document, const std::string& folder) {
        fs::create_directories(m_folder / folder);
        documents_testing::FakeQuestions questions;
        questions.m_paths = {m_folder / folder / "drawing"};
        EXPECT_TRUE(SaveDocument(document, SaveKind::Export, questions, SaveSettings{}));
        return WithoutDates(ReadBytes(m_folder / folder / "drawing.DXF"));
    }
};

// Another drawing stays as it was while one is opened beside it by any road, and the opened one
// takes nothing of it: its export is the export of the drawing opened alone. The drawing open
// first is a DWG whose layers carry names, titles and its own paper.
TEST_F(OpenBesideTest, ADrawingOpenedBesideAnotherTakesNothingOfItAndChangesNothingInIt) {
    const OpenRoadCase roads[] = {
        {"native drawing", "engine/files/sample_drawing.vkt", "sample.vkt", false},
        {"hand-over file", "engine/files/sample_drawing.vkt", "$O$U$T$.VK~", false},
        {"auto-save file", "shell/auto_save/KS00001.BPS", "KS00001.BPS", true},
        {"DXF R12", "cam/road/four_elements.dxf", "four.dxf", false},
        {"DXF 2018 by the R12 reader", "exchange/dwg/encodings/jp_r2018.dxf", "jp.dxf", false},
        {"DXF 2000", "exchange/dwg/2000_Leader.dxf", "leader.dxf", false},
        {"DWG", "exchange/dwg/2000_Line.dwg", "line.dwg", false},
        {"PDF page", "print/pdf_import/page.pdf", "page.pdf", false},
    };
    ActiveWindowHost host;
    model::InstallDrawingHost(&host);
    for (const OpenRoadCase& road : roads) {
        SCOPED_TRACE(road.name);
        std::string alone;
        {
            std::unique_ptr<Document> opened = OpenByRoad(road);
            ASSERT_NE(opened, nullptr);
            alone = ExportedDxf(*opened, "alone");
            files::UnlockDocumentFile(opened->Context().block.state);
        }
        const OpenRoadCase first{"", "exchange/dwg/example_2000.dwg", "example.dwg", false};
        std::unique_ptr<Document> other = OpenByRoad(first);
        ASSERT_NE(other, nullptr);
        const std::string otherExport = ExportedDxf(*other, "other");
        ASSERT_NE(otherExport.find(OtherLayerName), std::string::npos);
        // The other drawing is the active window's, its drawing in the global state.
        host.m_active = other.get();
        model::LoadStateFromDocument(other.get());

        std::unique_ptr<Document> opened = OpenByRoad(road);
        ASSERT_NE(opened, nullptr);
        EXPECT_FALSE(other->IsModified());
        // A recovered drawing is the changed drawing that was never saved.
        EXPECT_EQ(opened->IsModified(), road.recovery);
        const std::string beside = ExportedDxf(*opened, "beside");
        EXPECT_EQ(beside.find(OtherLayerName), std::string::npos);
        EXPECT_EQ(beside, alone);
        EXPECT_EQ(ExportedDxf(*other, "other"), otherExport);
        EXPECT_FALSE(other->IsModified());
        files::UnlockDocumentFile(opened->Context().block.state);
        files::UnlockDocumentFile(other->Context().block.state);
        host.m_active = nullptr;
        model::LoadStateFromDocument(&m_document);
    }
    model::InstallDrawingHost(nullptr);
}

// What a drawing's own work leaves in the state (marked points, selection marks, view memories,
// the relative origin, the grid angle ...) stays with it: a drawing opened while it is loaded
// starts without any of it, and the drawing keeps its own.
TEST_F(OpenBesideTest, ADrawingOpenedBesideAnotherStartsWithoutItsWorkingValues) {
    std::unique_ptr<Document> other =
        OpenByRoad({"", "exchange/dwg/example_2000.dwg", "example.dwg", false});
    ASSERT_NE(other, nullptr);
    model::LoadStateFromDocument(other.get());
    model::DrawingState& s = model::GlobalDrawingState();
    s.document.markedPoints.count = 3;
    s.selectionMarks.count = 2;
    s.document.viewMemories[4] = {1, 20, 30, 2};
    s.document.previousView = {5, 6, 3};
    s.document.relativeOrigin = {1, 1, {7, 8}, {9, 10}};
    s.document.gridAngle = 30;
    s.document.auxiliaryDisplay = 1;
    s.document.nextSearchElement = 12;
    s.document.scaleConfirmed = 1;
    s.document.titles[0].Set("other");
    s.document.layerNames[1].Set("other layer");
    model::SaveStateToDocument(other.get());

    std::unique_ptr<Document> opened =
        OpenByRoad({"", "cam/road/four_elements.dxf", "four.dxf", false});
    ASSERT_NE(opened, nullptr);
    for (Document* document : {opened.get(), other.get()}) {
        const bool own = document == other.get();
        SCOPED_TRACE(own ? "the drawing open first" : "the drawing opened beside it");
        const model::DocumentBlock& block = document->Context().block;
        const model::DocumentState& d = block.state;
        EXPECT_EQ(d.markedPoints.count, own ? 3 : 0);
        EXPECT_EQ(block.selectionMarkCount, own ? 2 : 0);
        EXPECT_EQ(d.viewMemories[4].used, own ? 1 : 0);
        EXPECT_EQ(d.previousView.zoomScale, own ? 3 : 1);
        EXPECT_EQ(d.relativeOrigin.originOn, own ? 1 : 0);
        EXPECT_EQ(d.relativeOrigin.basePoint.x, own ? 9 : 0);
        EXPECT_EQ(d.gridAngle, own ? 30 : 0);
        EXPECT_EQ(d.auxiliaryDisplay, own ? 1 : 0);
        EXPECT_EQ(d.nextSearchElement, own ? 12 : 0);
        EXPECT_EQ(d.scaleConfirmed, own ? 1 : 0);
        EXPECT_EQ(d.titles[0].View() == "other", own);
        EXPECT_EQ(d.layerNames[1].View() == "other layer", own);
    }
    files::UnlockDocumentFile(other->Context().block.state);
    model::LoadStateFromDocument(&m_document);
}

} // namespace
} // namespace shell
