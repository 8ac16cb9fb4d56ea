// The pen combo box and the pen and line-type list boxes on an offscreen screen.

#include <gtest/gtest.h>

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "print/ui/pen_combo_box.h"
#include "print/ui/pen_list_boxes.h"
#include "tests/print/ui/print_ui_test_support.h"
#include "tests/support/test_paths.h"

// The leak sanitizer looks this function up by its plain C name, so it has to stay extern "C" and
// outside the namespaces. Leaks whose call stack passes through libfontconfig are then not
// reported.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace print {
namespace {

using testing::Qt;
using testing::ScopedPenColours;

QImage IconImage(const CPenComboBox& box, int item) {
    return box.itemIcon(item).pixmap(QSize(16, 13)).toImage();
}

TEST(CPenComboBox, DisabledBoxShowsTheBlackItemAndEnablingShowsTheRememberedPen) {
    Qt();
    CPenComboBox box;
    // A pen selected before the box has items is remembered and shown once FillPens runs: pen 6 is
    // item 5.
    box.SelectPen(6);
    box.FillPens(1);
    ASSERT_EQ(box.count(), PenItemCountWithNone);
    EXPECT_EQ(box.currentIndex(), 5);
    // Pens 0 and 14 are out of range and change neither the shown item nor the remembered pen.
    for (const int pen : {0, 14}) {
        box.SelectPen(pen);
        EXPECT_EQ(box.currentIndex(), 5) << pen;
        EXPECT_EQ(box.GetPen(), 6) << pen;
    }
    box.setEnabled(false);
    EXPECT_EQ(box.currentIndex(), NonePenItem);
    // While the box is disabled a new pen is only remembered. The black item stays until enabling
    // shows pen 9 as item 8.
    box.SelectPen(9);
    EXPECT_EQ(box.currentIndex(), NonePenItem);
    EXPECT_EQ(box.GetPen(), 9);
    box.setEnabled(true);
    EXPECT_EQ(box.currentIndex(), 8);
    for (int item = 0; item < box.count(); ++item) {
        // With the black item in the list the items carry swatches and no text.
        EXPECT_TRUE(box.itemText(item).isEmpty());
    }
}

TEST(CPenComboBox, OnlyTheUsersChoiceChangesThePen) {
    Qt();
    CPenComboBox box;
    box.FillPens(1);
    // A change made by code moves the shown item but does not send activated, so the pen stays 1.
    // The signal sent by hand below stands for the user's choice and makes item 3 pen 4.
    box.setCurrentIndex(3);
    EXPECT_EQ(box.GetPen(), 1);
    emit box.activated(3);
    EXPECT_EQ(box.GetPen(), 4);
}

TEST(CPenComboBox, WithoutTheBlackItemItemsAreNamedAndSelectPenLeavesTheShownItem) {
    Qt();
    CPenComboBox box;
    box.SelectPen(2);
    box.FillPens(0);
    ASSERT_EQ(box.count(), PenItemCount);
    for (int item = 0; item < PenItemCount; ++item) {
        EXPECT_EQ(box.itemText(item), QString::fromUtf8("ペン") + QString::number(item + 1));
    }
    EXPECT_EQ(box.currentIndex(), 1);
    // In this mode SelectPen after filling changes the remembered pen alone: GetPen gives 7 while
    // item 1, pen 2, stays on show.
    box.SelectPen(7);
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(box.GetPen(), 7);
    // There is no black item to switch to, so disabling leaves the shown item as it is.
    box.setEnabled(false);
    EXPECT_EQ(box.currentIndex(), 1);
}

TEST(CPenComboBox, SwatchesOfPensOneAndFourCarryEachOthersColours) {
    Qt();
    // The table gets its test colours before the box is filled, and each entry differs: entry 1 is
    // 20, 199, 7 and entry 4 is 80, 196, 28. A mixed-up swatch therefore cannot match by chance.
    ScopedPenColours colours;
    CPenComboBox box;
    box.FillPens(1);
    const struct {
        int item;
        QColor colour;
    } cases[] = {
        {0, ScopedPenColours::EntryColour(4)},
        {3, ScopedPenColours::EntryColour(1)},
        {1, ScopedPenColours::EntryColour(2)},
        {11, ScopedPenColours::EntryColour(12)},
        {12, QColor(0, 0, 0)},
    };
    for (const auto& c : cases) {
        const QImage image = IconImage(box, c.item);
        ASSERT_EQ(image.size(), QSize(16, 13));
        EXPECT_EQ(image.pixelColor(8, 6), c.colour) << c.item;
        // The point just inside the corner shows that the frame is one pixel thick and the colour
        // fills the rest.
        EXPECT_EQ(image.pixelColor(1, 1), c.colour) << c.item;
        for (const QPoint frame : {QPoint(0, 0), QPoint(15, 12), QPoint(8, 0), QPoint(0, 6)}) {
            EXPECT_EQ(image.pixelColor(frame), QColor(0, 0, 0)) << c.item;
        }
    }
}

// The items' looks, one character a pixel.
class ListItemImageTest : public ::testing::Test {
protected:
    void SetUp() override { Qt(); }

