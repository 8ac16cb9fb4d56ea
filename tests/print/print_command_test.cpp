// The print, preview and save-as-PDF commands on a drawing in the global state, with a host that
// runs the dialogs' logic as a user would and records what the windows would show; the PDF files
// are checked with qpdf and poppler.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/editing_steps.h"
#include "engine/settings/shell_texts.h"
#include "platform/ini_file.h"
#include "platform/profile.h"
#include "platform/raster_device.h"
#include "print/output_dialog_model.h"
#include "print/print_command.h"
#include "print/print_job.h"
#include "tests/engine/model/drawing_test_support.h"
#include "tests/print/fake_printer.h"
#include "tests/print/pdf_test_support.h"
#include "tests/support/access_lists.h"
#include "tests/support/killed_save.h"

namespace {

namespace fs = std::filesystem;
using print::PdfSaveDialogModel;
using print::PrintOptionsDialogModel;
using print_test::ReadWholeFile;

// Stands in for the windows around a command. The public members are the test's side of it: some
// steer the answers, such as acceptDialog, cancelJob and the two edit functions, and others
// collect what the command reported. Nothing is reset between commands, so a test that runs
// several must clear the records itself.
class FakeCommandHost final : public print::PrintCommandHost {
public:
    // Each job gets a new printer, but all of them write into this host's call list and bitmap.
    // The results therefore outlive the printer, and its calls stand in one sequence with
    // "Preview".
    std::unique_ptr<print::PrinterDevice> CreatePrinter() override {
        return std::make_unique<print_test::FakePrinter>(calls, device);
    }
    void StartPreview() override { calls.emplace_back("Preview"); }
    bool OpenProgress(std::string_view) override { return true; }
    void ShowProgress(int) override {}
    // True asks the running job to stop, which the job then reports through ShowJobError as
    // PrintCancelCode.
    bool PumpMessages() override { return cancelJob; }
    void CloseProgress() override {}
    void ShowJobError(int code, std::string_view) override { errors.push_back(code); }

    std::string PrinterText() override { return "lp - cups"; }
    int PrintCopies() override { return 2; }
    void SetPrintCopies(int value) override { copies = value; }
    // Follows the life of the real dialog: initialise, paint, edit, then OK. When OnPaint answers
    // true the dialog counts as accepted at once, so a preview ignores both editPrint and
    // acceptDialog. On a cancel OnOK is not called, which leaves the stored settings alone.
    bool RunPrintDialog(PrintOptionsDialogModel& dialog) override {
        dialog.OnInitDialog();
        printerText = dialog.printerText;
        if (dialog.OnPaint()) {
            return true; // the preview passes through
        }
        if (editPrint) {
            editPrint(dialog);
        }
        return acceptDialog && dialog.OnOK();
    }
    // The edit must come after OnInitDialog, which would otherwise overwrite it, and before
    // AcceptValues, which reads the controls. The output path is handed over only once the values
    // are accepted; pdfFolder then holds the folder of that path.
    bool RunPdfDialog(PdfSaveDialogModel& dialog) override {
        dialog.OnInitDialog();
        if (editPdf) {
            editPdf(dialog.Controls());
        }
        if (!acceptDialog || !dialog.AcceptValues()) {
            return false;
        }
        dialog.TakeOutputPath(outputPath, pdfFolder);
        return true;
    }
    std::string DocumentPath() override { return "/plans/plan.vkt"; }
    print::PrintConditions Conditions() override { return {}; }
    std::string DataFolder() override { return dataFolder; }
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }

    // The fake printer's whole page, 10 pixels a millimetre.
    platform::RasterDevice device{2870, 2000};
    bool acceptDialog = true;
    bool cancelJob = false;
    std::function<void(PrintOptionsDialogModel&)> editPrint;
    std::function<void(print::OutputControls&)> editPdf;
    std::string outputPath;
    std::string dataFolder;
    std::string pdfFolder;
    std::string printerText;
    int copies = 0;
    std::vector<std::string> calls;
    std::vector<int> errors;
    std::vector<std::string> messages;
};

