// The viewer program offscreen: start-up with and without a file, the "/PCB" switch, files
// dropped on the main window and the open command's file-type code, which decides how a later
// drop is read.

#include "viewer/ui/lumora_application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QUrl>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>

#include "platform/app_folders.h"
#include "shell/shell_document.h"
#include "tests/support/test_paths.h"
#include "tests/viewer/path_recorder.h"
#include "viewer/ui/viewer_dialogs.h"
#include "viewer/ui/viewer_main_window.h"

// Qt keeps its fontconfig font cache until the process ends; the leak checker is told so.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace viewer {
namespace {

namespace fs = std::filesystem;

QApplication& Qt() {
    static int argc = 1;
    static char name[] = "lumora_application_test";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: taking it down among the exit handlers runs after Qt's own
    // globals are gone.
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

class FakeDialogs : public ViewerDialogs {
public:
    std::optional<ChosenOpenFile> ChooseOpenFile(std::string_view title, int firstIndex,
                                                 const fs::path& folder) override {
        m_openTitles.emplace_back(title);
        m_openRows.push_back(firstIndex);
        m_openFolders.push_back(folder);
        if (m_open.empty()) {
            return std::nullopt;
        }
        ChosenOpenFile file = m_open.front();
        m_open.pop_front();
        return file;
    }
    std::optional<ChosenSaveName> ChooseSaveName(std::string_view, int, const fs::path&) override {
        return std::nullopt;
    }
    bool AskYesNo(std::string_view) override { return false; }
    void ShowMessage(std::string_view text, std::string_view) override {
        m_messages.emplace_back(text);
    }

    std::deque<ChosenOpenFile> m_open;
    std::vector<std::string> m_openTitles;
    std::vector<int> m_openRows;
    std::vector<fs::path> m_openFolders;
    std::vector<std::string> m_messages;
};

class LumoraApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Qt();
        std::string root = ::testing::TempDir() + "lumora_app_XXXXXX";
        ASSERT_NE(mkdtemp(root.data()), nullptr);
        m_root = root;
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
            setenv(variable, (m_root / variable).c_str(), 1);
        }
        fs::create_directories(m_root / "PCB");
        m_preview = m_root / "PREVIEW.DAT";
        fs::copy_file(fs::path(test_support::TestDataFolder()) / "viewer" / "preview_program.nc",
                      m_preview);
    }
    void TearDown() override {
        if (m_application) {
            m_application->ShutDown();
            m_application.reset();
        }
        fs::remove_all(m_root);
    }

    bool Start(std::vector<std::string> arguments) {
        LumoraOptions options;
        options.folders =
            platform::ResolveAppFolders(platform::LumoraProgram, m_root / "bin" / "lumora");
        options.dialogs = &m_dialogs;
        options.errors = &m_errors;
        m_application = std::make_unique<LumoraApplication>(std::move(options));
        return m_application->Start(ParseViewerCommandLine(arguments));
    }
    QList<QMdiSubWindow*> DocumentWindows() const {
        return m_application->Window()->MdiArea()->subWindowList();
    }
    void Drop(const fs::path& file) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
        ViewerMainWindow* window = m_application->Window();
        const QPoint at = window->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &drop);
    }
    std::string Settings() const {
        std::ifstream in(m_root / "XDG_CONFIG_HOME" / "Ostrand" / "lumora.ini");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_root;
    fs::path m_preview;
    FakeDialogs m_dialogs;
    testing::ErrorRecorder m_errors;
    std::unique_ptr<LumoraApplication> m_application;
};

TEST_F(LumoraApplicationTest, StartsOnThePreviewFileWithItsDocumentWindow) {
    ASSERT_TRUE(Start({m_preview.string()}));
    EXPECT_TRUE(m_application->Window()->isVisible());
    ASSERT_EQ(m_application->DocumentCount(), 1u);
    ASSERT_EQ(DocumentWindows().size(), 1);
    EXPECT_TRUE(DocumentWindows().front()->isVisible());
    EXPECT_EQ(DocumentWindows().front()->windowTitle(), "PREVIEW.DAT");
    shell::Document* document = m_application->ActiveDocumentOf();
    ASSERT_NE(document, nullptr);
    EXPECT_GT(document->Context().block.state.mainElementList.recordCount, 10);
    EXPECT_FALSE(m_application->Pcb());
    EXPECT_TRUE(m_errors.m_codes.empty());
    EXPECT_TRUE(m_dialogs.m_messages.empty());
    EXPECT_NE(Settings().find("MaxMRU=10"), std::string::npos) << Settings();
}

