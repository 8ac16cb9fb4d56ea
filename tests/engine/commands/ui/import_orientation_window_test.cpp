// The import's orientation window offscreen: the previews in their background, the boxes that
// follow the scroll bar's rows, and OK taking the turn chosen in the list.

#include "engine/commands/ui/import_orientation_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QPushButton>
#include <QScrollBar>
#include <optional>

#include "tests/engine/model/drawing_test_support.h"

namespace commands {
namespace {

// Widgets need an application before they are built, and a process may hold just one, so an
// existing one is reused. Its arguments are static because it keeps referring to them.
void EnsureApplication() {
    static int argc = 1;
    static char name[] = "commands_ui_test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        new QApplication(argc, argv);
    }
}

// Adds two lines behind whatever the drawing already holds and opens the window on them. Layers 2
// and 126 are far enough apart that their boxes are reached at different scroll positions.
class ImportOrientationWindowTest : public model::testing::DrawingStateFixture {
protected:
    void SetUp() override {
        EnsureApplication();
        DrawingStateFixture::SetUp();
        // The count before the additions is the index of the first new record, so the two lines
        // take up m_first and m_first + 1, and the m_first + 2 passed to the model is one past the
        // end.
        m_first = List().recordCount;
        for (uint16_t layer : {uint16_t{2}, uint16_t{126}}) {
            model::ElementRecord line = model::testing::MakeLine(0, 0, 200, 100, layer);
            model::AppendElement(List(), line);
        }
        m_count.emplace(List(), m_first);
        m_model.emplace(List(), m_first, m_first + 2, WhitePreviewColor);
        m_model->Open();
        m_window.emplace(*m_model, nullptr, nullptr);
    }
    void TearDown() override {
        // The window refers to the model and the model to the drawing's list, so they are taken
        // down in that order before the base class clears up. Left to the destructors, they would
        // outlive that step.
        m_window.reset();
        m_model.reset();
        m_count.reset();
        DrawingStateFixture::TearDown();
    }
    template <typename T> T* Find(const QString& name) { return m_window->findChild<T*>(name); }

    int32_t m_first = 0;
    std::optional<ElementCountScope> m_count;
    std::optional<ImportOrientationModel> m_model;
    std::optional<ImportOrientationWindow> m_window;
};

TEST_F(ImportOrientationWindowTest, PreviewsShowTheirLayerInTheChosenBackground) {
    QFrame* drawn = Find<QFrame>("frame1371"); // layer 2
    QFrame* empty = Find<QFrame>("frame1370"); // layer 1
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(empty, nullptr);
    m_window->show();
    const QImage withLine = drawn->grab().toImage();
    const QImage without = empty->grab().toImage();
    const QPoint centre(without.width() / 2, without.height() / 2);
    EXPECT_EQ(without.pixelColor(centre), QColor(Qt::white));
    int marked = 0;
    // Three pixels along each edge are skipped so that a border drawn by the frame does not count
    // as part of the line.
    for (int x = 3; x < withLine.width() - 3; ++x) {
        for (int y = 3; y < withLine.height() - 3; ++y) {
            marked += withLine.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
        }
    }
    EXPECT_GT(marked, 50);
}

TEST_F(ImportOrientationWindowTest, BoxesFollowTheRowsAndOkTakesTheTurn) {
    QScrollBar* scroll = Find<QScrollBar>("scroll1405");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->maximum(), ImportScrollMax);
    Find<QCheckBox>("check403")->click();
    // The flags are indexed by layer number: with the bar at 0, check403 stands for layer 2.
    EXPECT_EQ(m_model->LayerFlags()[2], 1);

    scroll->setValue(ImportScrollMax);
    QCheckBox* layer126 = Find<QCheckBox>("check404");
    QCheckBox* beyond = Find<QCheckBox>("check1288");
    EXPECT_TRUE(layer126->isEnabled());
    // The same boxes serve other layers after scrolling. check404 now stands for layer 126 and
    // shows that layer's own flag, while check1288 is disabled at this end.
    EXPECT_FALSE(layer126->isChecked());
    EXPECT_FALSE(beyond->isEnabled());
    layer126->click();
    EXPECT_EQ(m_model->LayerFlags()[126], 1);
    scroll->setValue(0);
    // Scrolling back fills the box from the model's flag again, so the earlier tick is not lost
    // while other rows are shown.
    EXPECT_TRUE(Find<QCheckBox>("check403")->isChecked());

    QComboBox* turns = Find<QComboBox>("list1012");
    ASSERT_EQ(turns->count(), 4);
    EXPECT_EQ(turns->itemText(1), QString::fromUtf8("９０度回転"));
    turns->setCurrentIndex(2);
    Find<QDialogButtonBox>("buttons")->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(m_window->result(), QDialog::Accepted);
    // The list position decides the corner: position 2, the third of the four turns, gives
    // UpperRight once OK is pressed.
    EXPECT_EQ(m_model->Corner(), files::StockCorner::UpperRight);
}

} // namespace
} // namespace commands
