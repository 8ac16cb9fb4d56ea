// The parameter list window offscreen: a depth typed into the grid after a double click, Enter
// moving on, Delete and Escape, and OK.

#include "engine/commands/ui/parameter_list_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/commands/element_param_dialog.h"
#include "tests/support/element_records.h"

namespace commands {
namespace {

// The application is made once and kept for later tests. Its arguments are static because
// QApplication holds on to them after this function returns.
void StartApplication() {
    static int argc = 1;
    static char name[] = "commands_ui_test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        new QApplication(argc, argv);
    }
}

model::ElementRecord Element(uint8_t pen, int32_t sequence) {
    model::ElementRecord r = test_support::LineRecord(0, 0, 1, 0, {.pen = pen});
    r.cutSequence = sequence;
    return r;
}

class ParameterListWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartApplication();
        // The copies must be in place before their addresses are taken, and the vector must not
        // grow afterwards, since the model writes through these pointers. Elements 0 and 2 are
        // cutting lines; the pen 7 one between them is not.
        m_copies = {Element(1, 1), Element(7, 0), Element(1, 2)};
        std::vector<model::ElementRecord*> pointers;
        for (model::ElementRecord& r : m_copies) {
            pointers.push_back(&r);
        }
        m_model = std::make_unique<ParameterListModel>(pointers,
                                                       StandardValues{10, 5, 7.5, {2, 3, 4, 5, 6}});
        m_window = std::make_unique<ParameterListWindow>(*m_model, nullptr);
        m_window->show();
        // The mouse tests work out positions from the grid's layout, so the window has to be
        // exposed before a test starts. A failure here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    QTableWidget* Grid() { return m_window->Grid(); }
    QLineEdit* Editor() { return m_window->findChild<QLineEdit*>("edit105"); }
    QPoint CellCentre(int row, int column) {
        // visualRect gives viewport coordinates, which is why the clicks are sent to the grid's
        // viewport and not to the grid itself.
        return Grid()->visualRect(Grid()->model()->index(row, column)).center();
    }
    QString Cell(int row, int column) { return Grid()->item(row, column)->text(); }

    std::vector<model::ElementRecord> m_copies;
    std::unique_ptr<ParameterListModel> m_model;
    std::unique_ptr<ParameterListWindow> m_window;
};

TEST_F(ParameterListWindowTest, ADepthTypedAfterADoubleClickReachesTheElementOnOk) {
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(0, 2));
    QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(0, 2));
    ASSERT_TRUE(Editor()->isVisible());
    // The double click opens the editor with the cell's text, here the first standard depth. The
    // text is then selected so that typing replaces it.
    EXPECT_EQ(Editor()->text(), QStringLiteral("2.000"));
    Editor()->selectAll();
    QTest::keyClicks(Editor(), "1.5");
    QTest::keyClick(Editor(), Qt::Key_Return);
    EXPECT_FALSE(Editor()->isVisible());
    // Enter stores the entry, shows it with three decimals and moves one column to the right.
    EXPECT_EQ(Cell(0, 2), QStringLiteral("1.500"));
    EXPECT_EQ(Grid()->currentColumn(), 3);
    EXPECT_TRUE(m_window->isVisible()) << "Enter never closes the list";

    m_window->findChild<QPushButton*>("button1")->click();
    EXPECT_EQ(m_window->result(), QDialog::Accepted);
    EXPECT_EQ(m_copies[0].line.depth, -1.5);
    EXPECT_EQ(m_copies[0].pen, 2);
    EXPECT_EQ(m_copies[0].state, 1);
}

TEST_F(ParameterListWindowTest, TypingDeleteEscapeAndTheLastCell) {
    Grid()->setCurrentCell(2, 4);
    // A character typed on the grid opens the editor holding just that character, in place of the
    // cell's 10. The next digit makes it 25, and Escape drops the entry.
    QTest::keyClicks(Grid(), "2");
    ASSERT_TRUE(Editor()->isVisible());
    EXPECT_EQ(Editor()->text(), QStringLiteral("2"));
    QTest::keyClicks(Editor(), "5");
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_FALSE(Editor()->isVisible());
    EXPECT_EQ(Cell(2, 4), QStringLiteral("10"));
    // Escape closes a QDialog by default, so this shows that the key went no further than the
    // editor.
    EXPECT_TRUE(m_window->isVisible());

    QTest::keyClick(Grid(), Qt::Key_Return);
    Editor()->selectAll();
    QTest::keyClicks(Editor(), "25");
    QTest::keyClick(Editor(), Qt::Key_Return);
    // The copy has the new speed as soon as Enter is pressed in the editor, before any OK.
    EXPECT_EQ(m_copies[2].line.cutSpeed, 25);
    EXPECT_EQ(Grid()->currentColumn(), 5);
    QTest::keyClick(Grid(), Qt::Key_Return);
    QTest::keyClick(Editor(), Qt::Key_Return);
    // The first Enter opens the editor on the last cell and the second ends it. With no cell to
    // move on to, the selection stays.
    EXPECT_EQ(Grid()->currentRow(), 2);
    EXPECT_EQ(Grid()->currentColumn(), 5);

    Grid()->setCurrentCell(2, 4);
    QTest::keyClick(Grid(), Qt::Key_Delete);
    // Delete stores 0, which stands for the standard speed, so the cell shows 10 again and the pen
    // is back to 1.
    EXPECT_EQ(m_copies[2].line.cutSpeed, 0);
    EXPECT_EQ(Cell(2, 4), QStringLiteral("10"));
    EXPECT_EQ(m_copies[2].pen, 1);

    QTest::mouseClick(m_window->findChild<QRadioButton*>("radio1009"), Qt::LeftButton);
    // The second radio button leaves the pen 7 element out. The remaining rows are numbered anew,
    // so the third element is now row 2.
    EXPECT_EQ(Grid()->rowCount(), 2);
    EXPECT_EQ(Cell(1, 0), QStringLiteral("2"));
}

} // namespace
} // namespace commands
