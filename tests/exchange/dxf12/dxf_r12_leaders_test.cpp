#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/exchange/dxf12/dxf_import_test_support.h"

namespace exchange {
namespace {

using testing::DxfImportTest;
using testing::DxfText;
using testing::Groups;
using testing::Section;

class DxfLeaderTest : public DxfImportTest {
protected:
    std::vector<std::string> Read(const Groups& entities) {
        EXPECT_EQ(Import(DxfText({Section("ENTITIES", entities)})), DxfReadDone);
        return Imported();
    }
};

const std::string Head = "line pen=1 layer=0 lt=0 pitch=0 ";

TEST_F(DxfLeaderTest, GivesArrowheadChainAndHookAwayFromTheChain) {
    EXPECT_EQ(Read({{0, "LEADER"},
                    {76, "3"},
                    {41, "0"},
                    {41, "5"},
                    {10, "0"},
                    {20, "0"},
                    {10, "10"},
                    {20, "0"},
                    {10, "20"},
                    {20, "10"},
                    {10, "99"},
                    {20, "99"}}),
              (std::vector<std::string>{Head + "(0,0)-(2.897777,0.776457)",
                                        Head + "(0,0)-(2.897777,-0.776457)", Head + "(0,0)-(10,0)",
                                        Head + "(10,0)-(20,10)", Head + "(20,10)-(25,10)", "sep"}));
}

TEST_F(DxfLeaderTest, HookPointsBackWhenTheChainRunsLeftAndOneVertexGivesNothing) {
    EXPECT_EQ(Read({{0, "LEADER"},
                    {41, "2"},
                    {10, "10"},
                    {20, "0"},
                    {10, "0"},
                    {20, "0"},
                    {0, "LEADER"},
                    {10, "1"},
                    {20, "1"}}),
              (std::vector<std::string>{Head + "(10,0)-(7.102223,-0.776457)",
                                        Head + "(10,0)-(7.102223,0.776457)", Head + "(10,0)-(0,0)",
                                        Head + "(0,0)-(-2,0)", "sep"}));
}

} // namespace
} // namespace exchange