// A new A3 drawing and a settings file of its own.
class PrintCommands : public model::testing::DrawingStateFixture {
protected:
    // The settings are loaded before they are attached, so the commands find a ready profile.
    // PrintFromPreview is global and would carry a value over from an earlier test, so it is set
    // back to 0.
    void SetUp() override {
        DrawingStateFixture::SetUp();
        m_profile.emplace(m_folder.Sub("corvex.ini"));
        m_profile->Load();
        platform::AttachProfile(&*m_profile);
        m_host.outputPath = m_folder.Sub("plan.pdf");
        m_host.dataFolder = m_folder.Sub("data");
        print::PrintFromPreview() = 0;
    }
    // The global profile pointer is cleared here because m_profile dies with the fixture, and the
    // pointer would then dangle into the next test.
    void TearDown() override {
        platform::AttachProfile(nullptr);
        DrawingStateFixture::TearDown();
    }

    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // with the element missing.
    void Add(model::ElementRecord record) { ASSERT_EQ(model::AddElement(record), model::ListDone); }
    void AddSampleDrawing() {
        Add(test_support::LineRecord(20, 250, 400, 250, {.pen = 1, .layer = 1, .depth = 0}));
        Add(test_support::LineRecord(
            20, 150, 400, 150, {.pen = 2, .lineType = 1, .layer = 1, .pitch = 10, .depth = 0}));
        Add(test_support::ArcRecord(100, 70, 40, 40, 0, 360, 0,
                                    {.pen = 3, .layer = 1, .depth = 0}));
    }
    std::optional<std::string> Stored(const char* section, const char* key) const {
        return m_profile->Find(section, key);
    }

    // The checkers get a folder apart from the one under test, so their output cannot turn up in
    // the exact folder listings. Both are declared before m_profile, so the settings object is
    // destroyed before its folder is removed.
    print_test::ScratchFolder m_folder;
    print_test::ScratchFolder m_tools;
    std::optional<platform::IniFile> m_profile;
    FakeCommandHost m_host;
};

TEST_F(PrintCommands, APrintStoresTheDialogsChoiceForTheDrawingsPaperAndReachesTheJob) {
    struct Case {
        double width, height;
        const char* size;
        const char* paperNo;
    };
    // A3 is stored as paper 3, while 400 x 300, which is no A size, is stored as 32.
    const Case cases[] = {{420, 297, "420.000,297.000", "3"}, {400, 300, "400.000,300.000", "32"}};
    Add(test_support::LineRecord(20, 20, 40, 40, {.layer = 1, .depth = 0}));
    for (const Case& c : cases) {
        // Planted again in each round: the first print stores 100.0 and Off, so the second round
        // would otherwise start from the values it is meant to prove.
        ASSERT_TRUE(m_profile->Set("Print", "Magnification", "33.0"));
        ASSERT_TRUE(m_profile->Set("Print", "Division", "On"));
        State().document.header.paperWidth = c.width;
        State().document.header.paperHeight = c.height;
        m_host.calls.clear();
        EXPECT_EQ(print::PrintCommand(m_host, 0), print::DialogOk);
        SCOPED_TRACE(c.width);
        EXPECT_EQ(Stored("Print", "Size"), c.size);
        EXPECT_EQ(Stored("Print", "PaperNo"), c.paperNo);
        // The dialog offers the drawing's paper at 100 % on one page, whatever the profile held.
        EXPECT_EQ(Stored("Print", "Magnification"), "100.0");
        EXPECT_EQ(Stored("Print", "Division"), "Off");
        EXPECT_EQ(Stored("Print", "Monochrome"), "On");
        EXPECT_EQ(Stored("Print", "Penno"), "1,1,1,1,1,1,1,1,1,1,1,1");
        EXPECT_EQ(m_host.calls, (std::vector<std::string>{"StartDoc Corvex - plan.vkt", "StartPage",
                                                          "EndPage", "EndDoc"}));
    }
    EXPECT_EQ(m_host.copies, 2);
    EXPECT_EQ(m_host.printerText, "lp - cups");
}

