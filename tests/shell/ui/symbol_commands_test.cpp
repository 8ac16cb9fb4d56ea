// Symbols made, stored and opened again from the File menu, through the symbol dialogs and the
// graphic list, as a user does it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/display/ui/drawing_view_widget.h"
#include "engine/files/packed_element_record.h"
#include "engine/files/symbol_library.h"
#include "engine/files/ui/file_dialogs.h"
#include "engine/files/ui/thumbnail_grid_windows.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"
#include "shell/shell_document.h"
#include "shell/symbol_saving.h"
#include "shell/ui/corvex_application.h"
#include "shell/ui/main_window.h"
#include "shell/ui/symbol_dialogs.h"
#include "tests/engine/files/symbol_test_support.h"
#include "tests/shell/ui/corvex_test_home.h"
#include "tests/shell/ui/dialog_test_application.h"
#include "tests/support/element_records.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace shell {
namespace {

namespace fs = std::filesystem;

using shell::testing::OnNextModal;

// The library typed into the file choice of a symbol dialog, and the choice confirmed.
void ChooseLibrary(SymbolDialog* dialog, const fs::path& library) {
    OnNextModal<files::CFileDialogIME>([library](files::CFileDialogIME* files) {
        files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QString::fromStdString(library.string()));
        QMetaObject::invokeMethod(files, "accept");
    });
    dialog->FileButton()->click();
}

// The number of colours in the rectangle of the image.
int ColoursIn(const QImage& image, const QRect& area) {
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            colours.insert(image.pixel(x, y));
        }
    }
    return static_cast<int>(colours.size());
}

class SymbolCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::Qt();
        m_root = testing::MakeCorvexHome("corvex_symbols_");
        ASSERT_FALSE(m_root.empty());
        m_options = testing::CorvexHomeOptions(m_root);
        // A dialog that never shows must not hang the test.
        m_watchdog.setSingleShot(true);
        QObject::connect(&m_watchdog, &QTimer::timeout, [] {
            if (QWidget* window = QApplication::activeModalWidget()) {
                window->close();
            }
        });
        m_watchdog.start(30000);
    }
    void TearDown() override {
        m_watchdog.stop();
        fs::remove_all(m_root);
    }

    static void Choose(const MainWindow& window, int commandId) {
        QAction* item = window.FindCommand(commandId);
        ASSERT_NE(item, nullptr) << commandId;
        ASSERT_TRUE(item->isEnabled()) << commandId;
        item->trigger();
        QCoreApplication::processEvents();
    }

    fs::path m_root;
    ApplicationOptions m_options;
    QTimer m_watchdog;
};

