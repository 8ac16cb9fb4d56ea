// What a user sets stays from one start to the next: the drafting attributes and default fonts
// loaded at start-up and saved at shut-down, the start-up colours, the first New's sheet, and the
// file dialogs placed by the placement setting.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QPushButton>
#include <QScreen>
#include <filesystem>
#include <fstream>
#include <string>

#include "cam/general_settings.h"
#include "cam/ui/general_settings_dialog.h"
#include "engine/commands/attribute_settings.h"
#include "engine/commands/color_schemes.h"
#include "engine/commands/ui/color_scheme_window.h"
#include "engine/display/cursor_commands.h"
#include "engine/display/display_layer.h"
#include "engine/files/new_drawing.h"
#include "engine/input/command_dispatcher.h"
#include "engine/input/dialog_placement.h"
#include "engine/model/default_fonts.h"
#include "engine/model/drawing_state.h"
#include "engine/model/settings_store.h"
#include "platform/ini_file.h"
#include "shell/shell_document.h"
#include "shell/ui/corvex_application.h"
#include "shell/ui/main_window.h"
#include "tests/shell/ui/corvex_test_home.h"
#include "tests/shell/ui/dialog_test_application.h"

// LeakSanitizer looks this function up by its C name and skips leaks whose stack passes through a
// matching library.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace shell {
namespace {

namespace fs = std::filesystem;

// "ＭＳ ゴシック" in code page 932.
const std::string GothicFace = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

// One "DefaultFont" text, as a font dialog would hand it over.
class OneFontText final : public model::SettingsStore {
public:
    explicit OneFontText(std::string text) : m_text(std::move(text)) {}
    // Section, key, default and size are all ignored, so whichever font kind is loaded gets this
    // same text.
    std::string GetText(std::string_view, std::string_view, std::string_view,
                        size_t) const override {
        return m_text;
    }
    // Reports success and drops the text; the tests only load through this store.
    bool PutText(std::string_view, std::string_view, std::string_view) override { return true; }

private:
    std::string m_text;
};

// The program-wide values back at their defaults, as a fresh process has them.
void ForgetSettingsInMemory() {
    // These values outlive a CorvexApplication, so without this a second start in the same process
    // could find them in memory and pass without reading the settings file.
    commands::GlobalAttributeSettings() = {};
    for (auto kind : {model::DefaultFontKind::Font, model::DefaultFontKind::SFont,
                      model::DefaultFontKind::Font2}) {
        model::LoadDefaultFont(kind, OneFontText(""));
    }
    input::SetDialogPlacement(input::PlaceUnderCursorOnScreen);
}

// Gives each test its own home folder and clears the program-wide values on both sides of it, so
// that neither an earlier test nor this one leaks settings into the next. Tests act out a restart
// by shutting one CorvexApplication down and building another with the same m_options, which name
// the same settings file.
class LastingSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::Qt();
        // The template for new drawings is program-wide as well; one left by an earlier test could
        // decide what the next new drawing looks like.
        files::NewDrawingTemplateStore().reset();
        m_root = testing::MakeCorvexHome("corvex_lasting_");
        ASSERT_FALSE(m_root.empty());
        m_options = testing::CorvexHomeOptions(m_root);
        ForgetSettingsInMemory();
    }
    void TearDown() override {
        ForgetSettingsInMemory();
        files::NewDrawingTemplateStore().reset();
        fs::remove_all(m_root);
    }

    // A settings file as the user left it before the start.
    void WriteSettings(const std::string& text) const {
        // An output stream creates the file but not its folders, and this runs before any start
        // could have made them.
        fs::create_directories(m_options.folders.settingsFile.parent_path());
        // Replaces the whole file. The unnamed stream closes at the end of the statement, so the
        // text is on disk before the application starts.
        std::ofstream(m_options.folders.settingsFile) << text;
    }

    // Loads the file anew on each call, so the checks see what shut-down really wrote and not a
    // value still held in memory.
    platform::IniFile Written() const {
        platform::IniFile file(m_options.folders.settingsFile);
        file.Load();
        return file;
    }

    fs::path m_root;
    ApplicationOptions m_options;
};

