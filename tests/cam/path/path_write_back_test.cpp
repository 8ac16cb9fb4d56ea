/*
 * Checks the round trip between the drawing's element list and a CToolPath. Gathering copies the
 * path's records in cut order and tags each copy with its record number; the tests then set a
 * state on a copy, run ResetPathParameters or ApplyPathDefaults, and look at the list. A
 * write-back appends instead of overwriting: the source gets a new state, a step marker follows
 * and then any replacement, so tests find results by counting from the record count taken before
 * the call. The last test repairs a path after a deletion and undoes both.
 */
#include "cam/path/path_write_back.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "cam/path/cut_order.h"
#include "cam/path/tool_path.h"
#include "engine/model/editing_steps.h"
#include "tests/engine/model/drawing_test_support.h"
#include "tests/support/element_records.h"

namespace cam {
namespace {

using model::ElementRecord;
using model::ElementType;

// Pitch 3.0, depth 1.5 and cut speed 20 match none of the defaults the write-back tests expect, so
// a kept value can be told from a reset one.
ElementRecord PathLine(double x1, double y1, double x2, double y2, int32_t cutOrder,
                       uint8_t pen = 1) {
    ElementRecord r = test_support::LineRecord(
        x1, y1, x2, y2, {.pen = pen, .lineType = 2, .pitch = 3.0, .depth = 1.5});
    r.cutOrder = cutOrder;
    r.cutSequence = pen <= 4 ? cutOrder + 1 : 0;
    r.line.cutSpeed = 20;
    return r;
}

// A quarter turn from (cx + r, cy) to (cx, cy + r). Pitch 7.0 and line type 4 differ from those of
// PathLine, which lets a test see whose values a replacement took.
ElementRecord PathArc(double cx, double cy, double r, int32_t cutOrder) {
    ElementRecord a = test_support::ArcRecord(
        cx, cy, r, r, 0, 90, 0, {.pen = 2, .lineType = 4, .pitch = 7.0, .depth = 2.5});
    a.cutOrder = cutOrder;
    return a;
}

class PathWriteBackTest : public model::testing::DrawingStateFixture {
protected:
    ElementRecord Read(int32_t n) {
        ElementRecord r;
        EXPECT_EQ(model::ReadElement(List(), n, r), model::ListDone) << n;
        return r;
    }
    // Deleted records and step markers count too, so the value taken before a call is the number
    // of the next record appended.
    int32_t Count() { return List().recordCount; }

    int32_t Store(ElementRecord r) {
        // The flag is on for this one append so that the record keeps the cut order it was given,
        // which lets tests store a path out of order.
        State().keepCutOrderOnAppend = true;
        EXPECT_EQ(model::AppendElement(List(), r), model::ListDone);
        State().keepCutOrderOnAppend = false;
        return Count() - 1;
    }

    // Three path elements stored out of cut order, and one element that is not on the path.
    void StorePath() {
        m_second = Store(PathLine(10, 0, 10, 10, 1));
        ElementRecord offLayer = PathLine(0, 0, 5, 5, 0);
        // It shares cut order 0 with m_first, so its layer is what keeps it off the path.
        offLayer.layer = 3;
        Store(offLayer);
        m_first = Store(PathLine(0, 0, 10, 0, 0));
        m_third = Store(PathArc(10, 20, 10, 2));
        model::CommitStep(List());
    }