// Whatever the profile held, the dialog opens on the fixed print values and the drawing's paper:
// left as offered, a print or a preview stores exactly them and prints at 100 %; a scale the
// user chooses in the dialog reaches the page and is stored with them.
TEST_F(PrintCommands, ThePrintDialogOffersTheFixedValuesAndKeepsWhatTheUserChanges) {
    using Keys = std::vector<std::pair<const char*, const char*>>;
    // Each of the twelve values differs from what the dialog offers, so a single one leaking from
    // the profile into the dialog shows up in the comparison.
    const Keys otherProfile = {
        {"Size", "364.000,257.000"},
        {"PaperNo", "9"},
        {"Offset", "12.000,-5.000"},
        {"Magnification", "50.0"},
        {"SelectSize", "1"},
        {"Division", "On"},
        {"Monochrome", "Off"},
        {"Width", "0.25,0.25,0.25,0.25,0.25,0.25,2,2,2,2,2,2"},
        {"Rotate", "On"},
        {"PenSort", "On"},
        {"PaperSet", "On"},
        {"Penno", "5,5,5,5,5,5,6,6,6,6,6,6"},
    };
    const Keys fixed = {
        {"Offset", "0.000,0.000"},
        {"Division", "Off"},
        {"Monochrome", "On"},
        {"Width", "1.50,1.50,1.50,1.00,1.00,1.00,1.00,0.00,0.00,0.00,0.00,0.00"},
        {"Rotate", "Off"},
        {"PenSort", "Off"},
        {"PaperSet", "Off"},
        {"Penno", "1,1,1,1,1,1,1,1,1,1,1,1"},
    };
    const Keys asOffered = {{"Size", "420.000,297.000"},
                            {"PaperNo", "3"},
                            {"Magnification", "100.0"},
                            {"SelectSize", "0"}};
    // "サイズ選択" and A4 lying: the drawing's A3 paper fits at 70.7 %.
    const Keys onA4 = {{"Size", "297.000,210.000"},
                       {"PaperNo", "4"},
                       {"Magnification", "70.7"},
                       {"SelectSize", "1"}};
    // The control is set before its handler runs, as after a user's click, and the size mode comes
    // before the paper row. The scale follows from the paper: 297 / 420 is 0.707, stored as 70.7.
    const auto chooseA4 = [](PrintOptionsDialogModel& dialog) {
        dialog.Controls().sizeMode = 1;
        dialog.OnChosenSize();
        dialog.Controls().paperRow = 4;
        dialog.OnPaperSelected();
    };
    struct Case {
        const char* name;
        const Keys* profile;
        int mode;
        std::function<void(PrintOptionsDialogModel&)> edit;
        const Keys* chosen;
        double scale; // of the printed page; 0 for the preview
    };
    const Keys freshProfile;
    const Case cases[] = {
        {"fresh profile, as offered", &freshProfile, 0, nullptr, &asOffered, 1.0},
        {"other profile, as offered", &otherProfile, 0, nullptr, &asOffered, 1.0},
        {"fresh profile, 70.7 %", &freshProfile, 0, chooseA4, &onA4, 0.707},
        {"other profile, 70.7 %", &otherProfile, 0, chooseA4, &onA4, 0.707},
        {"other profile, preview", &otherProfile, 1, nullptr, &asOffered, 0},
    };
    // An L of thin pen-8 lines from (20, 20): 200 mm along x and 150 mm up.
    Add(test_support::LineRecord(20, 20, 220, 20, {.pen = 8, .layer = 1, .depth = 0}));
    // The two lines meet at (20, 20), so one ink box gives the scale along both axes and the
    // position of the origin. The eighth stored width is 0.00, so the line's thickness hardly
    // widens the box.
    Add(test_support::LineRecord(20, 20, 20, 170, {.pen = 8, .layer = 1, .depth = 0}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case stored a full set of values; without the removal a "fresh profile"
        // case would start from them.
        m_profile->RemoveSection("Print");
        for (const auto& [key, value] : *c.profile) {
            ASSERT_TRUE(m_profile->Set("Print", key, value));
        }
        m_host.editPrint = c.edit;
        m_host.calls.clear();
        // The bitmap is shared by all the cases, and ink left from the last one would widen the
        // box measured below.
        m_host.device.Fill(platform::White);
        ASSERT_EQ(print::PrintCommand(m_host, c.mode), print::DialogOk);
        Keys expected = fixed;
        expected.insert(expected.end(), c.chosen->begin(), c.chosen->end());
        // Eight fixed keys and four chosen ones make up the whole set, so this catches a key
        // dropped from either list.
        ASSERT_EQ(expected.size(), 12u);
        for (const auto& [key, value] : expected) {
            EXPECT_EQ(Stored("Print", key), value) << key;
        }
        const print_test::InkBox ink = print_test::FindInk(m_host.device);
        if (c.scale == 0) {
            EXPECT_EQ(m_host.calls, std::vector<std::string>{"Preview"});
            EXPECT_GT(ink.left, ink.right) << "nothing printed";
            continue;
        }
        // At 70.7 % a millimetre is 7.07 pixels: the long line spans 1414 pixels and starts near
        // column 141. Rows count down from the top while the drawing counts up, hence the bottom
        // near 1999 - 141 = 1858. The 3 pixels allow for rounding and line thickness.
        const double pixelsPerMm = 10 * c.scale;
        EXPECT_NEAR(ink.right - ink.left, 200 * pixelsPerMm, 3);
        EXPECT_NEAR(ink.bottom - ink.top, 150 * pixelsPerMm, 3);
        EXPECT_NEAR(ink.left, 20 * pixelsPerMm, 3);
        EXPECT_NEAR(ink.bottom, 1999 - 20 * pixelsPerMm, 3);
    }
}

// A preview stores the offered settings just as a print does. The 33.0 is planted afterwards
// because the preview has already written 100.0, and a cancel must leave it untouched.
TEST_F(PrintCommands, ThePreviewCommandPassesThroughTheDialogAndCancelKeepsTheSettings) {
    Add(test_support::LineRecord(20, 20, 40, 40, {.layer = 1, .depth = 0}));
    EXPECT_EQ(print::PrintCommand(m_host, 1), print::DialogOk);
    EXPECT_EQ(m_host.calls, std::vector<std::string>{"Preview"});
    EXPECT_EQ(Stored("Print", "Magnification"), "100.0");
    ASSERT_TRUE(m_profile->Set("Print", "Magnification", "33.0"));
    m_host.acceptDialog = false;
    EXPECT_EQ(print::PrintCommand(m_host, 0), print::DialogCancel);
    EXPECT_EQ(Stored("Print", "Magnification"), "33.0");
}

// Both commands return DialogOk with nothing to output, so the message is what tells the user that
// no PDF was made. A print gives no such message.
TEST_F(PrintCommands, AnEmptyDrawingPrintsSilentlyAndItsPdfSaySoWithoutAFile) {
    EXPECT_EQ(print::PrintCommand(m_host, 0), print::DialogOk);
    EXPECT_TRUE(m_host.calls.empty());
    EXPECT_TRUE(m_host.messages.empty());
    EXPECT_EQ(print::SaveAsPdfCommand(m_host), print::DialogOk);
    EXPECT_EQ(m_host.messages, std::vector<std::string>{std::string(print::NoPdfWrittenText)});
    EXPECT_FALSE(fs::exists(m_host.outputPath));
}

TEST_F(PrintCommands, SaveAsPdfWritesAFileOutsideReadersAcceptAndKeepsThePrintSettings) {
    AddSampleDrawing();
    // An odd value in the print section shows that the PDF command keeps its own settings: it must
    // survive both in the profile and in the global settings after the save.
    ASSERT_TRUE(m_profile->Set("Print", "Magnification", "33.0"));
    m_host.editPdf = [](print::OutputControls& c) {
        c.colourIndex = 0;
        c.widths.fill("0.5");
    };
    ASSERT_EQ(print::SaveAsPdfCommand(m_host), print::DialogOk);
    EXPECT_TRUE(m_host.errors.empty());
    EXPECT_EQ(Stored("Print", "Magnification"), "33.0");
    EXPECT_EQ(Stored("Pdf", "Monochrome"), "Off");
    EXPECT_EQ(Stored("Pdf", "Size"), "420.000,297.000");
    EXPECT_EQ(print::GlobalPrintSettings().print.magnification, 33.0);
    EXPECT_EQ(m_host.pdfFolder, m_folder.Path());
    // The work files are made in the data folder and must be gone after a good save. ListFolder
    // also gives an empty list for a missing folder, so this holds either way.
    EXPECT_EQ(print_test::ListFolder(m_folder.Sub("data")), std::vector<std::string>{});

    const std::string path = m_host.outputPath;
    print_test::ExpectQpdfAccepts(path, m_tools.Path());
    const print_test::ToolResult info = print_test::RunTool({"pdfinfo", path}, m_tools.Path());
    ASSERT_EQ(info.status, 0) << info.output;
    EXPECT_NE(info.output.find("Pages:           1\n"), std::string::npos) << info.output;
    // A3 is 1190.55 x 841.89 points; the page size drops the fractions instead of rounding 841.89
    // up.
    EXPECT_NE(info.output.find("1190 x 841 pts"), std::string::npos) << info.output;
    const auto raster = print_test::RenderPage(path, 1, m_tools.Path());
    ASSERT_TRUE(raster.has_value());
    // Turns drawing millimetres into pixels at 72 / 25.4 = 2.83465 a millimetre, with y flipped.
    // For (200, 250) that is column 566, and row 132 on a page 841 pixels high.
    auto at = [&](double x, double y) {
        return raster->Pixel(static_cast<int>(x * 2.83465),
                             static_cast<int>(raster->height - y * 2.83465));
    };
    EXPECT_NE(at(200, 250), 0xFFFFFFu); // pen 1
    // Halfway between the lines at y 250 and y 150, so ink here would mean a misplaced or far too
    // thick line.
    EXPECT_EQ(at(200, 200), 0xFFFFFFu);
    EXPECT_NE(at(140, 70), 0xFFFFFFu); // the circle's right edge
    EXPECT_EQ(at(100, 70), 0xFFFFFFu); // its centre
}

// DialogOk tells that the dialog was accepted, not that the file was written; the cancel reaches
// the user through the job error. The exact folder listing would reveal a half-written file left
// beside the old one.
TEST_F(PrintCommands, ACancelledSaveLeavesNoFileAndKeepsTheOldOne) {
    AddSampleDrawing();
    print_test::WriteWholeFile(m_host.outputPath, "old");
    m_host.cancelJob = true;
    ASSERT_EQ(print::SaveAsPdfCommand(m_host), print::DialogOk);
    EXPECT_EQ(m_host.errors, std::vector<int>{print::PrintCancelCode});
    EXPECT_EQ(ReadWholeFile(m_host.outputPath), "old");
    EXPECT_EQ(print_test::ListFolder(m_folder.Path()),
              (std::vector<std::string>{"corvex.ini", "data", "plan.pdf"}));
    EXPECT_EQ(print_test::ListFolder(m_folder.Sub("data")), std::vector<std::string>{});
}

TEST_F(PrintCommands, AFailedSaveShowsTheErrorKeepsTheOldFileAndHasSavedTheSettings) {
    AddSampleDrawing();
    print_test::WriteWholeFile(m_host.outputPath, "old");
    print_test::WriteWholeFile(m_folder.Sub("blocker"), "");
    // A folder cannot be made below a plain file, so this fails whatever rights the test runs
    // with.
    m_host.dataFolder = m_folder.Sub("blocker/data"); // no work file can be made
    m_host.editPdf = [](print::OutputControls& c) { c.widths[0] = "2.5"; };
    ASSERT_EQ(print::SaveAsPdfCommand(m_host), print::DialogOk);
    EXPECT_EQ(m_host.errors, std::vector<int>{print::PrintGeneralError});
    EXPECT_EQ(ReadWholeFile(m_host.outputPath), "old");
    // The typed 2.5 is stored with two decimals although the job failed, so the settings are
    // written without waiting for the job's result.
    EXPECT_EQ(Stored("Pdf", "Width"),
              "2.50,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00");

    // With a usable data folder again, the failure moves to the output file, whose folder does not
    // exist, and gives a different code. The folder is still handed to the host.
    m_host.errors.clear();
    m_host.outputPath = m_folder.Sub("missing/plan.pdf");
    m_host.dataFolder = m_folder.Sub("data");
    ASSERT_EQ(print::SaveAsPdfCommand(m_host), print::DialogOk);
    EXPECT_EQ(m_host.errors, std::vector<int>{print::PrintCreateFileError});
    EXPECT_EQ(m_host.pdfFolder, m_folder.Sub("missing"));
}

// A PDF file whose own access list cannot be kept where extended attributes are read-only is
// not saved over: the error says the file's access cannot be kept, and the file stays as it was.
TEST_F(PrintCommands, AFileWhoseAccessCannotBeKeptIsRefusedWithTheErrorThatSaysSo) {
    AddSampleDrawing();
    print_test::WriteWholeFile(m_host.outputPath, "old");
    // Without an access list on the old file there is nothing that could fail to be kept, so the
    // test is skipped where the file system cannot hold one.
    if (!test_support::SetAccessList(m_host.outputPath, test_support::OwnList)) {
        GTEST_SKIP() << "the test's file system holds no access lists";
    }
    // The errors are compared inside the function that runs under the restriction, and its true
    // answer is expected to come out as 0.
    EXPECT_EQ(test_support::RunWithout(test_support::RefuseAttributeWrites,
                                       [&] {
                                           print::SaveAsPdfCommand(m_host);
                                           return m_host.errors ==
                                                  std::vector<int>{print::PrintAccessNotKeptError};
                                       }),
              0);
    EXPECT_EQ(ReadWholeFile(m_host.outputPath), "old");
    EXPECT_EQ(print::PrintJobErrorText(print::PrintAccessNotKeptError),
              settings::ShellText(settings::AccessNotKeptText));
}

} // namespace