// Three runs on one settings file: the first writes the defaults, the second changes three values
// and saves them, the third must load them again. The inner blocks destroy each application before
// the next one is built.
TEST_F(LastingSettingsTest, StepsPitchesAndDefaultFontsComeBackAtTheNextStart) {
    {
        CorvexApplication application(m_options);
        ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
        application.ShutDown();
    }
    {
        const platform::IniFile fresh = Written();
        // The key numbers do not start alike: Step1 holds cursorSteps[0], while Pichtbl2 holds
        // lineTypePitches[2].
        EXPECT_EQ(fresh.Find("StepTable", "Step1"), "0.100000") << "the first shut-down writes";
        EXPECT_EQ(fresh.Find("PichTable", "Pichtbl2"), "15.000000");
        EXPECT_EQ(fresh.Find("OtherAttribute", "CenterAttribute"), "2,2,0");
        EXPECT_EQ(fresh.Find("DispOut", "Width"), "1.00,1.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,"
                                                  "0.00,0.00,0.00");
        for (const char* key : {"DefaultFont", "DefaultSFont", "DefaultFont2"}) {
            EXPECT_EQ(fresh.Find("Condition", key), "0") << key;
        }
    }

    {
        CorvexApplication application(m_options);
        ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
        commands::AttributeSettings& attributes = commands::GlobalAttributeSettings();
        attributes.cursorSteps[0] = 0.5;
        attributes.lineTypePitches[2] = 7.5;
        // The text holds the word, the number and the face, in the order GetDefaultFontSetting
        // returns them below: 17, 3 and the face name.
        model::LoadDefaultFont(model::DefaultFontKind::Font, OneFontText("17,3," + GothicFace));
        application.ShutDown();
    }
    {
        const platform::IniFile changed = Written();
        EXPECT_EQ(changed.Find("StepTable", "Step1"), "0.500000");
        EXPECT_EQ(changed.Find("PichTable", "Pichtbl2"), "7.500000");
        EXPECT_EQ(changed.Find("Condition", "DefaultFont"), "17,3," + GothicFace);
    }

    // Drops 0.5, 7.5 and the font from memory, so that the checks below can only pass if the third
    // start reads them from the file.
    ForgetSettingsInMemory();
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    EXPECT_EQ(commands::GlobalAttributeSettings().lineTypePitches[2], 7.5);
    // The loaded step must also reach the cursor commands, which hold their own copy of the steps.
    EXPECT_EQ(display::ProgramCursorCommands().cursorSteps[0], 0.5);
    uint16_t word = 0;
    int16_t number = 0;
    std::string face;
    model::GetDefaultFontSetting(word, number, face);
    EXPECT_EQ(word, 17);
    EXPECT_EQ(number, 3);
    EXPECT_EQ(face, GothicFace);

    ASSERT_NE(application.NewDocument(), nullptr);
    const model::DocumentState& drawing =
        DocumentOfView(*application.ActiveView())->Context().block.state;
    EXPECT_EQ(drawing.cursorStep, 0.5) << "a new drawing steps the cursor by the loaded step";
    // The setting's word 17 is 16 + 1. The part above the low four bits is carried over as 16; the
    // low four bits become the drawing's own font slot, so they are only checked for not being 0.
    EXPECT_EQ(drawing.defaultFonts.words[0] & 0xFFF0, 16) << "the bold bit of the setting";
    EXPECT_NE(drawing.defaultFonts.words[0] & 0x000F, 0) << "the face has a slot of the drawing";
    application.ShutDown();
}

// Each round writes a settings file, starts, compares the colours and shuts down. The colour table
// is not cleared in between, so a start has to replace what the round before left there.
TEST_F(LastingSettingsTest, StartUpColoursFollowTheColourChoice) {
    struct Case {
        const char* settings;
        const commands::DisplayColors& expected;
    };
    // Without a SelectColor entry, SelectCustom picks the scheme; with both, SelectColor wins, so
    // the last case expects the built-in set and not scheme 3.
    const Case cases[] = {
        {"", commands::BuiltInColorSet(false)},
        {"[Color]\nSelectColor=1\n", commands::BuiltInColorSet(false)},
        {"[Color]\nSelectColor=2\n", commands::BuiltInColorSet(true)},
        // The scheme the colour dialog applied, while the general settings chose none.
        {"[Color]\nSelectCustom=3\n", commands::BuiltInScheme(3).colors},
        {"[Color]\nSelectColor=1\nSelectCustom=3\n", commands::BuiltInColorSet(false)},
    };
    for (const Case& c : cases) {
        // Comes after the previous round's shut-down, which saves settings to the same file; this
        // overwrites them.
        WriteSettings(c.settings);
        CorvexApplication application(m_options);
        ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
        EXPECT_EQ(commands::GlobalDisplayColorTable().colors, c.expected) << c.settings;
        const display::DisplayLayer& layer = display::Layer();
        // The display layer keeps its own colours, so a start that filled only the table would
        // still draw in the old ones.
        EXPECT_EQ(layer.screenColors[0], c.expected[commands::BackgroundSlot]) << c.settings;
        EXPECT_EQ(layer.feedbackColors[1], c.expected[commands::RubberBandSlot]) << c.settings;
        application.ShutDown();
    }
}

