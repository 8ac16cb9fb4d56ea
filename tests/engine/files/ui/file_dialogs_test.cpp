/*
 * Drives the open, save and import file dialogs and the memo panels they open, as a user would, by
 * typing names and clicking buttons. The fixture makes a main window and a temporary folder with
 * one drawing, and the tests read results from the dialog's Options(), result() and
 * selectedFiles(). The panel on show is reached through CurrentReadFilePanel and
 * CurrentWriteFilePanel, not through the dialog. No event loop runs between the steps, so a test
 * has to wait, post a timer or flush deferred deletes itself where Qt works later.
 */
#include "engine/files/ui/file_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <iterator>

#include "engine/files/icon_drawing.h"
#include "engine/files/icon_image.h"
#include "engine/files/ui/raster_image.h"
#include "platform/raster_device.h"
#include "tests/support/test_paths.h"

// LeakSanitizer looks this function up by its C name at run time, so it must stay extern "C" and
// outside the namespaces. Each line of the string is one rule; this one ignores leaks whose stack
// passes through libfontconfig.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace files {
namespace {

namespace fs = std::filesystem;

// Qt allows one QApplication in a process and needs it before the first widget, so it is made on
// first use and not deleted. QApplication keeps a reference to argc and argv, hence the statics.
// The function may share its name with Qt's namespace, since a name before :: is looked up among
// namespaces and types only.
QApplication& Qt() {
    static int argc = 1;
    static char name[] = "files_ui_test";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

class FileDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Qt();
        std::string folder = ::testing::TempDir() + "file_dialogs_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        fs::copy_file(fs::path(test_support::TestDataFolder()) / "engine/files/sample_drawing.vkt",
                      m_folder / "plan.vkt");
        m_mainWindow = std::make_unique<QWidget>();
        m_mainWindow->setGeometry(10, 20, 800, 600);
    }
    void TearDown() override {
        // The dialogs made by the tests are local to the test bodies and are gone by now, so the
        // main window they were given outlives them.
        m_mainWindow.reset();
        fs::remove_all(m_folder);
    }

    QString Folder() const { return QString::fromStdString(m_folder.string()); }
    std::string Path(const std::string& name) const { return (m_folder / name).string(); }
    std::string Read(const std::string& name) const {
        // Binary mode keeps the carriage returns, which the memo tests compare byte by byte.
        std::ifstream in(m_folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void Type(QFileDialog& dialog, const QString& name) {
        // fileNameEdit is the name QFileDialog gives the name field among its own widgets; a
        // native system dialog would have no such child.
        dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
    }
    std::unique_ptr<CKSFileOpenDialog> OpenDialog() {
        auto dialog = std::make_unique<CKSFileOpenDialog>(m_mainWindow.get(), QStringLiteral("図面を開く"),
                                                          Folder(), *BuildDocumentFilter(),
                                                          OpenDialogOptions{}, 1);
        dialog->show();
        return dialog;
    }
    std::unique_ptr<CKSFileSaveDialog> SaveDialog(const FileDialogFilter& filter) {
        auto dialog = std::make_unique<CKSFileSaveDialog>(
            m_mainWindow.get(), QStringLiteral("名前を付けて保存"), Folder(), filter,
            []() -> std::optional<SavePanelDrawing> {
                // The save dialog asks for the drawing through this callback. The icon must have
                // exactly DibBytes() bytes; zeros are enough here.
                return SavePanelDrawing{{}, std::vector<uint8_t>(SmallIcon.DibBytes()), false};
            });
        dialog->show();
        return dialog;
    }

    fs::path m_folder;
    std::unique_ptr<QWidget> m_mainWindow;
};

TEST_F(FileDialogsTest, PreviewShowsTheIconTheFileSubsystemDrawsForNativeDrawingsOnly) {
    const auto dialog = OpenDialog();
    DrawingPreview* preview = dialog->Preview();
    ASSERT_TRUE(preview->isVisibleTo(dialog.get()));
    preview->ShowFile(QString::fromStdString(Path("plan.vkt")));
    platform::RasterDevice icon(SmallIcon.width, SmallIcon.height, platform::White);
    ASSERT_EQ(DrawDrawingFileIcon(icon, Path("plan.vkt"), 0, 0), IconDrawn);
    const QImage expected = ImageOfRaster(icon);
    const QImage& shown = preview->Image();
    ASSERT_EQ(shown.size(), QSize(90, 65));
    // The 90 x 65 preview keeps a margin of 2 pixels, so the icon is cut out at (2, 2) before it
    // is compared.
    EXPECT_EQ(shown.copy(2, 2, SmallIcon.width, SmallIcon.height), expected);

    // After a drawing was shown, another type must wipe it: both opposite corners and a point
    // inside have the button colour again.
    preview->ShowFile(QString::fromStdString(Path("plan.vuz")));
    const QRgb face = preview->palette().color(QPalette::Button).rgb();
    for (const QPoint at : {QPoint(0, 0), QPoint(40, 30), QPoint(89, 64)}) {
        EXPECT_EQ(preview->Image().pixel(at), face);
    }
}

TEST_F(FileDialogsTest, DrawingsAreListedWhateverTheCaseOfTheirExtension) {
    fs::copy_file(m_folder / "plan.vkt", m_folder / "UPPER.VKT");
    std::ofstream(m_folder / "notes.txt") << "not a drawing";
    const auto dialog = OpenDialog();
    auto* model = dialog->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QModelIndex folder = model->index(Folder());
    // QFileSystemModel reads folders in a background thread and reports through events, so the
    // rows are not there at once. qWaitFor keeps handling events until they come or its time runs
    // out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(folder) >= 2; }));
    QStringList listed;
    for (int row = 0; row < model->rowCount(folder); ++row) {
        const QModelIndex file = model->index(row, 0, folder);
        // The model may keep names that fail the filter as disabled rows, so the enabled ones are
        // the files a user can pick.
        if (model->flags(file) & Qt::ItemIsEnabled) {
            listed.append(model->fileName(file));
        }
    }
    // The sort compares character codes, which puts capitals before small letters whatever order
    // the model gave.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("UPPER.VKT"), QStringLiteral("plan.vkt")}));
}

TEST_F(FileDialogsTest, MemoButtonShowsTheReadPanelWhoseEnterAcceptsTheFile) {
    // The memo stands beside the drawing under the same name with MKT. It is stored with CR LF and
    // an end mark 0x1A; the panel must show plain line breaks and no mark.
    std::ofstream(m_folder / "plan.MKT", std::ios::binary) << "line one\r\nline two\x1a";
    const auto dialog = OpenDialog();
    ASSERT_TRUE(dialog->MemoButton()->isEnabled());
    // The typed name has no extension; the panel's path shows that vkt was added.
    Type(*dialog, "plan");
    dialog->MemoButton()->click();
    ReadFilePanel* panel = CurrentReadFilePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Content().path, fs::path(Path("plan.vkt")));
    EXPECT_EQ(panel->MemoEdit()->toPlainText(), QStringLiteral("line one\nline two"));
    EXPECT_EQ(panel->windowTitle(),
              QString::fromStdString("図面を開く - [" + Path("plan.vkt") + "]"));
    EXPECT_EQ(panel->geometry(), m_mainWindow->geometry());

    // A second panel takes the place of the first.
    dialog->MemoButton()->click();
    ASSERT_NE(CurrentReadFilePanel(), nullptr);
    // deleteLater waits for an event loop, which does not run here, so the deletes are flushed by
    // hand. Without this the replaced panel would still be counted as a child.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialog->findChildren<ReadFilePanel*>().size(), 1);

    // Escape ends the panel alone, while Return further down also accepts the dialog with the
    // panel's file.
    QTest::keyClick(CurrentReadFilePanel(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CurrentReadFilePanel(), nullptr);
    EXPECT_TRUE(dialog->isVisible());

    dialog->MemoButton()->click();
    ASSERT_NE(CurrentReadFilePanel(), nullptr);
    QTest::keyClick(CurrentReadFilePanel(), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->selectedFiles(), QStringList{QString::fromStdString(Path("plan.vkt"))});
}

TEST_F(FileDialogsTest, MemoButtonRefusesOtherNamesAndShortFilesShowNoPanel) {
    const auto dialog = OpenDialog();
    // Nine bytes are too few for a drawing, so no panel opens. An empty name gives none either,
    // and in both cases the dialog stays open for another try.
    std::ofstream(m_folder / "short.vkt") << "too short";
    Type(*dialog, "short.vkt");
    dialog->MemoButton()->click();
    EXPECT_EQ(CurrentReadFilePanel(), nullptr);
    Type(*dialog, "");
    dialog->MemoButton()->click();
    EXPECT_EQ(CurrentReadFilePanel(), nullptr);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(FileDialogsTest, GraphicListButtonLeavesTheDialogWithCancelAndItsFlag) {
    const auto dialog = OpenDialog();
    EXPECT_FALSE(dialog->Options().graphicListChosen);
    dialog->GraphicListButton()->click();
    // The result is the same as for Cancel, so a caller must look at graphicListChosen to tell the
    // two apart.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(dialog->Options().graphicListChosen);
    EXPECT_EQ(dialog->GraphicListFolder(), m_folder.string());
}

TEST_F(FileDialogsTest, OpenDialogOptionsGoInAndOut) {
    OpenDialogOptions options;
    options.showSheetOption = true;
    options.sheetOptionChecked = true;
    options.memoEnabled = false;
    options.showPreview = false;
    CKSFileOpenDialog dialog(m_mainWindow.get(), QStringLiteral("開く"), Folder(), *BuildDocumentFilter(),
                             options, 1);
    // This dialog is not shown, and isVisible() would be false for all its children. isVisibleTo
    // asks whether the child would appear if the dialog did.
    EXPECT_FALSE(dialog.Preview()->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.MemoButton()->isEnabled());
    EXPECT_TRUE(dialog.SheetOption()->isVisibleTo(&dialog));
    dialog.SheetOption()->setChecked(false);
    EXPECT_FALSE(dialog.Options().sheetOptionChecked);
}

TEST_F(FileDialogsTest, DxfOptionsAndMemoButtonFollowTheSaveDialogsType) {
    const auto save = SaveDialog(*BuildSaveFilter());
    EXPECT_TRUE(save->MemoButton()->isEnabled());
    EXPECT_FALSE(save->DxfOptions()->isEnabled());
    const auto exportDialog = SaveDialog(*BuildDxfFilter());
    EXPECT_FALSE(exportDialog->MemoButton()->isEnabled());
    EXPECT_TRUE(exportDialog->DxfOptions()->isEnabled());
    // button(2) is looked up by its id in the group, and that id is the value which comes back as
    // dxfTextOption.
    exportDialog->DxfTextOption()->button(2)->click();
    EXPECT_EQ(exportDialog->Options().dxfTextOption, 2);
    exportDialog->DataRange()->button(0)->click();
    EXPECT_TRUE(exportDialog->Options().displayedDataOnly);
}

TEST_F(FileDialogsTest, ImportDialogKeepsItsLayerChoiceAndFullSizeCheck) {
    ReadDialogOptions options;
    options.showFullSizeOption = true;
    CKSFileReadDialog dialog(m_mainWindow.get(), QStringLiteral("インポート"), Folder(),
                             *BuildImportFilter(), options);
    // The import's default extension is "DXF": no memo.
    EXPECT_FALSE(dialog.MemoButton()->isEnabled());
    EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("DXF"));
    EXPECT_EQ(dialog.nameFilters().front(), QStringLiteral("ｶﾞｰﾊﾞｰﾌｧｲﾙ (*)"));
    // The check box and the button group are found by object name, so renaming them in the dialog
    // breaks the lookup and not the build.
    auto* fullSize = dialog.findChild<QCheckBox*>(QStringLiteral("fullSizeOption"));
    ASSERT_NE(fullSize, nullptr);
    EXPECT_EQ(fullSize->text(), QStringLiteral("原寸で読み込む(&A)"));
    fullSize->setChecked(true);
    dialog.findChild<QButtonGroup*>(QStringLiteral("layerOption"))->button(1)->click();
    EXPECT_TRUE(dialog.Options().fullSizeChecked);
    EXPECT_TRUE(dialog.Options().writeLayer);
}

TEST_F(FileDialogsTest, SavePanelOkWritesTheMemoBesideTheSavedDrawing) {
    const auto dialog = SaveDialog(*BuildSaveFilter());
    Type(*dialog, "new");
    dialog->MemoButton()->click();
    WriteFilePanel* panel = CurrentWriteFilePanel();
    ASSERT_NE(panel, nullptr);
    // The save filter adds its extension in capitals: new becomes new.VKT and the memo new.MKT.
    EXPECT_EQ(panel->Content().path, fs::path(Path("new.VKT")));
    EXPECT_FALSE(panel->MemoEdit()->isReadOnly());
    panel->MemoEdit()->setPlainText(QStringLiteral("保存メモ\n二行目"));
    panel->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    // The text is written in Shift-JIS, two bytes for each of these characters, so the first line
    // takes 8 bytes. The line break becomes CR LF, and nothing follows the last character.
    EXPECT_EQ(Read("new.MKT"), "\x95\xdb\x91\xb6\x83\x81\x83\x82\r\n\x93\xf1\x8d\x73\x96\xda");
    EXPECT_TRUE(dialog->Options().memoWritten);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->selectedFiles(), QStringList{QString::fromStdString(Path("new.VKT"))});
}

TEST_F(FileDialogsTest, SavePanelNoToOverwriteKeepsTheDialogOpen) {
    const auto dialog = SaveDialog(*BuildSaveFilter());
    Type(*dialog, "plan.vkt");
    dialog->MemoButton()->click();
    WriteFilePanel* panel = CurrentWriteFilePanel();
    ASSERT_NE(panel, nullptr);
    panel->MemoEdit()->setPlainText(QStringLiteral("memo"));
    // The click below opens a modal question and does not return until it is answered. The timer
    // is therefore set first; it fires inside the question's own event loop.
    QTimer::singleShot(0, [] {
        // Closing the question answers No.
        if (QWidget* box = QApplication::activeModalWidget()) {
            box->close();
        }
    });
    panel->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    EXPECT_FALSE(fs::exists(Path("plan.MKT")));
    EXPECT_FALSE(dialog->Options().memoWritten);
    EXPECT_TRUE(dialog->isVisible());
}

} // namespace
} // namespace files
