// The viewer's cursor marks draw nothing and record the cursor as the first rubber-band point,
// each document keeping its own points.

#include "viewer/viewer_cursor_marks.h"

#include <gtest/gtest.h>

#include "engine/display/cursor_marks.h"
#include "tests/viewer/viewer_render_fixture.h"

namespace viewer {
namespace {

// Moves the cursor, calls the viewer's draw, erase, hide and show functions, and reads back the
// mark flags and the first rubber-band point. Drawing a mark copies the cursor into that point,
// unless the mark is hidden or suppressed. Both tests work on the current state, which has to be
// saved to a document before another one is loaded.
class ViewerCursorMarksTest : public testing::ViewerRenderFixture {
protected:
    model::CursorBlock& Cursor() { return State().view.cursor; }
    model::DrawingPoint Point0() { return State().document.rubberBandPoints[0]; }
};

TEST_F(ViewerCursorMarksTest, TheMarksDrawNothingAndRecordTheCursor) {
    Cursor().x = 12.5;
    Cursor().y = -3;
    Cursor().markFlags = 0;
    ViewerDrawCursorMark(State());
    EXPECT_EQ(Cursor().markFlags, display::CursorMarkDrawn);
    EXPECT_EQ(Point0().x, 12.5);
    EXPECT_EQ(Point0().y, -3);

    // The cursor moves without a draw, so the point shows which of the next calls records it.
    Cursor().x = 40;
    ViewerEraseCursorMark(State());
    EXPECT_EQ(Cursor().markFlags, 0);
    EXPECT_EQ(Point0().x, 12.5) << "removing a mark stores nothing";
    ViewerHideCursorMark(State());
    EXPECT_EQ(Cursor().markFlags, display::CursorMarkHidden);
    ViewerDrawCursorMark(State());
    EXPECT_EQ(Point0().x, 12.5) << "a hidden mark is not put";
    ViewerShowCursorMark(State());
    EXPECT_EQ(Cursor().markFlags, display::CursorMarkDrawn);
    EXPECT_EQ(Point0().x, 40);

    // A suppressed mark ignores both show and draw, so 70 never reaches the point.
    Cursor().markFlags = display::CursorMarkSuppressed;
    Cursor().x = 70;
    ViewerShowCursorMark(State());
    ViewerDrawCursorMark(State());
    EXPECT_EQ(Cursor().markFlags, display::CursorMarkSuppressed);
    EXPECT_EQ(Point0().x, 40);
    EXPECT_TRUE(m_device.Calls().empty());
}

TEST_F(ViewerCursorMarksTest, EachDocumentKeepsItsOwnPoints) {
    Cursor().x = 1;
    ViewerDrawCursorMark(State());
    // Saved first because the other drawing is set up in the same current state.
    model::SaveStateToDocument(&m_document);
    model::testing::FakeDocument other;
    ASSERT_EQ(model::CreateDocumentDrawing(other), 1);
    model::InitNewDrawing();
    Cursor().x = 2;
    Cursor().markFlags = 0;
    ViewerDrawCursorMark(State());
    model::SaveStateToDocument(&other);

    model::LoadStateFromDocument(&m_document);
    EXPECT_EQ(Point0().x, 1);
    model::LoadStateFromDocument(&other);
    EXPECT_EQ(Point0().x, 2);
    model::DestroyDocumentDrawing(other);
    // The current state still belongs to the drawing just destroyed, so the fixture's own document
    // is loaded again.
    model::LoadStateFromDocument(&m_document);
}

} // namespace
} // namespace viewer
