/*
 * Checks how the cursor mark is drawn, removed and kept in step between views. Flags in the cursor
 * block decide whether an operation draws, and a separate record of the drawn mark lets it be
 * removed by drawing the same lines again, even after cursor or mode have changed. The last tests
 * go through a host with two views, where an operation runs on the active view and reaches the
 * other as a hint. Context loading matters there, since both views use the one global drawing
 * state.
 */
#include "engine/display/cursor_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/update_hints.h"
#include "engine/model/document_context.h"
#include "platform/raster_device.h"
#include "tests/engine/display/renderer_test_fixture.h"

namespace display {
namespace {

using platform::DrawCallKind;

class CursorMarkTest : public test_support::RendererFixture {
protected:
    model::CursorBlock& Cursor() { return State().view.cursor; }

    // Sets the pixel position along with the drawing coordinates, one pixel a unit with the
    // fraction cut off, because these tests call the mark functions without a command that would
    // work it out.
    void PlaceCursor(double x, double y) {
        Cursor().x = x;
        Cursor().y = y;
        Cursor().deviceX = static_cast<int16_t>(x);
        Cursor().deviceY = static_cast<int16_t>(y);
    }

    // Removing a mark draws its lines once more, so this count rises on erasing as well as on
    // drawing.
    size_t LinesDrawn() const { return m_device.CallsOf(DrawCallKind::LineTo).size(); }

    // Belongs to the view whose mark it describes and must be passed to each call, since erasing
    // relies on it.
    DrawnCursorMark m_image;
};

// With mode 0 a mark is the cross alone: two lines.
TEST_F(CursorMarkTest, FlagsDecideWhetherTheMarkIsDrawn) {
    PlaceCursor(100, 50);
    ShowCursorMark(State(), m_image);
    ShowCursorMark(State(), m_image);
    EXPECT_EQ(LinesDrawn(), 2u) << "showing twice draws once";
    EXPECT_EQ(Cursor().markFlags, CursorMarkDrawn);

    HideCursorMark(State(), m_image);
    HideCursorMark(State(), m_image);
    EXPECT_EQ(LinesDrawn(), 4u);
    EXPECT_EQ(Cursor().markFlags, CursorMarkHidden);
    // Hidden: the moves of the cursor neither erase nor draw.
    EraseCursorMark(State(), m_image);
    DrawCursorMark(State(), m_image);
    EXPECT_EQ(LinesDrawn(), 4u);

    ShowCursorMark(State(), m_image);
    EXPECT_EQ(LinesDrawn(), 6u) << "hidden twice, shown once: shown";
    EXPECT_EQ(Cursor().markFlags, CursorMarkDrawn);

    // The first erase clears the drawn flag, so the second finds nothing to remove and adds no
    // lines.
    EraseCursorMark(State(), m_image);
    EraseCursorMark(State(), m_image);
    EXPECT_EQ(LinesDrawn(), 8u);
    EXPECT_EQ(Cursor().markFlags, 0);

    // Suppression outranks the other flags: no operation draws, and even hiding leaves the flag as
    // it is.
    Cursor().markFlags = CursorMarkSuppressed;
    ShowCursorMark(State(), m_image);
    DrawCursorMark(State(), m_image);
    HideCursorMark(State(), m_image);
    EXPECT_EQ(LinesDrawn(), 8u);
    EXPECT_EQ(Cursor().markFlags, CursorMarkSuppressed);
}

TEST_F(CursorMarkTest, ShowingSetsTheGridPhase) {
    State().document.cursorStep = 0.5;
    PlaceCursor(10.2, 20.7);
    ShowCursorMark(State(), m_image);
    // The phase is what remains of the cursor position after whole steps: 10.2 is 20 steps of 0.5
    // and 0.2, and 20.7 is 41 steps and 0.2.
    EXPECT_NEAR(State().view.gridPhase.x, 0.2, 1e-9);
    EXPECT_NEAR(State().view.gridPhase.y, 0.2, 1e-9);
}

// The image gets back exactly what it held, whatever changed between drawing and erasing.
TEST_F(CursorMarkTest, MarkIsRemovedWithTheValuesItWasDrawnWith) {
    // Line counts cannot show that pixels return to their old values, so this test draws on a real
    // raster and compares whole images.
    platform::RasterDevice raster(300, 200);
    Layer().currentDrawDC = &raster;
    const std::vector<uint32_t> clean(raster.Pixels().begin(), raster.Pixels().end());
    auto image = [&] {
        return std::vector<uint32_t>(raster.Pixels().begin(), raster.Pixels().end());
    };

    State().document.rubberBandPoints[0] = {10, 10};
    Cursor().feedbackMode = RectangleMode;
    PlaceCursor(50, 40);
    DrawCursorMark(State(), m_image);
    EXPECT_NE(image(), clean);
    // A second draw replaces the mark instead of wiping it out.
    PlaceCursor(60, 70);
    DrawCursorMark(State(), m_image);
    EXPECT_NE(image(), clean);

    PlaceCursor(120, 90);
    // Cursor, start point and mode all change before the erase. Lines worked out from the new
    // values would miss the old mark and add a second one, so the erase must use the values kept
    // in m_image.
    State().document.rubberBandPoints[0] = {30, 20};
    Cursor().feedbackMode = RubberLineMode;
    EraseCursorMark(State(), m_image);
    EXPECT_EQ(image(), clean);

    // An image painted anew holds no mark: the mark comes back at the cursor's new pixel.
    Cursor().markFlags = CursorMarkDrawn;
    RestoreCursorMark(State(), m_image, m_view);
    EXPECT_TRUE(m_image.present);
    EXPECT_EQ(m_image.deviceX, 120);
    EXPECT_EQ(m_image.deviceY, 90);
    HideCursorMark(State(), m_image);
    EXPECT_EQ(image(), clean);
}

TEST_F(CursorMarkTest, WithoutADeviceOnlyTheFlagsChange) {
    Layer().currentDrawDC = nullptr;
    ShowCursorMark(State(), m_image);
    // The flag tells what the view should show and m_image what was really painted, so without a
    // device the two differ.
    EXPECT_EQ(Cursor().markFlags, CursorMarkDrawn);
    EXPECT_FALSE(m_image.present);
}

TEST_F(CursorMarkTest, HintsNameTheOperations) {
    const std::vector<std::pair<CursorMarkOperation, int>> pairs = {
        {CursorMarkOperation::Show, ShowCursorMarkHint},
        {CursorMarkOperation::Hide, HideCursorMarkHint},
        {CursorMarkOperation::Draw, DrawCursorMarkHint},
        {CursorMarkOperation::Erase, EraseCursorMarkHint},
    };
    for (const auto& [operation, hint] : pairs) {
        EXPECT_EQ(CursorMarkHint(operation), hint);
        CursorMarkOperation back = CursorMarkOperation::Show;
        // The mapping is checked both ways; the result says whether the hint is a mark hint at
        // all, and the operation is meaningful only when it is true.
        ASSERT_TRUE(CursorMarkOperationOf(hint, back));
        EXPECT_EQ(back, operation);
    }
    CursorMarkOperation none = CursorMarkOperation::Show;
    EXPECT_FALSE(CursorMarkOperationOf(DrawRangeHintId, none));
}

// Two views of one document: the first is active, the second answers the hints as a view does.
class TwoViewHost : public CursorMarkHost {
public:
    explicit TwoViewHost(model::testing::FakeDocument* document)
        : first(document), second(document) {}

