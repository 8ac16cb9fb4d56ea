// A new user's first drawing: dialog 842 with the shipped machine list, the new document it makes,
// and the base layer names of dialog 254 that the next new drawing takes.

#include "shell/ui/new_drawing_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "engine/display/ui/drawing_view_widget.h"
#include "engine/model/drawing_state.h"
#include "platform/ini_file.h"
#include "platform/profile.h"
#include "shell/new_drawing_machines.h"
#include "shell/shell_document.h"
#include "shell/ui/base_layer_names_dialog.h"
#include "shell/ui/corvex_application.h"
#include "shell/ui/main_window.h"
#include "tests/shell/ui/corvex_test_home.h"
#include "tests/shell/ui/dialog_test_application.h"
#include "tests/support/test_paths.h"

// Read by LeakSanitizer, which finds it by its unmangled name.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace shell {
namespace {

namespace fs = std::filesystem;

// Read in place from the source folder, so the machine names and sizes expected below follow the
// shipped list and change with it.
const fs::path ShippedMachineFile = fs::path(test_support::SourceFolder()) / "resources/CORVEX.PCT";

// Works the modal dialog that is about to open, once it is up.
void WhenOpen(std::function<void(QDialog&)> work) {
    // The zero timer fires only when an event loop runs, and the next one is the modal dialog's
    // own. WhenOpen() must therefore be called before the command or click that opens the dialog.
    // The work is moved into the timer's function because it runs after this call has returned.
    QTimer::singleShot(0, &testing::Qt(), [work = std::move(work)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        work(*dialog);
    });
}

// Matches the whole text and takes the first button that has it. Without a match the failure is
// recorded and the result is null.
QPushButton* Button(QDialog& dialog, const char* text) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == QString::fromUtf8(text)) {
            return button;
        }
    }
    ADD_FAILURE() << "no button " << text;
    return nullptr;
}

// The size fields and the author's field, in the dialog's order.
QList<QLineEdit*> Fields(QDialog& dialog) {
    return dialog.findChildren<QLineEdit*>();
}

// Drives the widget and its model without an application. The model starts at machine index 1, so
// the dialog must open on PNZ630 with 630 x 450 filled in and locked.
TEST(NewDrawingDialogWidget, AMachineFillsAndLocksTheSizeAndAnySizeFreesIt) {
    testing::Qt();
    MachineFileList machines(ShippedMachineFile);
    model::DrawingHeader header;
    header.SetDefaults();
    files::NewDrawingDialogModel model(machines, header, 1, "新規作成", model::LayerNameTable{});
    NewDrawingDialogWidget dialog(model);
    auto* combo = dialog.findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i) {
        entries << combo->itemText(i);
    }
    EXPECT_EQ(entries, (QStringList{"GCODE", "PNZ630", "VKT710A", "TLQ220", "ENGRAVER", "任意"}));
    EXPECT_EQ(dialog.windowTitle(), "新規作成");
    const QList<QLineEdit*> fields = Fields(dialog);
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(fields[0]->text(), "630");
    EXPECT_EQ(fields[1]->text(), "450");
    EXPECT_FALSE(fields[0]->isEnabled());
    EXPECT_FALSE(fields[1]->isEnabled());
    EXPECT_EQ(fields[2]->text(), "未記入");

    combo->setCurrentIndex(3);
    EXPECT_EQ(fields[0]->text(), "220");
    EXPECT_EQ(fields[1]->text(), "160");
    // The last entry unlocks the fields but leaves the numbers of the machine chosen before, here
    // 220 x 160.
    combo->setCurrentIndex(5);
    EXPECT_TRUE(fields[0]->isEnabled());
    EXPECT_TRUE(fields[1]->isEnabled());

    // Shown without blocking, so that isVisible() can tell whether accept() closed it.
    dialog.open();
    fields[1]->setText("0");
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()) << "a height of 0 keeps the dialog open";
    // The refused entry is selected, so typing replaces it.
    EXPECT_EQ(fields[1]->selectedText(), "0");
    fields[1]->setText("160");
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    // The width was never typed: 220 stayed from machine 3 when the size was freed.
    EXPECT_EQ(model.Result().block.state.header.paperWidth, 220);
    EXPECT_EQ(model.MachineIndex(), 5);
}

// Starts each test with an empty home and no stored template for new drawings; the store is
// program-wide, so it is cleared again afterwards for the tests that follow.
class NewDrawingApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::Qt();
        files::NewDrawingTemplateStore().reset();
        m_root = testing::MakeCorvexHome("corvex_new_drawing_");
        ASSERT_FALSE(m_root.empty());
        m_options = testing::CorvexHomeOptions(m_root);
    }
    void TearDown() override {
        files::NewDrawingTemplateStore().reset();
        fs::remove_all(m_root);
    }

    fs::path m_root;
    ApplicationOptions m_options;
};