TEST_F(SymbolCommandsTest, ASymbolIsMadeStoredAndOpenedAgainFromTheFileMenu) {
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    const MainWindow& window = *application.Window();
    const fs::path library = m_root / "parts.sbl";

    // New symbol: the work table's dialog, then a drawing whose sheet is centred on the origin.
    OnNextModal<QDialog>([](QDialog* dialog) { dialog->accept(); });
    Choose(window, NewSymbolCommand);
    ASSERT_EQ(application.DocumentCount(), 1u);
    Document* made = DocumentOfView(*application.ActiveView());
    EXPECT_TRUE(IsSymbolDocument(*made));
    const model::WindowLimits& paper = model::GlobalDrawingState().document.paperLimits;
    EXPECT_EQ(paper.x0, -paper.x1);
    model::ElementList& list = *model::GlobalDrawingState().currentElementList;
    model::ElementRecord line = test_support::LineRecord(-20, -10, 20, 10);
    ASSERT_EQ(model::AppendElement(list, line), model::ListDone);
    made->SetModified();

    // Save: the save-symbol dialog, a new library chosen in its file choice and a name typed.
    OnNextModal<CSymbolSaveDialog>([&](CSymbolSaveDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("シンボル保存"));
        ChooseLibrary(dialog, library);
        EXPECT_EQ(dialog->PathLabel()->text().toStdString(), library.string());
        EXPECT_EQ(dialog->List()->count(), 0);
        QTest::keyClicks(dialog->NameEdit(), QStringLiteral("BOLT"));
        dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    Choose(window, SaveCommand);
    std::string name;
    ASSERT_EQ(files::ReadSymbolName(library, 0, name), 1);
    EXPECT_EQ(name, "BOLT");
    EXPECT_FALSE(made->IsModified());
    EXPECT_TRUE(made->Title().ends_with("(BOLT)"));

    // A second symbol three slots on, so that list positions and slots differ.
    files::testing::ScriptedPrompts prompts;
    ASSERT_EQ(files::RegisterSymbol(library, "NUT", 3,
                                    {paper.x0, paper.y0, paper.x1, paper.y1, 0, 0, false}, prompts),
              files::SymbolRegistered);

    // Open: the library chosen, the second symbol picked by a double click on its icon.
    OnNextModal<CSymbolOpenDialog>([&](CSymbolOpenDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("シンボルを開く"));
        ChooseLibrary(dialog, library);
        ASSERT_EQ(dialog->List()->count(), 2);
        EXPECT_EQ(dialog->List()->currentRow(), 0);
        EXPECT_EQ(dialog->NameEdit()->text(), QStringLiteral("BOLT"));
        OnNextModal<CSymbolGraphicListDialog>([](CSymbolGraphicListDialog* list) {
            files::CSymbolIconGrid& grid = list->Grid();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
            EXPECT_EQ(grid.SelectedIndex(), 0);
            const QImage shown = grid.viewport()->grab().toImage();
            const files::DialogBaseUnits units = grid.Model().Units();
            const int cellWidth = grid.Model().State().cellWidth;
            for (int cell = 0; cell < 2; ++cell) {
                const QRect icon(units.x + cell * cellWidth, units.y, 84, 59);
                EXPECT_GT(ColoursIn(shown, icon), 1) << "the icon of item " << cell;
            }
            // The press of a double click selects, its second click ends the dialog.
            const QPoint second(units.x + cellWidth + 5, units.y + 5);
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, second);
            QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, second);
        });
        dialog->ThumbnailsButton()->click();
        EXPECT_EQ(dialog->List()->currentRow(), 1);
        EXPECT_EQ(dialog->NameEdit()->text(), QStringLiteral("NUT"));
        dialog->IconFrame()->repaint();
        EXPECT_FALSE(dialog->IconFrame()->Icon().isNull());
        dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    Choose(window, OpenSymbolCommand);
    ASSERT_EQ(application.DocumentCount(), 2u);
    Document* opened = DocumentOfView(*application.ActiveView());
    ASSERT_NE(opened, made);
    EXPECT_TRUE(IsSymbolDocument(*opened));
    EXPECT_EQ(opened->Title(), "parts.sbl(NUT)");
    EXPECT_EQ(opened->Path(), library);
    EXPECT_FALSE(opened->IsModified());
    EXPECT_TRUE(application.Messages().empty());

    // Save in place asks through the overwrite dialog, then "Upsavecm"'s question.
    model::ElementRecord cross = test_support::LineRecord(0, -5, 0, 5);
    ASSERT_EQ(model::AppendElement(*model::GlobalDrawingState().currentElementList, cross),
              model::ListDone);
    opened->SetModified();
    const uint32_t before = files::ReadSymbolSummary(library, 3)->length;
    OnNextModal<QDialog>([](QDialog* overwrite) {
        EXPECT_EQ(overwrite->windowTitle(), QStringLiteral("シンボル上書き保存"));
        EXPECT_EQ(overwrite->findChild<QLineEdit*>()->text(), QStringLiteral("NUT"));
        OnNextModal<QMessageBox>(
            [](QMessageBox* question) { question->button(QMessageBox::Yes)->click(); });
        overwrite->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    Choose(window, SaveCommand);
    EXPECT_FALSE(opened->IsModified());
    EXPECT_EQ(files::FindSymbol(library, "NUT"), 3);
    // The cross is stored (with the step boundary between the loaded symbol and it).
    EXPECT_GE(files::ReadSymbolSummary(library, 3)->length, before + files::PackedLineBytes);

    // The libraries of both dialogs are written at shut-down.
    application.ShutDown();
    std::ifstream file(m_options.folders.settingsFile);
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    EXPECT_NE(text.find("SBLFileChange=" + library.string()), std::string::npos) << text;
    EXPECT_NE(text.find("SBLFilePack=" + library.string()), std::string::npos);
}

TEST_F(SymbolCommandsTest, TheDialogFollowsTheTypedNameExactlyAndTakesNoMoreThanTwelveBytes) {
    const fs::path library = m_root / "names.sbl";
    files::testing::WriteSymbolNames(library, {{0, "BOLT"}, {2, "NUT"}},
                                     files::SymbolIndexBytes + 200);
    std::string folder;
    files::SymbolDialogModel model(files::SymbolDialogKind::Save, library.string(), 0, folder);
    CSymbolSaveDialog dialog(model, nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.PathLabel()->text().toStdString(), library.string());
    EXPECT_EQ(dialog.List()->currentRow(), 0);
    EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("BOLT"));

    dialog.NameEdit()->clear();
    QTest::keyClicks(dialog.NameEdit(), QStringLiteral("nut"));
    EXPECT_EQ(dialog.List()->currentRow(), -1);
    EXPECT_TRUE(dialog.List()->selectedItems().isEmpty());
    EXPECT_EQ(model.Slot(), -1);
    dialog.NameEdit()->clear();
    QTest::keyClicks(dialog.NameEdit(), QStringLiteral("NUT"));
    EXPECT_EQ(dialog.List()->currentRow(), 1);
    EXPECT_EQ(model.Slot(), 2);

    // Six double-byte characters fill the field; a seventh is refused.
    dialog.NameEdit()->clear();
    // Typed one character at a time, as input that the field's validator checks.
    for (const QChar character : QStringLiteral("記号記号記号記")) {
        dialog.NameEdit()->insert(QString(character));
    }
    EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("記号記号記号"));
    dialog.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(model.Name(), "記号記号記号");
    EXPECT_EQ(model.SelectedText(), "");
}

} // namespace
} // namespace shell