    // Record numbers named by place in cut order, not by storage order; -1 until StorePath has
    // run.
    int32_t m_first = -1;
    int32_t m_second = -1;
    int32_t m_third = -1;
};

TEST_F(PathWriteBackTest, GatherTakesThePathInCutOrder) {
    StorePath();
    // Cut order -5 would sort ahead of the whole path if deleted records were gathered.
    ElementRecord deleted = PathLine(0, 0, 1, 1, -5);
    deleted.state = model::StateDeleted;
    Store(deleted);
    CToolPath path;
    EXPECT_EQ(GatherPathElements(List(), path), 3);
    EXPECT_EQ(path.GetTagAt(0), m_first);
    EXPECT_EQ(path.GetTagAt(1), m_second);
    EXPECT_EQ(path.GetTagAt(2), m_third);
    // Raw copies: the state is cleared and no direction is computed.
    EXPECT_EQ(path.GetElementAt(0)->state, ActionUnchanged);
    EXPECT_EQ(path.GetElementAt(0)->line.direction, 0);
    EXPECT_EQ(path.GetElementAt(0)->line.pitch, 3.0);
}

// The order a CAM run walks names the chain's elements by record number, in the chain's order:
// equal cut-order numbers keep their element order, texts and other layers stay out.
TEST_F(PathWriteBackTest, PathOrderNamesTheChainsElementsInItsOrder) {
    StorePath();
    // Ties with m_second on cut order 1 but was stored later, so it has to come between m_second
    // and m_third.
    const int32_t tied = Store(PathLine(20, 0, 30, 0, 1));
    ElementRecord text = test_support::TextRecord({.width = 4, .height = 4, .string = "A"});
    text.cutOrder = 0;
    Store(text);
    const PathOrder order = GatherPathOrder(List());
    EXPECT_EQ(order, (PathOrder{m_first, m_second, tied, m_third}));
    CToolPath path;
    ASSERT_EQ(GatherPathElements(List(), path), static_cast<int>(order.size()));
    for (int i = 0; i < path.GetCount(); ++i) {
        EXPECT_EQ(path.GetTagAt(i), order[static_cast<size_t>(i)]) << i;
    }
}

TEST_F(PathWriteBackTest, UnchangedAndRemovedInsertedElementsWriteNothing) {
    StorePath();
    CToolPath path;
    GatherPathElements(List(), path);
    // ChainMadeTag says that no record stands behind the element, so removing it leaves nothing to
    // delete.
    path.InsertAt(1, PathLine(50, 50, 60, 60, 9), 0, ChainMadeTag, 1);
    path.GetElementAt(1)->state = ActionRemoved;
    const int32_t before = Count();
    m_views.m_calls.clear();
    ResetPathParameters(List(), path, 0);
    EXPECT_EQ(Count(), before);
    EXPECT_TRUE(m_views.m_calls.empty());
}

TEST_F(PathWriteBackTest, RemovedElementDeletesItsSource) {
    StorePath();
    CToolPath path;
    GatherPathElements(List(), path);
    path.GetElementAt(1)->state = ActionRemoved;
    const int32_t before = Count();
    ResetPathParameters(List(), path, 0);
    EXPECT_EQ(Read(m_second).state, model::StateDeleted);
    // A removal appends one record, a step marker whose x1 holds the number of the deleted
    // element.
    ASSERT_EQ(Count(), before + 1);
    const ElementRecord marker = Read(before);
    EXPECT_TRUE(model::IsStepMarker(marker));
    EXPECT_EQ(marker.layer, 100);
    EXPECT_EQ(marker.line.x1, m_second);
}

TEST_F(PathWriteBackTest, ChangedElementReplacesItsSourceKeepingItsLook) {
    StorePath();
    CToolPath path;
    GatherPathElements(List(), path);
    ToolPathElement& changed = *path.GetElementAt(0);
    // Geometry, pen, cut order and plunge speed are taken from the chain. Line type and pitch come
    // from the source, giving 2 and 3.0 instead of 0 and 99, and with keep 0 the depth becomes
    // HUGE_VAL.
    changed.state = ActionChanged;
    changed.line.x2 = 12;
    changed.line.depth = 0;
    changed.line.pitch = 99;
    changed.line.plungeSpeed = 4;
    changed.pen = 3;
    changed.cutOrder = 5;
    changed.lineType = 0;
    const int32_t before = Count();
    m_views.m_calls.clear();
    ResetPathParameters(List(), path, 0);
    EXPECT_EQ(Read(m_first).state, model::StateDeleted);
    ASSERT_EQ(Count(), before + 2);
    const ElementRecord replacement = Read(before + 1);
    EXPECT_EQ(replacement.state, model::StateAdded);
    EXPECT_EQ(replacement.line.x2, 12);
    EXPECT_EQ(replacement.line.depth, HUGE_VAL);
    EXPECT_EQ(replacement.line.pitch, 3.0);
    EXPECT_EQ(replacement.line.plungeSpeed, 4);
    EXPECT_EQ(replacement.pen, 3);
    EXPECT_EQ(replacement.cutOrder, 5);
    EXPECT_EQ(replacement.lineType, 2);
    const std::vector<model::testing::ViewCall> calls = {
        {"draw", m_first, m_first, model::PenModeErase},
        {"draw", before + 1, before + 1, model::PenModeNormal},
    };
    EXPECT_EQ(m_views.m_calls, calls);
}

TEST_F(PathWriteBackTest, ArcTurnedIntoALineKeepsTheArcsPitch) {
    StorePath();
    CToolPath path;
    GatherPathElements(List(), path);
    ToolPathElement& arc = *path.GetElementAt(2);
    // Assignment overwrites the state along with the geometry, so the state is set afterwards. The
    // tag stays with the chain and still names the arc's record.
    arc = PathLine(20, 20, 0, 20, 2);
    arc.state = ActionChanged;
    ToolPathElement& line = *path.GetElementAt(1);
    line = PathArc(5, 5, 3, 1);
    line.state = ActionChanged;
    const int32_t before = Count();
    ResetPathParameters(List(), path, 0);
    // Write-back follows the chain, so index 1 fills before and before + 1 and index 2 the next
    // two. The new arc came in with pitch 7.0 yet takes 3.0 from the line it replaces; the new
    // line does the reverse.
    const ElementRecord fromLine = Read(before + 1);
    EXPECT_EQ(fromLine.type, ElementType::Arc);
    EXPECT_EQ(fromLine.arc.pitch, 3.0);
    EXPECT_EQ(fromLine.arc.direction, 0);
    EXPECT_EQ(fromLine.arc.ra, 3);
    EXPECT_EQ(fromLine.lineType, 2);
    const ElementRecord fromArc = Read(before + 3);
    EXPECT_EQ(fromArc.type, ElementType::Line);
    EXPECT_EQ(fromArc.line.pitch, 7.0);
    EXPECT_EQ(fromArc.line.x2, 0);
    EXPECT_EQ(fromArc.lineType, 4);
}

TEST_F(PathWriteBackTest, InsertedElementsGetTheDefaultsOfTheMode) {
    struct Case {
        bool inverted;
        int16_t keep;
        uint8_t pen;
        uint8_t expectedPen;
        uint8_t lineType;
        double pitch;
        double depth;
        int32_t speed;
    };
    // Pens 5 and 6 turn into 7 unless keep is 1, and get line type 1 with pitch 5.0. Pens 1 and 2
    // stay and get line type 2, with pitch 0.0 from the reset and the drawing's current 2.25 from
    // the inverted run. Keep 1 also preserves depth 1.5 and speed 20.
    const Case cases[] = {
        {false, 0, 5, 7, 1, 5.0, HUGE_VAL, 0}, {false, 1, 5, 5, 1, 5.0, 1.5, 20},
        {false, 0, 2, 2, 2, 0.0, HUGE_VAL, 0}, {false, 1, 2, 2, 2, 0.0, 1.5, 20},
        {true, 0, 6, 7, 1, 5.0, HUGE_VAL, 0},  {true, 0, 1, 1, 2, 2.25, HUGE_VAL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "inverted " << c.inverted << " keep " << c.keep << " pen " << int(c.pen));
        TearDown();
        SetUp();
        State().currentPitch = 2.25;
        CToolPath path;
        ElementRecord inserted = PathLine(1, 2, 3, 4, 8, c.pen);
        inserted.state = ActionChanged;
        path.InsertAt(0, inserted, 0, ChainMadeTag, 1);
        const int32_t before = Count();
        if (c.inverted) {
            ApplyPathDefaults(List(), path);
        } else {
            ResetPathParameters(List(), path, c.keep);
        }
        // With no source to delete there is no marker, so the new record is at before itself.
        ASSERT_EQ(Count(), before + 1);
        const ElementRecord added = Read(before);
        EXPECT_EQ(added.state, c.inverted ? model::StateDeletedInStep : model::StateAdded);
        EXPECT_EQ(added.pen, c.expectedPen);
        EXPECT_EQ(added.lineType, c.lineType);
        EXPECT_EQ(added.line.pitch, c.pitch);
        EXPECT_EQ(added.line.direction, 0);
        EXPECT_EQ(added.line.depth, c.depth);
        EXPECT_EQ(added.line.cutSpeed, c.speed);
        EXPECT_EQ(added.cutOrder, 8);
    }
}

TEST_F(PathWriteBackTest, InvertedWriteBackIsCompletedByRevertingTheStep) {
    StorePath();
    CToolPath path;
    GatherPathElements(List(), path);
    path.GetElementAt(0)->state = ActionChanged;
    path.GetElementAt(0)->line.x2 = 11;
    path.GetElementAt(2)->state = ActionRemoved;
    const int32_t before = Count();
    m_views.m_calls.clear();
    // The inverted run leaves the sources as StateAdded and the replacement as StateDeletedInStep.
    // Reverting the step swaps the two, so the replacement appears and the sources go; m_second,
    // which the step did not touch, stays live.
    ApplyPathDefaults(List(), path);
    EXPECT_EQ(Read(m_first).state, model::StateAdded);
    EXPECT_EQ(Read(m_third).state, model::StateAdded);
    EXPECT_EQ(Read(before + 1).state, model::StateDeletedInStep);
    EXPECT_EQ(Read(before + 1).line.x2, 11);
    // Only the erasures are drawn; the hidden replacements wait for the revert.
    for (const model::testing::ViewCall& call : m_views.m_calls) {
        EXPECT_EQ(call.penMode, model::PenModeErase);
    }

    model::RevertCurrentStep(List());
    EXPECT_EQ(Read(m_first).state, model::StateDeletedInStep);
    EXPECT_EQ(Read(m_third).state, model::StateDeletedInStep);
    EXPECT_EQ(Read(m_second).state, model::StateLive);
    EXPECT_EQ(Read(before + 1).state, model::StateAdded);
}

TEST_F(PathWriteBackTest, TagsThatNameNoPathElementAreLeftAlone) {
    StorePath();
    const int32_t marker = Count() - 1; // the boundary of the committed step
    CToolPath path;
    // Two kinds of bad tag are tried: a step marker's number, with a change and with a removal,
    // and 100000, which lies past the end of the list.
    ElementRecord stray = PathLine(0, 0, 1, 1, 0);
    stray.state = ActionChanged;
    path.InsertAt(0, stray, 0, marker, 1);
    path.InsertAt(1, stray, 0, 100000, 1);
    stray.state = ActionRemoved;
    path.InsertAt(2, stray, 0, marker, 1);
    const int32_t before = Count();
    const uint16_t markerState = Read(marker).state;
    ResetPathParameters(List(), path, 0);
    EXPECT_EQ(Count(), before);
    EXPECT_TRUE(model::IsStepMarker(Read(marker)));
    EXPECT_EQ(Read(marker).state, markerState);
}

// The live path as (x1, y1, x2, y2, pen) in cut order.
struct PathPiece {
    double x1, y1, x2, y2;
    int pen;
    bool operator==(const PathPiece&) const = default;
};

// Collects the live lines of layer 0 with the cut order as sort key, then drops the key, so two
// paths compare equal when pieces and order agree even if the numbers differ.
std::vector<PathPiece> LivePath(const model::ElementList& list) {
    std::vector<std::pair<int32_t, PathPiece>> pieces;
    for (int32_t n = 0; n < list.recordCount; ++n) {
        ElementRecord r;
        if (model::ReadElement(list, n, r) != model::ListDone || r.type != ElementType::Line ||
            (r.state & model::StateDeletedBit) != 0 || r.layer != 0) {
            continue;
        }
        pieces.push_back({r.cutOrder, {r.line.x1, r.line.y1, r.line.x2, r.line.y2, r.pen}});
    }
    // Pieces that share a cut order may come out either way round, as std::sort is not stable.
    std::sort(pieces.begin(), pieces.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PathPiece> path;
    for (const auto& piece : pieces) {
        path.push_back(piece.second);
    }
    return path;
}

TEST_F(PathWriteBackTest, RepairAfterADeleteJoinsThePathAndOneUndoBringsAllBack) {
    // Cuts with pen 1 alternate with connecting lines of pen 7, five pieces end to end along y =
    // 0.
    const int32_t first = Store(PathLine(0, 0, 10, 0, 0));
    Store(PathLine(10, 0, 20, 0, 1, 7));
    const int32_t middle = Store(PathLine(20, 0, 30, 0, 2));
    Store(PathLine(30, 0, 40, 0, 3, 7));
    Store(PathLine(40, 0, 50, 0, 4));
    model::CommitStep(List());
    const std::vector<PathPiece> before = LivePath(List());

    // The delete at the cursor: one step that deletes the element, then the repair in it.
    model::CommitStep(List());
    ElementRecord gone = Read(middle);
    gone.state = model::StateDeleted;
    // Deletion, marker and repair stay in one open step, which is why a single UndoStep can bring
    // the whole path back.
    ASSERT_EQ(model::ReplaceElement(List(), middle, gone), model::ListDone);
    model::AppendStepMarker(model::StepMarkerKind::Reference, middle);
    RepairMachiningPaths(List());

    const std::vector<PathPiece> repaired = LivePath(List());
    // This makes room for the first cut, the last cut and at least one piece between them; the
    // loop then asks for exactly equal joints, not near ones.
    ASSERT_GE(repaired.size(), 3u);
    EXPECT_EQ(repaired.front(), before.front());
    EXPECT_EQ(repaired.back(), before.back());
    for (size_t i = 1; i < repaired.size(); ++i) {
        EXPECT_EQ(repaired[i - 1].x2, repaired[i].x1) << i;
        EXPECT_EQ(repaired[i - 1].y2, repaired[i].y1) << i;
    }
    EXPECT_EQ(Read(first).state & model::StateDeletedBit, 0);

    model::UndoStep(List());
    EXPECT_EQ(LivePath(List()), before);
}

} // namespace
} // namespace cam
