/*
 * Runs the modal overwrite question on a library file written by the fixture, and checks the icon
 * it draws and the byte limit of its name field. AskSymbolOverwrite blocks until the dialog ends,
 * so WhenOpen must be called before it: it queues the checks and the closing button press, which
 * then run inside the dialog's own event loop. The fixture turns one program-wide screen colour
 * red for the icon and puts the old colours back afterwards.
 */
#include "shell/ui/symbol_overwrite_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>

#include "engine/display/display_layer.h"
#include "engine/files/icon_image.h"
#include "engine/input/dialog_inputs.h"
#include "platform/byte_order.h"
#include "tests/shell/ui/dialog_test_application.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using testing::Qt;

constexpr int16_t IconSlot = 3;

// Works the modal dialog once it is up, then presses the button of the role.
void WhenOpen(std::function<void(QWidget&)> work, QDialogButtonBox::ButtonRole role) {
    // A zero timer fires once events are processed again, which is when the modal dialog runs its
    // loop. The work is moved into the lambda because WhenOpen has returned by then.
    QTimer::singleShot(0, &Qt(), [work = std::move(work), role] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        work(*dialog);
        for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons()) {
            if (dialog->findChild<QDialogButtonBox*>()->buttonRole(button) == role) {
                button->click();
                // The click ends the dialog, so the button box is not touched again after it.
                return;
            }
        }
    });
}

class SymbolOverwriteDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Qt();
        std::string folder = ::testing::TempDir() + "symbol_dialog_XXXXXX";
        // mkdtemp replaces the six X's in place, so the string holds the real folder name only
        // after the call, and each test gets a folder of its own.
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        m_library = m_folder / "parts.sbl";
        m_screenColours = display::Layer().screenColors;
        display::Layer().screenColors[2] = platform::Rgb(255, 0, 0);
        WriteLibraryWithRedIcon();
    }
    void TearDown() override {
        display::Layer().screenColors = m_screenColours;
        fs::remove_all(m_folder);
    }

    // A library whose slot 3 holds an entry with an all-red icon (value 2 everywhere but the
    // bottom line, which icons never store).
    void WriteLibraryWithRedIcon() {
        // The entry's 2919 bytes start at offset 1600. Slot 3 has its index record at byte 8 * 3 =
        // 24: the offset there and the length at byte 28, both little-endian.
        std::vector<uint8_t> bytes(1600 + 2919, 0);
        platform::StoreLe32(&bytes[8 * IconSlot], 1600);
        platform::StoreLe32(&bytes[8 * IconSlot + 4], 2919);
        // Each byte holds two pixels of four bits, so 0x22 gives colour value 2 twice.
        std::vector<uint8_t> dib(files::SmallIcon.DibBytes(), 0x22);
        const std::vector<uint8_t> icon = files::PackIconPlanes(dib, files::SmallIcon);
        std::copy_n(icon.begin(), files::IconImageBytes, bytes.begin() + 1600 + 13);
        std::ofstream(m_library, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    fs::path m_folder;
    fs::path m_library;
    std::array<platform::Color, display::ColorIndexCount> m_screenColours{};
    DialogEnvironment m_environment{nullptr, nullptr, nullptr};
};

TEST_F(SymbolOverwriteDialogTest, TheSlotsIconIsDrawnInsideAOnePixelFrame) {
    std::string name = "OLD";
    WhenOpen(
        [](QWidget& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "シンボル上書き保存");
            QWidget* icon = dialog.findChild<QWidget*>("symbolIcon");
            ASSERT_NE(icon, nullptr);
            const QImage shown = icon->grab().toImage();
            // The 84 by 59 icon with one pixel of frame on each side gives 86 by 61.
            ASSERT_EQ(shown.width(), 86);
            ASSERT_EQ(shown.height(), 61);
            EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::black));
            EXPECT_EQ(shown.pixelColor(85, 30), QColor(Qt::black));
            EXPECT_EQ(shown.pixelColor(1, 1), QColor(255, 0, 0));
            // The icon covers columns 1 to 84 and rows 1 to 59. Row 59 is the line that is not
            // stored, so row 58 is the last one that must be red.
            EXPECT_EQ(shown.pixelColor(84, 58), QColor(255, 0, 0));
        },
        QDialogButtonBox::RejectRole);
    EXPECT_EQ(AskSymbolOverwrite(m_environment, m_library, name, IconSlot), input::DialogCancel);
    EXPECT_EQ(name, "OLD");
}

TEST_F(SymbolOverwriteDialogTest, NoMoreThanTwelveBytesCanBeTyped) {
    std::string name = "\x95\x94\x95\x69"; // "部品"
    WhenOpen(
        [](QWidget& dialog) {
            QLineEdit* edit = dialog.findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->text(), "部品");
            edit->clear();
            QTest::keyClicks(edit, "ABCDEFGHIJKLMNOP");
            EXPECT_EQ(edit->text(), "ABCDEFGHIJKL");
            edit->setText("部品部品部");
            QTest::keyClicks(edit, "XYZ");
            // Five double-byte characters take 10 bytes, so X and Y fill the field to 12 and Z is
            // refused.
            EXPECT_EQ(edit->text(), "部品部品部XY");
        },
        QDialogButtonBox::AcceptRole);
    EXPECT_EQ(AskSymbolOverwrite(m_environment, m_library, name, IconSlot), input::DialogOk);
    // The name comes back in the double-byte encoding it was given in. The last hex escape ends at
    // X because X is no hex digit; a letter from A to F there would become part of the escape.
    EXPECT_EQ(name, "\x95\x94\x95\x69\x95\x94\x95\x69\x95\x94XY");
}

} // namespace
} // namespace shell
