// The viewer's command road over a fake host: which stage takes each id, with and without a
// document window, and the translation of the views' keys.

#include "viewer/viewer_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace viewer {
namespace {

// Sends command ids through a ViewerCommandRoad whose host only writes down what it was asked to
// do, and checks the accelerator table, the key translation and the reported platform. An id may
// be taken by the host, by a handler bound in the Transparent or Settings table, or by nobody.
// Host and handlers write to the same effects list, so one comparison shows who took the id and
// that nothing else ran. Handlers have to be bound before Dispatch, because a row without one does
// nothing.
class FakeHost : public ViewerCommandHost {
public:
    bool HasDocumentWindow() const override { return documentWindow; }
    void ShowAbout() override { effects.push_back("about"); }
    void ShowPenColors() override { effects.push_back("colours"); }
    void ToggleDisplayMode() override { effects.push_back("display mode"); }
    void ShowReadPanel() override { effects.push_back("read panel"); }
    void RunProjectionButton(int commandId) override {
        effects.push_back("projection " + std::to_string(commandId));
    }

    bool documentWindow = false;
    std::vector<std::string> effects;
};

// A result of 0 means the road took the id, and 1 that it goes on to whoever comes next.
struct RoadCase {
    int commandId;
    bool documentWindow;
    int result;
    std::string effect; // empty: none
};

TEST(ViewerCommandRoad, EachIdReachesItsStageOrGoesOn) {
    // About and the pen colours work without a document window. The display mode, the read panel
    // and projection button 1705 are host commands that need one: without it they give 1 and have
    // no effect.
    const std::vector<RoadCase> cases = {
        {AboutCommandId, false, 0, "about"},
        {PenColorsCommandId, false, 0, "colours"},
        {DisplayModeCommandId, false, 1, ""},
        {DisplayModeCommandId, true, 0, "display mode"},
        {ReadPanelCommandId, false, 1, ""},
        {ReadPanelCommandId, true, 0, "read panel"},
        {1705, false, 1, ""},
        {1705, true, 0, "projection 1705"},
        {1612, true, 0, "transparent 1612"},
        {WholePaperKeyCommandId, true, 0, "transparent 8501"},
        {WholePaperCommandId, false, 0, "transparent 1101"},
        {RedrawCommandId, true, 0, "transparent 1110"},
        {PrintCommandId, true, 0, "settings 1020"},
        {PenWidthCommandId, false, 0, "settings 6023"},
        {7021, true, 1, ""},  // no bar-selection dialog in the viewer
        {2101, true, 1, ""},  // a drawing command of a letter key
        {1002, true, 1, ""},  // the open command is the application's
        {998, true, 1, ""},   // outside the routed range
        {57665, true, 1, ""}, // exit: the application's
    };
    for (const RoadCase& c : cases) {
        // A new host and road per case keep effects apart. The host is declared first, so it
        // outlives the handlers that refer to it.
        FakeHost host;
        host.documentWindow = c.documentWindow;
        ViewerCommandRoad road(host);
        for (int id : {1612, WholePaperKeyCommandId, WholePaperCommandId, RedrawCommandId}) {
            // The id is captured by value because the loop variable ends with each pass.
            ASSERT_TRUE(road.Bind(ViewerTable::Transparent, static_cast<uint16_t>(id), [&host, id] {
                host.effects.push_back("transparent " + std::to_string(id));
                return 0;
            }));
        }
        for (int id : {PrintCommandId, PenWidthCommandId}) {
            ASSERT_TRUE(road.Bind(ViewerTable::Settings, static_cast<uint16_t>(id), [&host, id] {
                host.effects.push_back("settings " + std::to_string(id));
                // This handler answers 1, yet Dispatch is expected to give 0 for both settings
                // ids: the handler's own answer does not decide whether the id was taken.
                return 1;
            }));
        }
        SCOPED_TRACE(c.commandId);
        EXPECT_EQ(road.Dispatch(c.commandId), c.result);
        // An empty effect becomes an empty list, so those rows also check that nothing ran.
        const std::vector<std::string> expected =
            c.effect.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.effect};
        EXPECT_EQ(host.effects, expected);
    }
}

