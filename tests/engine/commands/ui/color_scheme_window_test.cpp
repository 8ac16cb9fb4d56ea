// The colour dialog's window offscreen: its lists, a click on the preview, the register and
// delete buttons through answered questions, and OK.

#include "engine/commands/ui/color_scheme_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <filesystem>
#include <optional>

#include "platform/ini_file.h"
#include "platform/profile.h"

// LeakSanitizer looks this function up by its C name at run time, hence the extern "C". The
// returned line keeps leaks with libfontconfig in their stack from failing the test run.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace commands {
namespace {

namespace fs = std::filesystem;

// QApplication keeps references to argc and argv for its whole life, so they are static like the
// pointer. The application is not deleted, which lets later tests share it.
QApplication& Qt() {
    static int argc = 1;
    static char name[] = "commands_ui_test";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// Answers the window's questions without opening a dialog. An empty m_name acts as a name question
// left without an answer, so a test must set it before it registers a scheme.
class AnsweringPrompts : public ColorSchemePrompts {
public:
    std::optional<std::string> AskSchemeName(std::string_view) override { return m_name; }
    void ShowProtectedName(std::string_view) override {}
    bool AskOverwrite(std::string_view) override { return false; }
    bool AskDelete(std::string_view) override { return true; }
    std::optional<platform::Color> ChooseColor(platform::Color, PaletteColors&) override {
        return std::nullopt;
    }
    std::optional<std::string> m_name;
};

class ColorSchemeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Qt();
        std::string folder = ::testing::TempDir() + "color_window_XXXXXX";
        // mkdtemp replaces the X's in place, so it needs the string's own writable buffer. The
        // folder name is final only after this call.
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        m_file.emplace(m_folder / "corvex.ini");
        platform::AttachProfile(&*m_file);
        SchemeToApply() = 0;
    }
    void TearDown() override {
        // The profile holds a pointer to m_file, so it is detached before the fixture and its file
        // go away. SchemeToApply is shared state and is reset as well, or one test's choice would
        // reach the next.
        platform::AttachProfile(nullptr);
        SchemeToApply() = 0;
        fs::remove_all(m_folder);
    }
    void Click(QWidget* widget, int x, int y) {
        const QPointF at(x, y);
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers the press before it returns, so the lists can be checked on the next
        // line without running an event loop.
        QApplication::sendEvent(widget, &press);
    }

    fs::path m_folder;
    std::optional<platform::IniFile> m_file;
    AnsweringPrompts m_prompts;
};

TEST_F(ColorSchemeWindowTest, ThePreviewPicksPartsAndTheButtonsFollowTheSchemes) {
    DisplayColors applied{};
    ColorSchemeWindow window(MainProgramSchemes(),
                             {[&](const DisplayColors& colors) { applied = colors; }, nullptr},
                             &m_prompts);
    // The fixed size gives the click positions below their meaning: (50, 40) picks part 4, while
    // five pixels lower (50, 45) picks part 0.
    window.Preview()->resize(100, 180);
    EXPECT_EQ(window.SchemeList()->count(), 9);
    EXPECT_EQ(window.SchemeList()->currentIndex(), 0);
    EXPECT_EQ(window.PartList()->count(), 18);
    EXPECT_FALSE(window.DeleteButton()->isEnabled());

    Click(window.Preview(), 50, 40);
    EXPECT_EQ(window.PartList()->currentIndex(), 4);
    EXPECT_EQ(window.Logic().SelectedPart(), 4);
    Click(window.Preview(), 50, 45);
    EXPECT_EQ(window.PartList()->currentIndex(), 0);

    m_prompts.m_name = "Workshop";
    window.RegisterButton()->click();
    EXPECT_EQ(window.SchemeList()->count(), 10);
    EXPECT_EQ(window.SchemeList()->currentIndex(), 9);
    EXPECT_EQ(window.SchemeList()->currentText(), "Workshop");
    EXPECT_TRUE(window.DeleteButton()->isEnabled());

    window.SchemeList()->setCurrentIndex(2);
    // Qt emits activated when a user picks an entry, not when code sets the index, so the signal
    // is sent by hand to make the window follow the change.
    emit window.SchemeList()->activated(2);
    EXPECT_FALSE(window.DeleteButton()->isEnabled());
    window.accept();
    // Scheme numbers start at 1 and list positions at 0: position 2 is built-in scheme 3, which is
    // also the number stored in the profile.
    EXPECT_EQ(applied, BuiltInScheme(3).colors);
    EXPECT_EQ(m_file->Find("Color", "SelectCustom"), "3");
    EXPECT_EQ(m_file->Find("Color", "CustomNumber"), "11");
}

} // namespace
} // namespace commands
