/*
 * Checks how a CToolPathSet passes records and its tolerance on to the work chain, and what
 * RemoveAll resets.
 */
#include "cam/path/tool_path_set.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/cam/path/path_test_records.h"

namespace cam {
namespace {

TEST(ToolPathSet, AddsToTheWorkChainWithItsToleranceAndFilledSlots) {
    CToolPathSet set;
    EXPECT_EQ(set.m_tolerance, 0.001);
    EXPECT_EQ(set.m_index, -1);
    EXPECT_EQ(set.m_bounds[0], -1.0);
    set.m_tolerance = 0.01;
    // The line points straight up, so its direction is 90, and the flag 1 copies that into the
    // pitch.
    set.AddToWorkChain(testing::Line(0, 0, 0, 5), 1, 42);
    // Start and end coincide, so the chain refuses the line and its tag.
    set.AddToWorkChain(testing::Line(1, 1, 1, 1), 0, 43);
    CToolPath& work = set.GetWorkChain();
    ASSERT_EQ(work.GetCount(), 1);
    EXPECT_EQ(work.Tolerance(), 0.01);
    EXPECT_EQ(work.GetTagAt(0), 42);
    EXPECT_EQ(work.GetElementAt(0)->line.direction, 90);
    EXPECT_EQ(work.GetElementAt(0)->line.pitch, 90);
}

TEST(ToolPathSet, RemoveAllEmptiesTheChainsAndResetsBoundsAndIndex) {
    CToolPathSet set;
    set.AddToWorkChain(testing::Line(0, 0, 5, 0), 0, 1);
    set.m_furtherChains.push_back(std::make_unique<CToolPath>());
    set.m_bounds = {1, 2, 3, 4};
    set.m_index = 3;
    set.RemoveAll();
    EXPECT_EQ(set.GetWorkChain().GetCount(), 0);
    EXPECT_TRUE(set.m_furtherChains.empty());
    EXPECT_EQ(set.m_bounds[0], -1.0);
    EXPECT_EQ(set.m_bounds[1], -1.0);
    // The reset touches the first two bounds; the third keeps its 3.
    EXPECT_EQ(set.m_bounds[2], 3);
    EXPECT_EQ(set.m_index, -1);
}

} // namespace
} // namespace cam
