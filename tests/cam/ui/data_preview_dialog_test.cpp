/*
 * Runs the data preview dialog against a drawing of six lines and checks how its timer, slider and
 * button drive the replay. The fixture fills the element list, saves it into the document that the
 * replay screen draws from, and takes a snapshot. Each test then lets exec() run with a one
 * millisecond timer, and the tests that must act during the run hang a second slot on that timer.
 * Every run has to end with the document equal to the snapshot.
 */
#include "cam/ui/data_preview_dialog.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "tests/cam/replay_test_support.h"
#include "tests/cam/ui/cam_ui_test_support.h"
#include "tests/engine/model/drawing_test_support.h"

namespace cam {
namespace {

constexpr int ShortInterval = 1; // ms

class DataPreviewDialogTest : public model::testing::DrawingStateFixture {
protected:
    void SetUp() override {
        Qt();
        DrawingStateFixture::SetUp();
        for (int i = 0; i < 6; ++i) {
            // Each line lies at its own height, from (0, i) to (10, i), so no two records are
            // alike.
            model::ElementRecord line = test_support::LineRecord(0, i, 10, i);
            ASSERT_EQ(model::AppendElement(List(), line), model::ListDone);
        }
        // The document is saved before the snapshot is taken; otherwise the snapshot would not
        // hold the six lines.
        model::SaveStateToDocument(&m_document);
        m_before = testing::TakeSnapshot(m_document);
    }

    testing::DocumentReplayScreen m_screen{m_document};
    testing::ListSnapshot m_before;
};

TEST_F(DataPreviewDialogTest, RunsToItsEndAndPutsTheDrawingBack) {
    DataPreviewDialogModel model(m_screen, State().document.layerDisplay, ShortInterval);
    DataPreviewDialog dialog(model);
    EXPECT_EQ(dialog.Slider()->maximum(), 6);
    EXPECT_EQ(m_screen.DocumentCount(), 0);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(dialog.Slider()->value(), 6);
    // The start, six steps and the end.
    EXPECT_EQ(m_screen.m_shown.size(), 8u);
    testing::ExpectWholeList(m_document, m_before);
}

TEST_F(DataPreviewDialogTest, StopPutsTheDrawingBackAtOnce) {
    DataPreviewDialogModel model(m_screen, State().document.layerDisplay, ShortInterval);
    DataPreviewDialog dialog(model);
    int ticks = 0;
    // exec() blocks, so the test acts from inside the timer signal. By the second tick two
    // elements are expected in the document, so the click falls in the middle of the run.
    QObject::connect(dialog.Timer(), &QTimer::timeout, &dialog, [&] {
        if (++ticks == 2) {
            EXPECT_EQ(m_screen.DocumentCount(), 2);
            dialog.findChild<QPushButton*>()->click();
        }
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(ticks, 2);
    testing::ExpectWholeList(m_document, m_before);
}

// While the user holds the slider the replay waits and leaves it where the user drags it; the
// release jumps to that place.
TEST_F(DataPreviewDialogTest, AHeldSliderIsLeftToTheUser) {
    DataPreviewDialogModel model(m_screen, State().document.layerDisplay, ShortInterval);
    DataPreviewDialog dialog(model);
    QSlider& slider = *dialog.Slider();
    int ticks = 0;
    QObject::connect(dialog.Timer(), &QTimer::timeout, &dialog, [&] {
        ++ticks;
        if (ticks == 1) {
            slider.setSliderDown(true);
            slider.setValue(4);
        } else if (ticks <= 3) {
            EXPECT_EQ(slider.value(), 4) << ticks;
            EXPECT_EQ(m_screen.DocumentCount(), 1) << ticks;
            // Still held on tick 2 and let go on tick 3, so the count stays at 1 until the release
            // and is 4 on tick 4.
            slider.setSliderDown(ticks < 3);
        } else if (ticks == 4) {
            EXPECT_EQ(m_screen.DocumentCount(), 4);
        }
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_GT(ticks, 4);
    testing::ExpectWholeList(m_document, m_before);
}

} // namespace
} // namespace cam
