/*
 * Checks that a keeper object brings the operation's own drawing back into the shared State() when
 * its scope ends, even though another document loaded and saved its drawing there meanwhile. The
 * fixture gives the two documents different cursor steps, 0.5 live for m_document and 0.25 saved
 * in m_other, so the value read afterwards tells whose drawing is loaded.
 */
#include "engine/input/dialog_context.h"

#include <gtest/gtest.h>

#include "tests/engine/model/drawing_test_support.h"

namespace input {
namespace {

class KeptContextTest : public model::testing::DrawingStateFixture {
protected:
    void SetUp() override {
        DrawingStateFixture::SetUp();
        ASSERT_EQ(model::CreateDocumentDrawing(m_other), 1);
        State().document.cursorStep = 0.25;
        model::SaveStateToDocument(&m_other);
        model::LoadStateFromDocument(&m_document);
        // Set in the live state only, with no save to m_document here, so it can return later only
        // if the keeper stored it.
        State().document.cursorStep = 0.5;
    }
    void TearDown() override {
        model::DestroyDocumentDrawing(m_other);
        // The base teardown runs with m_document's drawing loaded, whichever document ran last.
        model::LoadStateFromDocument(&m_document);
        DrawingStateFixture::TearDown();
    }

    // What a handler of the other document does while the operation waits.
    void OtherDocumentRuns() {
        model::LoadStateFromDocument(&m_other);
        State().document.cursorStep = 0.75;
        model::SaveStateToDocument(&m_other);
    }

    model::testing::FakeDocument m_other;
};

TEST_F(KeptContextTest, TheOperationsDrawingIsBackAfterAnotherDocumentRan) {
    {
        KeptDocumentContext kept(&m_document);
        OtherDocumentRuns();
    }
    EXPECT_EQ(State().document.cursorStep, 0.5);
    EXPECT_EQ(State().currentElementList, &State().document.mainElementList);
    EXPECT_EQ(m_other.m_context.block.state.cursorStep, 0.75);
}

TEST_F(KeptContextTest, AViewsDrawingIsBackAfterAnotherDocumentRan) {
    model::testing::FakeView view(&m_document);
    State().view.zoomScale = 3;
    {
        KeptViewContext kept(&view);
        OtherDocumentRuns();
        // Written while the other document is loaded; the keeper must discard it and bring back 3.
        State().view.zoomScale = 7;
    }
    EXPECT_EQ(State().document.cursorStep, 0.5);
    EXPECT_EQ(State().view.zoomScale, 3);
}

TEST_F(KeptContextTest, NullKeepersLeaveTheStateAlone) {
    {
        KeptDocumentContext document(nullptr);
        KeptViewContext view(nullptr);
        State().document.cursorStep = 0.125;
    }
    EXPECT_EQ(State().document.cursorStep, 0.125);
}

} // namespace
} // namespace input
