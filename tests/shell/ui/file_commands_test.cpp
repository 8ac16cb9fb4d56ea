// Opening, saving and deleting drawings through the program's own file dialogs, as a user does
// it from the menu.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/ui/file_dialogs.h"
#include "engine/files/ui/graphic_list_dialog.h"
#include "engine/model/drawing_state.h"
#include "engine/settings/shell_texts.h"
#include "platform/save_lock.h"
#include "shell/shell_document.h"
#include "shell/ui/corvex_application.h"
#include "shell/ui/main_window.h"
#include "tests/shell/ui/corvex_test_home.h"
#include "tests/shell/ui/dialog_test_application.h"
#include "tests/shell/ui/program_driving.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_paths.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace shell {
namespace {

namespace fs = std::filesystem;

using shell::testing::OnNextModal;

void Type(QFileDialog* dialog, const fs::path& path) {
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
        ->setText(QString::fromStdString(path.string()));
}

// Picks the type (from 0) in the dialog's type list, as a click on the list does it.
void PickType(QFileDialog* dialog, int type) {
    auto* typeList = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(typeList, nullptr);
    typeList->setCurrentIndex(type);
    emit typeList->activated(type);
    emit typeList->textActivated(typeList->currentText());
}

// The names the dialog's file view lists in its folder, sorted.
std::vector<std::string> ListedInDialog(QFileDialog* dialog) {
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    if (view == nullptr) {
        return {};
    }
    QAbstractItemModel* model = view->model();
    // The file system model reads the folder in the background.
    if (!QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) > 0; }, 5000)) {
        return {};
    }
    QTest::qWait(100);
    std::vector<std::string> names;
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        names.push_back(model->index(row, 0, view->rootIndex()).data().toString().toStdString());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A click on the first cell of the graphic list, once the list is laid out on the screen: a
// click that comes before the layout lands nowhere.
void ClickFirstCell(files::CGraphicListDialog* browser) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(browser));
    files::CThumbnailGrid& grid = browser->Grid();
    const files::DialogBaseUnits units = grid.Model().Units();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(units.x + 10, units.y));
}

// The names the graphic list shows, one cell after the other from the first, sorted.
std::vector<std::string> ListedInBrowser(files::CGraphicListDialog* browser) {
    std::vector<std::string> listed;
    files::CThumbnailGrid& grid = browser->Grid();
    ClickFirstCell(browser);
    while (
        !grid.GetSelectedPath().empty() &&
        (listed.empty() || listed.back() != fs::path(grid.GetSelectedPath()).filename().string())) {
        listed.push_back(fs::path(grid.GetSelectedPath()).filename().string());
        QTest::keyClick(grid.viewport(), Qt::Key_Right);
    }
    std::sort(listed.begin(), listed.end());
    return listed;
}

// The text holds no Latin letter outside the given parts (a path, a file kind): nothing of it
// is English.
bool IsJapaneseBesides(std::string text, std::initializer_list<std::string> parts) {
    for (const std::string& part : parts) {
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part)) {
            text.erase(at, part.size());
        }
    }
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

class FileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::Qt();
        m_root = testing::MakeCorvexHome("corvex_files_");
        ASSERT_FALSE(m_root.empty());
        m_options = testing::CorvexHomeOptions(m_root);
        fs::copy_file(fs::path(test_support::TestDataFolder()) / "engine/files/sample_drawing.vkt",
                      m_root / "plan.vkt");
        // A dialog that never shows must not hang the test: the modal window on top is closed
        // every 20 s, so a stuck dialog over another ends as well.
        m_watchdog.setSingleShot(false);
        QObject::connect(&m_watchdog, &QTimer::timeout, [] {
            if (QWidget* window = QApplication::activeModalWidget()) {
                window->close();
            }
        });
        m_watchdog.start(20000);
    }
    void TearDown() override {
        m_watchdog.stop();
        fs::remove_all(m_root);
    }

    // plan.vkt through File > Open and its dialog.
    void OpenPlan(CorvexApplication& application) const {
        OnNextModal<files::CKSFileOpenDialog>([this](files::CKSFileOpenDialog* dialog) {
            Type(dialog, m_root / "plan.vkt");
            QMetaObject::invokeMethod(dialog, "accept");
        });
        application.RunCommand(OpenDrawingCommand);
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(m_root / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path m_root;
    ApplicationOptions m_options;
    QTimer m_watchdog;
};

// File > "DWG・DXFファイルを現尺で開く..." with a DWG drawing chosen in its dialog: the drawing
// opens untitled at its real size, the sheet fitted 10 around its circle.
TEST_F(FileCommandsTest, TheFullScaleDwgOpenFitsTheSheetAroundTheDrawing) {
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    const fs::path drawing = m_root / "circle.dwg";
    fs::copy_file(fs::path(test_support::TestDataFolder()) / "exchange/dwg/2000_circle.dwg",
                  drawing);
    OnNextModal<QFileDialog>([&](QFileDialog* dialog) {
        Type(dialog, drawing);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    application.RunCommand(OpenDwgDxfFullScaleCommand);
    ASSERT_EQ(application.DocumentCount(), 1u)
        << (application.Messages().empty() ? "" : application.Messages().back());
    Document* document = DocumentOfView(*application.ActiveView());
    EXPECT_EQ(document->Title(), "circle.dwg");
    EXPECT_TRUE(document->Path().empty());
    const model::DocumentState& state = document->Context().block.state;
    EXPECT_NEAR(state.paperLimits.width, 2 * 13.530414 + 20, 1e-5);
    EXPECT_NEAR(state.paperLimits.height, 2 * 13.530414 + 20, 1e-5);
}

TEST_F(FileCommandsTest, OpenSaveWithMemoAndDeleteGoThroughTheDialogs) {
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);

    const fs::path plan = m_root / "plan.vkt";
    OnNextModal<files::CKSFileOpenDialog>([&](files::CKSFileOpenDialog* dialog) {
        EXPECT_TRUE(dialog->MemoButton()->isEnabled());
        Type(dialog, plan);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    application.RunCommand(OpenDrawingCommand);
    ASSERT_EQ(application.DocumentCount(), 1u);

    // Save As with a memo typed in the save panel: the memo lies beside the new drawing and the
    // overwrite question is not asked twice.
    const fs::path copy = m_root / "copy";
    OnNextModal<files::CKSFileSaveDialog>([&](files::CKSFileSaveDialog* dialog) {
        Type(dialog, copy);
        dialog->MemoButton()->click();
        files::WriteFilePanel* panel = files::CurrentWriteFilePanel();
        ASSERT_NE(panel, nullptr);
        panel->MemoEdit()->setPlainText(QStringLiteral("memo"));
        panel->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    application.RunCommand(SaveAsCommand);
    EXPECT_TRUE(fs::exists(m_root / "copy.VKT"));
    EXPECT_EQ(Read("copy.MKT"), "memo");

    // The document now holds copy.VKT: Delete Drawing refuses it with -7.
    OnNextModal<files::CKSFileOpenDialog>([&](files::CKSFileOpenDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("図面削除"));
        Type(dialog, m_root / "copy.VKT");
        QMetaObject::invokeMethod(dialog, "accept");
        OnNextModal<QMessageBox>([](QMessageBox* box) {
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
            box->button(QMessageBox::Yes)->click();
        });
    });
    application.RunCommand(DeleteDrawingFileCommand);
    EXPECT_TRUE(fs::exists(m_root / "copy.VKT"));
    EXPECT_TRUE(fs::exists(m_root / "copy.MKT"));
    ASSERT_FALSE(application.Messages().empty());
    EXPECT_NE(application.Messages().back().find("管理者の権限で削除してください。"),
              std::string::npos);

    // The file it left is free to go.
    OnNextModal<files::CKSFileOpenDialog>([&](files::CKSFileOpenDialog* dialog) {
        Type(dialog, plan);
        QMetaObject::invokeMethod(dialog, "accept");
        OnNextModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    });
    application.RunCommand(DeleteDrawingFileCommand);
    EXPECT_FALSE(fs::exists(plan));
    EXPECT_EQ(application.Settings().directories.dataLoad, m_root.string());
}

TEST_F(FileCommandsTest, TheGraphicListButtonLeadsToTheBrowserAndBackToTheDialog) {
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    const std::string folder = m_root.string();
    std::vector<std::string> seen;

    // The browser shows the dialog's folder; cancelling it (round 0) brings the dialog back,
    // whose button leads to the browser again, where a drawing is chosen (round 1).
    std::function<void(int)> leaveDialog;
    const std::function<void(int)> chooseInBrowser = [&](int round) {
        OnNextModal<files::CGraphicListDialog>([&, round](files::CGraphicListDialog* browser) {
            seen.push_back(browser->Folder());
            files::CThumbnailGrid& grid = browser->Grid();
            const files::DialogBaseUnits units = grid.Model().Units();
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(units.x + 10, units.y));
            seen.push_back(grid.GetSelectedPath());
            if (round == 0) {
                leaveDialog(1);
            }
            const char* button = round == 0 ? "cancelButton" : "okButton";
            browser->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        });
    };
    leaveDialog = [&](int round) {
        OnNextModal<files::CKSFileOpenDialog>([&, round](files::CKSFileOpenDialog* dialog) {
            dialog->setDirectory(QString::fromStdString(folder));
            chooseInBrowser(round);
            dialog->GraphicListButton()->click();
        });
    };
    leaveDialog(0);
    application.RunCommand(OpenDrawingCommand);
    EXPECT_EQ(application.DocumentCount(), 1u);
    const std::string plan = (m_root / "plan.vkt").string();
    EXPECT_EQ(seen, (std::vector<std::string>{folder, plan, folder, plan}));
}

// The DWG/DXF open command's browser lists both kinds of file it opens, and nothing else.
TEST_F(FileCommandsTest, TheDwgDxfBrowserListsDwgAndDxfFiles) {
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    for (const char* name : {"a.dwg", "b.DXF", "c.dxf"}) {
        std::ofstream(m_root / name) << "0\nEOF\n";
    }
    std::vector<std::string> listed;
    OnNextModal<files::CKSFileOpenDialog>([&](files::CKSFileOpenDialog* dialog) {
        dialog->setDirectory(QString::fromStdString(m_root.string()));
        OnNextModal<files::CGraphicListDialog>([&](files::CGraphicListDialog* browser) {
            listed = ListedInBrowser(browser);
            browser->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
            OnNextModal<files::CKSFileOpenDialog>([](files::CKSFileOpenDialog* again) {
                QMetaObject::invokeMethod(again, "reject");
            });
        });
        dialog->GraphicListButton()->click();
    });
    application.RunCommand(OpenDwgDxfCommand);
    EXPECT_EQ(listed, (std::vector<std::string>{"a.dwg", "b.DXF", "c.dxf"}));
}

TEST_F(FileCommandsTest, ASaveThroughTheBrowsersMemoPanelKeepsTheMemoTypedThere) {
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    OpenPlan(application);
    ASSERT_EQ(application.DocumentCount(), 1u);
    std::ofstream(m_root / "plan.MKT", std::ios::binary) << "the drawing's own memo";
    fs::copy_file(m_root / "plan.vkt", m_root / "other.vkt");

    // other.vkt is the first cell; its save panel writes the memo after the overwrite question,
    // and the save asks no second question. Any further question is answered Yes and counted.
    int laterQuestions = 0;
    QTimer answerLater;
    answerLater.setInterval(10);
    QObject::connect(&answerLater, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++laterQuestions;
            box->button(QMessageBox::Yes)->click();
        }
    });
    OnNextModal<files::CKSFileSaveDialog>([&](files::CKSFileSaveDialog* dialog) {
        dialog->setDirectory(QString::fromStdString(m_root.string()));
        OnNextModal<files::CGraphicListDialog>([&](files::CGraphicListDialog* browser) {
            ClickFirstCell(browser);
            ASSERT_EQ(browser->Grid().GetSelectedPath(), (m_root / "other.vkt").string());
            browser->findChild<QPushButton*>(QStringLiteral("memoButton"))->click();
            files::WriteFilePanel* panel = files::CurrentWriteFilePanel();
            ASSERT_NE(panel, nullptr);
            panel->MemoEdit()->setPlainText(QStringLiteral("typed in the browser"));
            OnNextModal<QMessageBox>([&](QMessageBox* box) {
                box->button(QMessageBox::Yes)->click();
                answerLater.start();
            });
            panel->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        });
        dialog->GraphicListButton()->click();
    });
    application.RunCommand(SaveAsCommand);
    answerLater.stop();
    EXPECT_EQ(laterQuestions, 0);
    EXPECT_EQ(Read("other.MKT"), "typed in the browser");
}

// File > Export offers DXF R14 and the three DWG releases; the release picked in the dialog is
// the one written, a bare name taking the extension of its type, and a ".dwg" name typed under
// the DXF type is written as DWG 2000. Each file takes the target's name only after it read back
// whole: no temporary file is left, only the file and its bitmap; a DWG R13 file, which holds no
// bitmaps, is written without it and the user told so.
TEST_F(FileCommandsTest, ExportFromTheMenuWritesTheDwgReleasePicked) {
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    OpenPlan(application);
    ASSERT_EQ(application.DocumentCount(), 1u);

    const QStringList types = {
        QStringLiteral("DXFﾌｧｲﾙ R14/LT98 (*.dxf)"), QStringLiteral("DWGﾌｧｲﾙ LT2000 (*.dwg)"),
        QStringLiteral("DWGﾌｧｲﾙ R14 (*.dwg)"), QStringLiteral("DWGﾌｧｲﾙ R13 (*.dwg)")};
    struct Case {
        int type; // from 0, in the dialog's list
        const char* typed;
        const char* written;
        const char* version; // a DWG file's head, a DXF file's $ACADVER
    };
    const Case cases[] = {
        {2, "r14", "r14.DWG", "AC1014"},       {3, "r13.dwg", "r13.dwg", "AC1012"},
        {1, "lt2000", "lt2000.DWG", "AC1015"}, {0, "plan.dwg", "plan.dwg", "AC1015"},
        {0, "plan", "plan.DXF", "AC1014"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        OnNextModal<files::CKSFileSaveDialog>([&](files::CKSFileSaveDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("エクスポート"));
            EXPECT_EQ(dialog->nameFilters(), types);
            PickType(dialog, c.type);
            EXPECT_TRUE(dialog->DxfOptions()->isEnabled());
            Type(dialog, m_root / c.typed);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        application.RunCommand(ExportCommand);
        ASSERT_TRUE(fs::exists(m_root / c.written));
        const std::string text = Read(c.written);
        if (fs::path(c.written).extension() == ".DXF") {
            EXPECT_NE(text.find(std::string("$ACADVER\r\n  1\r\n") + c.version), std::string::npos);
        } else {
            EXPECT_EQ(text.substr(0, 6), c.version);
        }
        // The file, and its bitmap beside it under its name up to the first "."; no temporary
        // of either.
        const std::string written = c.written;
        const std::string pictures = written.substr(0, written.find('.')) + "_";
        const bool r13 = std::string(c.version) == "AC1012";
        EXPECT_EQ(fs::is_regular_file(m_root / (pictures + "0001.BMP")), !r13);
        for (const fs::directory_entry& entry : fs::directory_iterator(m_root)) {
            const std::string name = entry.path().filename().string();
            EXPECT_FALSE(name.starts_with("." + written) || name.starts_with("." + pictures))
                << name;
        }
    }
    ASSERT_EQ(application.Messages().size(), 1u);
    EXPECT_EQ(application.Messages()[0],
              settings::FormatShellText(settings::ExportBitmapsLeftOutText, {"DWG R13", "1"}));
    EXPECT_TRUE(IsJapaneseBesides(application.Messages()[0], {"DWG R13"}))
        << application.Messages()[0];
}

// An export from the menu onto a disk too full for it tells the user in Japanese alone, besides
// the file's path: the file was not written, and why.
TEST_F(FileCommandsTest, AFailedExportFromTheMenuSpeaksJapanese) {
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    OpenPlan(application);
    const fs::path target = m_root / "full.dxf";
    OnNextModal<files::CKSFileSaveDialog>([&](files::CKSFileSaveDialog* dialog) {
        Type(dialog, target);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    {
        test_support::FileSizeLimit full(1024);
        application.RunCommand(ExportCommand);
    }
    EXPECT_FALSE(fs::exists(target));
    ASSERT_EQ(application.Messages().size(), 1u);
    const std::string& message = application.Messages()[0];
    EXPECT_NE(
        message.find(settings::FormatShellText(settings::ExportNotWrittenText, target.string())),
        std::string::npos)
        << message;
    EXPECT_TRUE(IsJapaneseBesides(message, {target.string()})) << message;
}

// Save from the menu of a second drawing of one file, once the first drawing of it has closed: the
// question whether to write over what the other drawing may have changed waits with the arrow
// pointer, and the save holds no turn of the file meanwhile, so that another save of it would go
// on at once. Yes saves the drawing and leaves the arrow pointer. A third drawing stays open.
TEST_F(FileCommandsTest, TheQuestionOfAnotherDrawingsChangesHoldsNoSaveAndShowsThePointer) {
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    const fs::path plan = m_root / "plan.vkt";
    fs::copy_file(plan, m_root / "other.vkt");
    Document* other = application.OpenDocumentFile(m_root / "other.vkt");
    Document* first = application.OpenDocumentFile(plan);
    Document* second = application.OpenDocumentFile(plan);
    ASSERT_TRUE(other != nullptr && first != nullptr && second != nullptr);
    ASSERT_NE(first, second);
    application.CloseDocument(first);

    // The overwrite question comes first where the settings ask it at every save; each box is
    // answered Yes.
    bool asked = false;
    bool arrowPointer = false;
    bool turnFree = false;
    const QString otherEdit = QString::fromStdString(
        settings::FormatShellText(settings::OverwriteOtherEditText, plan.string()));
    std::function<void(QMessageBox*)> answer = [&](QMessageBox* box) {
        if (box->text() == otherEdit) {
            asked = true;
            arrowPointer = QApplication::overrideCursor() == nullptr;
            platform::SaveLock another;
            turnFree =
                another.Take(plan, std::chrono::milliseconds(0)) == platform::SaveLockState::Held;
        } else {
            OnNextModal<QMessageBox>(answer);
        }
        box->button(QMessageBox::Yes)->click();
    };
    OnNextModal<QMessageBox>(answer);
    const fs::file_time_type before = fs::last_write_time(plan);
    application.RunCommand(SaveCommand);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(arrowPointer) << "the wait cursor covers the question";
    EXPECT_TRUE(turnFree) << "the save held the file's turn while it asked";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(application.Messages().empty());
    EXPECT_NE(fs::last_write_time(plan), before);
    EXPECT_EQ(application.DocumentCount(), 2u);
}

// Save from the menu of a second drawing of one file, once the first has closed, with backups on
// and every temporary name of the file taken: the user reads that no backup is kept before the
// question whether to write over what the other drawing may have changed, the file's folder is
// already the next dialog's when the question is asked, and No leaves the file as it was.
TEST_F(FileCommandsTest, NoBackupIsToldBeforeTheOtherChangesQuestionAndNoKeepsTheFolder) {
    const fs::path folder = m_root / "kept";
    fs::create_directory(folder);
    const fs::path plan = folder / "plan.vkt";
    fs::copy_file(m_root / "plan.vkt", plan);
    for (const char last : std::string_view("_012345678")) {
        std::string taken = plan.string();
        taken.back() = last;
        std::ofstream(taken) << "taken";
    }
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    ASSERT_NE(application.Settings().saveOptions.backup, 0);
    ASSERT_NE(application.Settings().directories.dataSave, folder.string());
    Document* first = application.OpenDocumentFile(plan);
    Document* second = application.OpenDocumentFile(plan);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    application.CloseDocument(first);

    const QString otherEdit = QString::fromStdString(
        settings::FormatShellText(settings::OverwriteOtherEditText, plan.string()));
    bool asked = false;
    std::vector<std::string> toldBefore;
    std::string folderAtQuestion;
    bool arrowPointer = false;
    std::function<void(QMessageBox*)> answer = [&](QMessageBox* box) {
        if (box->text() != otherEdit) {
            // The overwrite question, where the settings ask it at every save.
            OnNextModal<QMessageBox>(answer);
            box->button(QMessageBox::Yes)->click();
            return;
        }
        asked = true;
        toldBefore = application.Messages();
        folderAtQuestion = application.Settings().directories.dataSave;
        arrowPointer = QApplication::overrideCursor() == nullptr;
        box->button(QMessageBox::No)->click();
    };
    OnNextModal<QMessageBox>(answer);
    const std::string before = Read("kept/plan.vkt");
    application.RunCommand(SaveCommand);
    EXPECT_TRUE(asked);
    EXPECT_EQ(toldBefore, std::vector<std::string>{
                              std::string(settings::ShellText(settings::NoBackupNameText))});
    EXPECT_EQ(folderAtQuestion, folder.string());
    EXPECT_TRUE(arrowPointer) << "the wait cursor covers the question";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Read("kept/plan.vkt"), before);
}

// A drawing recovered from the auto-save of an untitled drawing has no path: Save from the menu
// opens the dialog on the untitled name without the auto-save suffix, and Return saves it under
// that name. Another drawing open beside it lends it nothing.
TEST_F(FileCommandsTest, SaveOfARecoveredUntitledDrawingOffersTheUntitledName) {
    {
        CorvexApplication crashed(m_options);
        ASSERT_EQ(crashed.Start({}), StartupOutcome::Normal);
        Document* untitled = crashed.NewDocument();
        ASSERT_NE(untitled, nullptr);
        untitled->SetModified();
        ASSERT_EQ(crashed.AutoSaveAll(), 1);
        const fs::path autoSaved = untitled->AutoSavePath();
        ASSERT_FALSE(autoSaved.empty());
        // A crash: the file stays behind.
        fs::copy_file(autoSaved, m_root / "kept.BPS");
        crashed.ShutDown();
        fs::rename(m_root / "kept.BPS", autoSaved);
    }
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    ASSERT_EQ(application.DocumentCount(), 1u);
    display::DrawingViewWidget* recovered = application.ActiveView();
    ASSERT_NE(recovered, nullptr);
    EXPECT_EQ(DocumentOfView(*recovered)->Title(), "無題(自動保存されたファイル)");
    OpenPlan(application);
    ASSERT_EQ(application.DocumentCount(), 2u);
    Document* plan = DocumentOfView(*application.ActiveView());
    ASSERT_NO_FATAL_FAILURE(testing::ActivateByFocus(application, recovered));

    QString offered;
    OnNextModal<files::CKSFileSaveDialog>([&](files::CKSFileSaveDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("上書き保存"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        offered = name->text();
        Type(dialog, m_root / offered.toStdString());
        QTest::keyClick(name, Qt::Key_Return);
    });
    testing::ChooseFromMenu(*application.Window(), SaveCommand);
    EXPECT_EQ(offered, QStringLiteral("無題"));
    EXPECT_TRUE(fs::is_regular_file(m_root / "無題.VKT"));
    EXPECT_EQ(DocumentOfView(*recovered)->Path(), m_root / "無題.VKT");
    EXPECT_FALSE(DocumentOfView(*recovered)->IsModified());
    EXPECT_EQ(plan->Path(), m_root / "plan.vkt");
    for (const fs::directory_entry& entry : fs::directory_iterator(m_root)) {
        EXPECT_EQ(entry.path().filename().string().find("自動保存"), std::string::npos)
            << entry.path();
    }
}

// The export dialog lists the files of the type picked, in its own file view and in the graphic
// list behind its button; the type stays picked when the graphic list is cancelled, and a bare
// name is then written as that type.
TEST_F(FileCommandsTest, TheExportDialogListsTheFilesOfTheTypePicked) {
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    OpenPlan(application);
    ASSERT_EQ(application.DocumentCount(), 1u);
    const fs::path folder = m_root / "exports";
    fs::create_directory(folder);
    for (const char* name : {"a.dwg", "B.DWG", "c.dxf", "D.DXF"}) {
        std::ofstream(folder / name) << "0\nEOF\n";
    }

    std::vector<std::string> dxfView, dwgView, browserList, reopenedView;
    int reopenedType = 0;
    OnNextModal<files::CKSFileSaveDialog>([&](files::CKSFileSaveDialog* dialog) {
        dialog->setDirectory(QString::fromStdString(folder.string()));
        dxfView = ListedInDialog(dialog);
        PickType(dialog, 1);
        dwgView = ListedInDialog(dialog);
        OnNextModal<files::CGraphicListDialog>([&](files::CGraphicListDialog* browser) {
            browserList = ListedInBrowser(browser);
            OnNextModal<files::CKSFileSaveDialog>([&](files::CKSFileSaveDialog* again) {
                reopenedType = again->FilterIndex();
                reopenedView = ListedInDialog(again);
                Type(again, folder / "fresh");
                QMetaObject::invokeMethod(again, "accept");
            });
            browser->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        });
        dialog->GraphicListButton()->click();
    });
    application.RunCommand(ExportCommand);
    const std::vector<std::string> dwgFiles = {"B.DWG", "a.dwg"};
    EXPECT_EQ(dxfView, (std::vector<std::string>{"D.DXF", "c.dxf"}));
    EXPECT_EQ(dwgView, dwgFiles);
    EXPECT_EQ(browserList, dwgFiles);
    EXPECT_EQ(reopenedType, 2);
    EXPECT_EQ(reopenedView, dwgFiles);
    std::ifstream written(folder / "fresh.DWG", std::ios::binary);
    std::string head(6, '\0');
    written.read(head.data(), 6);
    EXPECT_EQ(head, "AC1015");
    EXPECT_TRUE(application.Messages().empty()) << application.Messages().front();
}

} // namespace
} // namespace shell