TEST_F(LumoraApplicationTest, StartsWithoutADocumentWhenNoFileIsNamed) {
    ASSERT_TRUE(Start({}));
    EXPECT_TRUE(m_application->Window()->isVisible());
    EXPECT_EQ(m_application->DocumentCount(), 0u);
    EXPECT_TRUE(DocumentWindows().isEmpty());
}

TEST_F(LumoraApplicationTest, EndsWhenTheFileCannotBeOpened) {
    const fs::path drawing = m_root / "board.dwg";
    std::ofstream(drawing) << "not read";
    EXPECT_FALSE(Start({drawing.string()}));
    ASSERT_EQ(m_dialogs.m_messages.size(), 1u);
    EXPECT_NE(m_dialogs.m_messages[0].find(drawing.string()), std::string::npos);
}

TEST_F(LumoraApplicationTest, PcbFillsTheAreaOnlyAsAnArgumentOfItsOwn) {
    ASSERT_TRUE(Start({"/PCB", m_preview.string()}));
    EXPECT_TRUE(m_application->Pcb());
    EXPECT_TRUE(DocumentWindows().front()->isMaximized());
    m_application->ShutDown();

    const fs::path underPcb = m_root / "PCB" / "PREVIEW.DAT";
    fs::copy_file(m_preview, underPcb);
    ASSERT_TRUE(Start({underPcb.string()}));
    EXPECT_FALSE(m_application->Pcb());
    EXPECT_EQ(m_application->DocumentCount(), 1u);
}

TEST_F(LumoraApplicationTest, DroppedFilesAreReadByTheLastOpenDialogsType) {
    ASSERT_TRUE(Start({}));
    Drop(m_preview);
    EXPECT_EQ(m_application->DocumentCount(), 1u) << "code 0: the NC reader";

    const fs::path dxf = m_root / "drawing.dxf";
    fs::copy_file(fs::path(test_support::TestDataFolder()) / "exchange" / "dxf12" /
                      "dxf_import_r12.dxf",
                  dxf);
    m_dialogs.m_open = {{dxf, 4}};
    m_application->RunCommand(OpenFileCommandId);
    EXPECT_EQ(m_dialogs.m_openTitles, std::vector<std::string>{"図面を開く"});
    EXPECT_EQ(m_dialogs.m_openRows, std::vector<int>{0});
    EXPECT_EQ(m_application->FileTypeCode(), 4);
    EXPECT_EQ(m_application->DrawingFolder(), m_root);
    EXPECT_EQ(m_application->DocumentCount(), 2u);
    EXPECT_NE(Settings().find("DataLoadDirectory=" + m_root.string() + "\n"), std::string::npos);

    Drop(m_preview);
    EXPECT_EQ(m_application->DocumentCount(), 2u) << "code 4 has no reader for it";
    EXPECT_EQ(m_dialogs.m_messages.size(), 1u);

    m_dialogs.m_open = {{m_preview, 11}};
    m_application->RunCommand(OpenFileCommandId);
    EXPECT_EQ(m_dialogs.m_openRows.back(), 4);
    Drop(m_preview);
    EXPECT_EQ(m_application->DocumentCount(), 4u);
    EXPECT_EQ(DocumentWindows().size(), 4);

    // A cancelled dialog keeps the code.
    m_application->RunCommand(OpenFileCommandId);
    EXPECT_EQ(m_application->FileTypeCode(), 11);
}

TEST_F(LumoraApplicationTest, FullPathTitleNamesOnlyDocumentsOfTheOpenCommandByTheirPath) {
    fs::create_directories(m_root / "XDG_CONFIG_HOME" / "Ostrand");
    std::ofstream(m_root / "XDG_CONFIG_HOME" / "Ostrand" / "lumora.ini")
        << "[Condition]\nFullPathTitle=On\n";
    ASSERT_TRUE(Start({}));
    m_dialogs.m_open = {{m_preview, 11}};
    m_application->RunCommand(OpenFileCommandId);
    ASSERT_EQ(DocumentWindows().size(), 1);
    EXPECT_EQ(DocumentWindows().front()->windowTitle().toStdString(), m_preview.string());
    // Files of the command line and dropped files keep their file name.
    Drop(m_preview);
    ASSERT_EQ(DocumentWindows().size(), 2);
    EXPECT_EQ(DocumentWindows().back()->windowTitle(), "PREVIEW.DAT");
}

TEST_F(LumoraApplicationTest, ClosingADocumentWindowClosesTheDocument) {
    ASSERT_TRUE(Start({m_preview.string()}));
    m_application->RunCommand(CloseCommandId);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_application->DocumentCount(), 0u);
    EXPECT_FALSE(m_application->Window()->FindCommand(CloseCommandId)->isEnabled());
}

} // namespace
} // namespace viewer