// What a user chose is there after quitting and starting again: the colour scheme picked in
// ペン・背景色 (also when 設定 was left with 了解 and nothing changed), the cursor step and the
// size of the main window.
TEST_F(LastingSettingsTest, TheColourSchemeTheCursorStepAndTheWindowSizeOutlastARestart) {
    // Schemes are numbered from 1 and the list rows from 0, so scheme 3 is row 2 below.
    const commands::DisplayColors& whiteScheme = commands::BuiltInScheme(3).colors;
    {
        CorvexApplication application(m_options);
        ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
        ASSERT_NE(application.NewDocument(), nullptr);
        // Has to be set up before the command is triggered, because trigger() does not return
        // until the modal window has closed.
        testing::OnNextModal<commands::ColorSchemeWindow>([](commands::ColorSchemeWindow* window) {
            window->SchemeList()->setCurrentIndex(2); // 背景白の配色
            // setCurrentIndex() does not emit activated(), which Qt sends only for a choice by the
            // user, so the test sends it itself.
            emit window->SchemeList()->activated(2);
            window->accept();
        });
        application.Window()->FindCommand(input::PenColorsCommand)->trigger();
        EXPECT_EQ(commands::GlobalDisplayColorTable().colors, whiteScheme);

        testing::OnNextModal<cam::GeneralSettingsDialog>(
            [](cam::GeneralSettingsDialog* dialog) { dialog->PressOk(); });
        application.Window()->FindCommand(cam::GeneralSettingsCommandId)->trigger();
        EXPECT_EQ(commands::GlobalDisplayColorTable().colors, whiteScheme)
            << "了解 with nothing changed keeps the scheme";

        application.RunCommand(8139); // the next cursor step
        EXPECT_EQ(display::ProgramCursorCommands().cursorStepIndex, 1);
        // The size must differ before shut-down, as that is when it is saved for the next start.
        application.Window()->resize(700, 500);
        application.ShutDown();
    }
    ForgetSettingsInMemory();
    // ForgetSettingsInMemory() leaves the colour table and the step index alone, so both are
    // cleared here; otherwise the checks after the restart would find the old values.
    commands::GlobalDisplayColorTable() = {};
    display::ProgramCursorCommands().cursorStepIndex = 0;
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    EXPECT_EQ(commands::GlobalDisplayColorTable().colors, whiteScheme);
    EXPECT_EQ(display::ProgramCursorCommands().cursorStepIndex, 1);
    ASSERT_NE(application.NewDocument(), nullptr);
    // The saved index 1 picks the second step, and a new drawing must start with that step and not
    // with the first.
    EXPECT_EQ(DocumentOfView(*application.ActiveView())->Context().block.state.cursorStep,
              display::ProgramCursorCommands().cursorSteps[1]);
    EXPECT_EQ(application.Window()->size(), QSize(700, 500));
    application.ShutDown();
}

// Accepts the dialog untouched, so the sheet comes from what it offers on its own. This relies on
// SetUp having cleared the template store.
TEST_F(LastingSettingsTest, TheFirstNewOfAFreshProfileIsAnA3Sheet) {
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    // The checks on the open dialog run inside trigger() below, while the dialog's own event loop
    // is running.
    testing::OnNextModal<QDialog>([](QDialog* dialog) {
        auto* combo = dialog->findChild<QComboBox*>();
        EXPECT_EQ(combo->currentIndex(), combo->count() - 1) << "任意";
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == QString::fromUtf8("了解")) {
                button->click();
            }
        }
    });
    application.Window()->FindCommand(NewDrawingCommand)->trigger();
    ASSERT_EQ(application.DocumentCount(), 1u);
    const model::DrawingHeader& header =
        DocumentOfView(*application.ActiveView())->Context().block.state.header;
    EXPECT_EQ(header.paperWidth, 420);
    EXPECT_EQ(header.paperHeight, 297);
    EXPECT_EQ(header.paperType, 4);
    application.ShutDown();
}

// Each placement gets its own start, since the setting is read from the file written just before.
TEST_F(LastingSettingsTest, FileDialogsAppearWhereThePlacementSettingSays) {
    for (const int kind : {input::PlaceTopLeft, input::PlaceBottomLeft}) {
        WriteSettings("[Condition]\nMoveWindow=" + std::to_string(kind) + "\n");
        CorvexApplication application(m_options);
        ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
        // A position that neither placement expects on a screen starting at 0, 0, so a dialog that
        // never appeared fails the comparison.
        QPoint shownAt(-1, -1);
        int height = 0;
        testing::OnNextModal<QFileDialog>([&](QFileDialog* dialog) {
            shownAt = dialog->pos();
            height = dialog->frameGeometry().height(); // its frame ends at the screen's bottom
            // Closes the dialog without a choice, which lets trigger() return with the position
            // and height filled in.
            dialog->reject();
        });
        application.Window()->FindCommand(OpenDrawingCommand)->trigger();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Both pos() and the height include the window frame. On a screen 1080 high, a dialog 480
        // high with its frame belongs at 600 when placed bottom left, and at 0 when placed top
        // left.
        const int expectedY = kind == input::PlaceTopLeft ? 0 : screen.height() - height;
        EXPECT_EQ(shownAt, QPoint(screen.x(), screen.y() + expectedY)) << kind;
        application.ShutDown();
    }
}

} // namespace
} // namespace shell