TEST(ViewerCommandRoad, TablesHoldOnlyTheirRowsAndUnboundRowsDoNothing) {
    FakeHost host;
    ViewerCommandRoad road(host);
    // Bind refuses an id that has no row in the named table: 1612 belongs to the Transparent
    // table, and 7021 is not in it.
    EXPECT_FALSE(road.Bind(ViewerTable::Settings, 1612, [] { return 0; }));
    EXPECT_FALSE(road.Bind(ViewerTable::Transparent, 7021, [] { return 0; }));
    // A row with no handler still takes its id and gives 0, while 2101 gives 1.
    EXPECT_EQ(road.Dispatch(PrintCommandId), 0);
    EXPECT_EQ(road.RunTable(2101), 1);
    EXPECT_TRUE(host.effects.empty());
}

TEST(ViewerAccelerators, DigitsSendTheProjectionButtonsInTheViewersOrder) {
    // The digits do not run straight through: 7 and 8 send 1709 and 1710, and 9 and 0 go back to
    // 1707 and 1708.
    const std::vector<std::pair<char, int>> expected = {
        {'1', 1701},  {'2', 1702}, {'3', 1703}, {'4', 1704}, {'5', 1705},
        {'6', 1706},  {'7', 1709}, {'8', 1710}, {'9', 1707}, {'0', 1708},
        {'A', 33121}, {'O', 1002}, {'P', 1020}, {'W', 11021}};
    // Stops the test on a different size, since the loop indexes both lists by the same count.
    ASSERT_EQ(ViewerAccelerators.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(ViewerAccelerators[i].key, expected[i].first);
        EXPECT_EQ(ViewerAccelerators[i].commandId, expected[i].second);
    }
}

struct KeyCase {
    ViewerKeyPress press;
    ViewerKeyAction action;
};

// Compares the whole action, so fields a row leaves out must have kept their defaults.
void ExpectAction(const ViewerKeyAction& got, const ViewerKeyAction& want) {
    EXPECT_EQ(got.effect, want.effect);
    EXPECT_EQ(got.dx, want.dx);
    EXPECT_EQ(got.dy, want.dy);
    EXPECT_EQ(got.commandId, want.commandId);
    EXPECT_EQ(got.storedSlot, want.storedSlot);
}

TEST(ViewerTranslateKey, KeysGiveTheirMessageAndStep) {
    using K = ViewerKey;
    using E = ViewerKeyEffect;
    // A press is the key, its letter and then flags. One flag makes an arrow step 10 and two
    // together make it 100, as in the Down row. Keypad digits start at 10, so one flag gives 100.
    // Letters count from A = 0; with the second flag C is 26 + 2 = 28.
    const std::vector<KeyCase> cases = {
        {{K::Enter}, {E::LastPoint}},
        {{K::Left}, {E::Move, -1, 0}},
        {{K::Up}, {E::Move, 0, 1}},
        {{K::Right}, {E::Move, 1, 0}},
        {{K::Down}, {E::Move, 0, -1}},
        {{K::Left, 0, true}, {E::Move, -10, 0}},
        {{K::Up, 0, false, true}, {E::Move, 0, 10}},
        {{K::Down, 0, true, false, true}, {E::Move, 0, -100}},
        {{K::Keypad1}, {E::Move, -10, -10}},
        {{K::Keypad2}, {E::Move, 0, -10}},
        {{K::Keypad3}, {E::Move, 10, -10}},
        {{K::Keypad4}, {E::Move, -10, 0}},
        {{K::Keypad6}, {E::Move, 10, 0}},
        {{K::Keypad7}, {E::Move, -10, 10}},
        {{K::Keypad8}, {E::Move, 0, 10}},
        {{K::Keypad9, 0, false, true}, {E::Move, 100, 100}},
        {{K::F1}, {E::None}},
        {{K::Backspace}, {E::Shortcut, 0, 0, WholePaperKeyCommandId}},
        {{K::Backspace, 0, false, true}, {E::None}},
        {{K::Letter, 'A'}, {E::StoredCommand, 0, 0, 0, 0}},
        {{K::Letter, 'Z'}, {E::StoredCommand, 0, 0, 0, 25}},
        {{K::Letter, 'C', false, true}, {E::StoredCommand, 0, 0, 0, 28}},
        {{K::Other}, {E::None}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectAction(ViewerTranslateKey(cases[i].press), cases[i].action);
    }
}

TEST(ViewerGetWindowsVersion, IsTheNewShellPlatform) {
    // Checked while compiling, so a wrong value stops the build before a test runs.
    static_assert(ViewerGetWindowsVersion().platformKind == 2);
    static_assert(ViewerGetWindowsVersion().newShell == 1);
}

} // namespace
} // namespace viewer