// Makes one drawing from a machine and follows its size to the header, the paper limits, the view
// and the profile. A second opening of the dialog then shows that it starts from the stored
// choice.
TEST_F(NewDrawingApplicationTest, NewDrawingFromAMachineOpensOnItsSheetAndTheWorkTableKeepsIt) {
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    WhenOpen([](QDialog& dialog) {
        auto* combo = dialog.findChild<QComboBox*>();
        EXPECT_EQ(combo->currentIndex(), combo->count() - 1) << "任意 in an empty work table";
        EXPECT_EQ(Fields(dialog)[0]->text(), "420");
        EXPECT_EQ(Fields(dialog)[1]->text(), "297");
        combo->setCurrentIndex(4); // ENGRAVER: 200 x 150
        Fields(dialog)[2]->setText("山田");
        Button(dialog, "了解")->click();
    });
    // Blocks until the work queued above has closed the dialog, so the new document exists when
    // this returns.
    application.RunCommand(NewDrawingCommand);
    ASSERT_EQ(application.DocumentCount(), 1u);
    display::DrawingViewWidget* view = application.ActiveView();
    ASSERT_NE(view, nullptr);
    const model::DocumentState& drawing = DocumentOfView(*view)->Context().block.state;
    EXPECT_EQ(drawing.header.paperWidth, 200);
    EXPECT_EQ(drawing.header.paperHeight, 150);
    EXPECT_EQ(drawing.header.paperType, 5);
    EXPECT_EQ(drawing.paperLimits.width, 200);
    EXPECT_EQ(drawing.paperLimits.height, 150);
    const model::WindowLimits& shown = view->Context().state.worldWindow;
    EXPECT_EQ(shown.width, 200) << "the view shows the sheet";
    EXPECT_EQ(shown.height, 150);
    EXPECT_EQ(platform::ProfileGetText("OpenTable", "ModelNo", "", 16), "4");
    EXPECT_EQ(platform::ProfileGetText("OpenTable", "ModelName", "", 256), "ENGRAVER");
    // The first number equals the header's paperType, and the next two are the sheet's width and
    // height.
    EXPECT_EQ(platform::ProfileGetText("OpenTable", "Attribute", "", 256),
              "5,200.000000,150.000000,1.000000,mm,1.000000,1.000000");
    // The author's name typed above, stored in code page 932.
    EXPECT_EQ(platform::ProfileGetText("OpenTable", "OpenTable", "", 80), "\x8e\x52\x93\x63");

    WhenOpen([](QDialog& dialog) {
        EXPECT_EQ(dialog.findChild<QComboBox*>()->currentIndex(), 4);
        EXPECT_EQ(Fields(dialog)[2]->text(), "山田");
        Button(dialog, "取消")->click();
    });
    application.RunCommand(NewDrawingCommand);
    EXPECT_EQ(application.DocumentCount(), 1u) << "Cancel opens nothing";
}

// Renames one layer through two nested dialogs, then compares three places: the profile, the
// drawing that was already open and the next new drawing.
TEST_F(NewDrawingApplicationTest, ARenamedBaseLayerNameReachesTheNextNewDrawing) {
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    ASSERT_NE(application.NewDocument(), nullptr);
    WhenOpen([](QDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>();
        ASSERT_EQ(list->count(), 128);
        // Rows count from 0 and layer names from 1: row 4 is the layer named 5, kept under LeyaNo5
        // and No5 and in layerNames[4].
        list->setCurrentRow(4);
        EXPECT_EQ(dialog.findChild<QLineEdit*>()->text(), "5");
        // Queued from inside the outer dialog, before the click that opens the question. By the
        // time it runs, the question is the active modal widget.
        WhenOpen([](QDialog& question) {
            // Typed as the input method hands over a composed text.
            auto* name = question.findChild<QLineEdit*>();
            name->setText(QString::fromUtf8("彫刻"));
            // setText() does not emit textEdited(), so the test sends it as typing would.
            emit name->textEdited(name->text());
            question.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        Button(dialog, "レイヤ名の変更")->click();
        // click() returned only after the question had closed, so the list already shows the new
        // name.
        EXPECT_EQ(list->item(4)->text(), "彫刻");
        Button(dialog, "了解")->click();
    });
    application.RunCommand(1164);
    // "彫刻" in code page 932.
    const std::string renamed = "\x92\xa4\x8d\x8f";
    EXPECT_EQ(platform::ProfileGetText("LeyaName", "LeyaNo5", "", 80), renamed);
    EXPECT_EQ(platform::ProfileGetText("LeyaNameP1", "No5", "", 80), renamed);
    const model::DocumentState& open =
        DocumentOfView(*application.ActiveView())->Context().block.state;
    // Checked while the first drawing is still the active one; the next command changes the active
    // view.
    EXPECT_EQ(open.layerNames[4].View(), "5") << "drawings already open keep their names";

    WhenOpen([](QDialog& dialog) {
        auto* combo = dialog.findChild<QComboBox*>();
        combo->setCurrentIndex(combo->count() - 1);
        Button(dialog, "了解")->click();
    });
    application.RunCommand(NewDrawingCommand);
    ASSERT_EQ(application.DocumentCount(), 2u);
    const model::DocumentState& next =
        DocumentOfView(*application.ActiveView())->Context().block.state;
    EXPECT_EQ(next.layerNames[4].View(), renamed);
    EXPECT_EQ(next.header.paperWidth, 420) << "任意 keeps the size shown";
    // Must come before the file is read, because the check is about what shut-down writes and not
    // about the profile values already compared above.
    application.ShutDown();
    platform::IniFile written(m_options.folders.settingsFile);
    written.Load();
    EXPECT_EQ(written.Find("LeyaName", "LeyaNo5"), renamed)
        << "shut-down writes back the names the command set";
}

} // namespace
} // namespace shell