    // Fixed colours and an unsmoothed font, so that every pixel has a legend character.
    static void Prepare(QListWidget& list) {
        QPalette palette = list.palette();
        // Whether the window counts as active must not change the picture, so both groups get the
        // same colours.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Base, Qt::white);
            palette.setColor(group, QPalette::Text, Qt::black);
            palette.setColor(group, QPalette::Highlight, QColor(0, 0, 128));
            palette.setColor(group, QPalette::HighlightedText, QColor(255, 255, 0));
        }
        palette.setColor(QPalette::Disabled, QPalette::Base, Qt::white);
        palette.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
        list.setPalette(palette);
        // The golden pictures depend on this font. Where it is not installed, Qt picks another and
        // the glyph pixels differ.
        QFont font("IPAGothic");
        font.setPixelSize(12);
        font.setStyleStrategy(QFont::NoAntialias);
        list.setFont(font);
        list.resize(104, 150);
        list.show();
        // Lets the pending show and layout events run before an item is grabbed.
        QApplication::processEvents();
    }

    // Grabs the rectangle of one row from the viewport and writes it as text under the caption,
    // one line for each pixel row. The list must have been prepared first; a colour outside the
    // legend becomes a question mark.
    std::string Picture(QListWidget& list, int row, const char* caption) {
        const QImage image = list.viewport()->grab(list.visualItemRect(list.item(row))).toImage();
        const std::map<QRgb, char> legend = {
            {qRgb(255, 255, 255), '.'},
            {qRgb(0, 0, 0), '#'},
            {qRgb(0, 0, 128), 'h'},
            {qRgb(255, 255, 0), 'y'},
            {qRgb(128, 128, 128), 'g'},
            {ScopedPenColours::EntryColour(4).rgb(), '4'},
            {ScopedPenColours::EntryColour(1).rgb(), '1'},
        };
        std::string text = std::string(caption) + "\n";
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The legend keys from qRgb have full alpha, so the pixel's alpha is set too and
                // only its colour decides the match.
                const auto found = legend.find(image.pixel(x, y) | 0xff000000u);
                text += found == legend.end() ? '?' : found->second;
            }
            text += '\n';
        }
        return text;
    }

    // As a member it sets the colours before the test body fills a list and restores the table
    // after the test.
    ScopedPenColours m_colours;
};

// Binary mode keeps the line ends as stored. A file that cannot be opened gives an empty string,
// so the comparison with a picture fails.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Set CORVEX_UPDATE_GOLDEN=1 to write the golden images anew (then look at every change).
void ExpectGolden(const std::string& pictures, const std::string& name) {
    const std::string path = test_support::TestDataFolder() + "/print/" + name;
    if (std::getenv("CORVEX_UPDATE_GOLDEN") != nullptr) {
        // The temporary stream is closed at the end of this statement, so the comparison below
        // already reads the new file and passes.
        std::ofstream(path, std::ios::binary) << pictures;
    }
    EXPECT_EQ(pictures, ReadText(path));
}

TEST_F(ListItemImageTest, PenItemsMatchTheirGoldenImages) {
    CPenListBox list;
    list.FillPens();
    ASSERT_EQ(list.count(), PenItemCount);
    EXPECT_EQ(list.item(11)->text(), "12");
    Prepare(list);
    list.setCurrentRow(3);
    std::string pictures = Picture(list, 0, "pen 1") + Picture(list, 3, "pen 4 selected");
    // Disabling comes after the first two pictures, which need the enabled colours; the third then
    // shows the grey ones.
    list.setEnabled(false);
    pictures += Picture(list, 1, "pen 2 disabled");
    ExpectGolden(pictures, "pen_list_items.txt");
}

TEST_F(ListItemImageTest, LineTypeItemsMatchTheirGoldenImages) {
    CLineTypeListBox list;
    list.FillLineTypes();
    ASSERT_EQ(list.count(), LineTypeCount);
    EXPECT_EQ(list.item(0)->text(), "0");
    Prepare(list);
    // Row 5 is selected and row 2 is not, so one list gives both looks before it is disabled for
    // the third.
    list.setCurrentRow(5);
    std::string pictures =
        Picture(list, 2, "line type 2") + Picture(list, 5, "line type 5 selected");
    list.setEnabled(false);
    pictures += Picture(list, 3, "line type 3 disabled");
    ExpectGolden(pictures, "line_type_list_items.txt");
}

} // namespace
} // namespace print
