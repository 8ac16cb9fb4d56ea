/*
 * Drives SearchNextElement with scripted answers and checks which elements it offers and which it
 * deletes. A test puts the answers into m_host.answers before the call; the walk highlights each
 * element it asks about, so the recorded highlight draws give the order of the questions. The
 * element list then shows what was deleted, and UndoStep shows how much a single step holds.
 */
#include "engine/display/element_walk_command.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/display/object_snap.h"
#include "engine/model/editing_steps.h"
#include "tests/engine/display/fake_object_snap_host.h"
#include "tests/engine/display/renderer_test_fixture.h"

namespace display {
namespace {

using test_support::Auxiliary;
using test_support::Line;

class ElementWalkTest : public test_support::RendererFixture {
protected:
    // The elements the walk asked about, in order, from its highlight draws.
    std::vector<int32_t> Asked() const {
        std::vector<int32_t> asked;
        for (const model::testing::ViewCall& call : m_views.m_calls) {
            if (call.what == "draw" && call.penMode == model::PenModeHighlight) {
                asked.push_back(call.first);
            }
        }
        return asked;
    }
    bool Deleted(int32_t n) {
        model::ElementRecord record;
        EXPECT_EQ(model::ReadElement(List(), n, record), model::ListDone);
        // Tests the one bit rather than the whole state value, so other state bits cannot upset
        // the check.
        return (record.state & model::StateDeletedBit) != 0;
    }

    test_support::FakeObjectSnapHost m_host{&m_document};
};

TEST_F(ElementWalkTest, WalksNewestFirstDeletesOnYesAndTurnsAtTheEnds) {
    Add(Line(10, 10, 50, 10));
    Add(Line(10, 20, 50, 20));
    Add(Line(10, 30, 50, 30));
    Add(Auxiliary(10, 40, 50, 40));
    // Next, yes, next (past the first element: the walk turns), previous, cancel.
    m_host.answers = {-1, 1, -1, -2, 0};
    SearchNextElement(m_host);
    // Element 3 is auxiliary and is passed over, so the walk starts at 2. Element 0 is asked twice
    // because -1 finds nothing older there; -2 then skips 1, already deleted, and reaches 2.
    EXPECT_EQ(Asked(), (std::vector<int32_t>{2, 1, 0, 0, 2}));
    EXPECT_FALSE(Deleted(0));
    EXPECT_TRUE(Deleted(1));
    EXPECT_FALSE(Deleted(2));
    EXPECT_TRUE(m_host.answers.empty());

    model::UndoStep(List());
    EXPECT_FALSE(Deleted(1));
}

TEST_F(ElementWalkTest, EachYesIsAStepOfItsOwnAndAnEmptyDrawingAsksNothing) {
    Add(Auxiliary(10, 40, 50, 40));
    SearchNextElement(m_host);
    EXPECT_TRUE(m_host.calls.empty());

    Add(Line(10, 10, 50, 10));
    Add(Line(10, 20, 50, 20));
    m_host.answers = {1, 1};
    // Once 2 and 1 are gone, just the auxiliary element is left and the walk ends without a
    // cancel.
    SearchNextElement(m_host);
    EXPECT_TRUE(Deleted(1));
    EXPECT_TRUE(Deleted(2));
    // The newest went first; one undo brings back only the one deleted last.
    model::UndoStep(List());
    EXPECT_FALSE(Deleted(1));
    EXPECT_TRUE(Deleted(2));
}

} // namespace
} // namespace display
