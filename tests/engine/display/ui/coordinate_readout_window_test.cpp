/*
 * Exercises a Qt window that shows cursor coordinates, through the rows it paints and the menu
 * commands it runs. The fixture fills the global drawing state and attaches an ini file in the
 * temporary folder as the profile. Settings changed in one window come back in the next one built
 * on the same profile, which is how persistence is tested. Instance() has to give null once a
 * window has ended.
 */
#include "engine/display/ui/coordinate_readout_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <filesystem>
#include <memory>

#include "engine/model/drawing_state.h"
#include "platform/ini_file.h"
#include "platform/profile.h"

// LeakSanitizer finds this hook by its C name and then ignores leaks whose stack passes through
// libfontconfig.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace display {
namespace {

QApplication& Qt() {
    // QApplication refers to argc and argv for its whole life, so they are static and not locals
    // of the first call.
    static int argc = 1;
    static char name[] = "display_ui_test";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

class CoordinateReadoutWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt aborts when a widget is built before the application object, so this call has to stay
        // first.
        Qt();
        m_mainWindow = std::make_unique<QWidget>();
        std::filesystem::remove(m_path);
        platform::AttachProfile(&m_file);
        model::ResetDrawingState();
        model::DrawingState& state = model::GlobalDrawingState();
        state.view.cursor.x = 123.4567;
        state.view.cursor.y = -5;
        // Same x as the cursor and 5 below it (-10 against -5), which makes the polar angle
        // exactly 90 degrees.
        state.document.relativeOrigin.origin = {123.4567, -10};
    }
    void TearDown() override {
        // m_file dies with the fixture after this method, so the profile must let go of it here.
        platform::AttachProfile(nullptr);
        std::filesystem::remove(m_path);
        model::ResetDrawingState();
    }

    std::filesystem::path m_path =
        std::filesystem::temp_directory_path() / "coordinate_readout_window_test.ini";
    platform::IniFile m_file{m_path};
    std::unique_ptr<QWidget> m_mainWindow;
};

TEST_F(CoordinateReadoutWindowTest, PaintsTheCursorPositionInItsRows) {
    CoordinateReadoutWindow window(m_mainWindow.get(), {});
    EXPECT_EQ(CoordinateReadoutWindow::Instance(), &window);
    // grab() renders the widget at once without showing it, which fills the rows read next.
    window.grab();
    const std::vector<ReadoutRow>& rows = window.PaintedRows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].first, "     123.457,");
    EXPECT_EQ(rows[0].second, "      -5.000");
    EXPECT_EQ(rows[3].label, "極座標");
    EXPECT_EQ(rows[3].second, "      90.000"); // straight above the relative origin
}

TEST_F(CoordinateReadoutWindowTest, RowsAndDecimalsResizeAndPersist) {
    {
        std::vector<int> asked;
        CoordinateReadoutWindow window(
            m_mainWindow.get(), [&asked](int current) -> std::optional<double> {
                asked.push_back(current);
                return asked.size() == 1 ? 17.0 : 5.0; // out of range first: asked again
            });
        const QSize full = window.size();
        window.RunMenuCommand(ReadoutPolarItem);
        EXPECT_LT(window.height(), full.height());
        EXPECT_FALSE(window.Menu()->actions()[3]->isChecked());
        window.RunMenuCommand(ReadoutDecimalsItem);
        // The second question still offers 3, so the refused 17 was not stored in between.
        EXPECT_EQ(asked, (std::vector<int>{3, 3}));
        EXPECT_EQ(window.Settings().Decimals(), 5);
        EXPECT_GT(window.width(), full.width());
    }
    EXPECT_EQ(CoordinateReadoutWindow::Instance(), nullptr);
    CoordinateReadoutWindow again(m_mainWindow.get(), {});
    EXPECT_EQ(again.Settings().Decimals(), 5);
    EXPECT_FALSE(again.Settings().IsItemChecked(ReadoutPolarItem));
}

TEST_F(CoordinateReadoutWindowTest, ClosingTellsTheMainMenuAndEndsTheWindow) {
    QPointer<CoordinateReadoutWindow> window = new CoordinateReadoutWindow(m_mainWindow.get(), {});
    window->show();
    bool closed = false;
    QObject::connect(window, &CoordinateReadoutWindow::Closed, [&closed] { closed = true; });
    window->RunMenuCommand(ReadoutCloseItem);
    EXPECT_TRUE(closed);
    // No event loop runs here, so the deferred deletion has to be delivered by hand before the
    // QPointer can turn null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(CoordinateReadoutWindow::Instance(), nullptr);
}

} // namespace
} // namespace display