    model::DrawingView* ActiveMarkView() override { return active; }
    void ApplyCursorMark(model::DrawingView& view, CursorMarkOperation operation) override {
        // Logs the cursor of whichever context is loaded, so a wrong context shows up as a wrong
        // x.
        const model::CursorBlock& cursor = model::GlobalDrawingState().view.cursor;
        log.push_back(std::string(&view == &first ? "first " : "second ") +
                      std::to_string(static_cast<int>(operation)) + " at " +
                      std::to_string(static_cast<int>(cursor.x)));
    }
    void SendCursorMarkHint(model::DrawingView& sender, int hint,
                            const model::DrawingPoint& workPoint) override {
        log.push_back("hint " + std::to_string(hint));
        model::DrawingView& other = &sender == &first ? second : first;
        // The other view's context is loaded for the length of this call. Only the show hint moves
        // that view's cursor, to the sender's work point.
        model::ViewContextScope context(&other);
        if (hint == ShowCursorMarkHint) {
            model::GlobalDrawingState().view.cursor.x = workPoint.x;
        }
        CursorMarkOperation operation = CursorMarkOperation::Show;
        CursorMarkOperationOf(hint, operation);
        ApplyCursorMark(other, operation);
    }

    model::testing::FakeView first;
    model::testing::FakeView second;
    // Null means that no view is active.
    model::DrawingView* active = &first;
    std::vector<std::string> log;
};

TEST_F(CursorMarkTest, CursorMoveErasesAndDrawsTheMarksOfTheOtherView) {
    TwoViewHost host(&m_document);
    for (model::DrawingView* view : {static_cast<model::DrawingView*>(&host.first),
                                     static_cast<model::DrawingView*>(&host.second)}) {
        // Both views are saved from the same state, with the cursor at 0; the first is then loaded
        // as the active one.
        model::SaveDocumentContext(view);
    }
    model::LoadDocumentContext(&host.first);
    MoveCursorAndUpdateViews(host, 50, 60);
    // In the log 2 is erase and 3 is draw. Both views lose their mark before the cursor moves, so
    // the first erases at 0 and draws at 50. The second still logs 0 at the end because these
    // hints do not move its cursor.
    const std::vector<std::string> expected = {"first 2 at 0",  "hint 2038", "second 2 at 0",
                                               "first 3 at 50", "hint 2037", "second 3 at 0"};
    EXPECT_EQ(host.log, expected);
    EXPECT_EQ(State().view.cursor.x, 50);
    EXPECT_EQ(State().view.cursor.y, 60);
    EXPECT_EQ(State().view.workPoint.x, 50);

    // The paper bounds the cursor of the second form.
    host.log.clear();
    MoveCursorInPaperAndUpdateViews(host, 1000, 60);
    EXPECT_EQ(State().view.cursor.x, State().document.paperLimits.x1);

    // Showing takes the sender's work point over as the other view's cursor.
    host.log.clear();
    CursorMarkInAllViews(host, CursorMarkOperation::Show);
    EXPECT_EQ(host.log.back(),
              "second 1 at " + std::to_string(static_cast<int>(State().view.workPoint.x)));

    host.active = nullptr;
    host.log.clear();
    // With no active view there is nothing to send from, so neither form logs an operation or a
    // hint.
    CursorMarkInAllViews(host, CursorMarkOperation::Hide);
    MoveCursorAndUpdateViews(host, 10, 10);
    EXPECT_TRUE(host.log.empty());
}

} // namespace
} // namespace display
