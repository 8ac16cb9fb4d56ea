/*
 * Plays the user against the layer name dialog, the write layer question and the dialog's key
 * handling, with no window open. The profile tests seed keys, run EditLayerNamesCommand with a
 * script that acts on the dialog model, then compare the base names in memory with what reached
 * the profile. A script that returns true stands for OK and one that returns false for Cancel,
 * which decides whether the chosen pattern becomes the base names. The AskWriteLayer tests pass a
 * callable that answers the question and watch the current layer.
 */
#include "engine/commands/base_layer_names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/commands/layer_inputs.h"
#include "engine/model/drawing_state.h"
#include "tests/platform/profile_test_fixture.h"

namespace commands {
namespace {

class ScriptedDialog final : public BaseLayerNamesDialog {
public:
    explicit ScriptedDialog(std::function<bool(BaseLayerNamesDialogModel&)> script)
        : m_script(std::move(script)) {}
    bool Run(BaseLayerNamesDialogModel& dialog) override { return m_script(dialog); }

private:
    std::function<bool(BaseLayerNamesDialogModel&)> m_script;
};

class BaseLayerNamesTest : public platform::AttachedProfileTest {
protected:
    // The drawing state is global and outlives a test, so default layer names set by one test
    // would otherwise show up in the next.
    void SetUp() override {
        AttachedProfileTest::SetUp();
        model::ResetDrawingState();
    }

    // Loads the file again before the lookup, so the answer is what was written to it by now. A
    // missing key gives nullopt, which the tests tell apart from an empty value.
    std::optional<std::string> Stored(std::string_view section, std::string_view key) {
        m_file->Load();
        return m_file->Find(section, key);
    }
};

TEST_F(BaseLayerNamesTest, AnEmptyProfileGivesTheLayerNumbersAndPatternOne) {
    ScriptedDialog dialog([](BaseLayerNamesDialogModel& d) {
        EXPECT_EQ(d.Pattern(), 0);
        EXPECT_EQ(d.Names()[0], "1");
        EXPECT_EQ(d.Names()[127], "128");
        EXPECT_EQ(d.SelectedPosition(), 0);
        EXPECT_EQ(d.ShownName(), "1");
        return true;
    });
    EXPECT_EQ(EditLayerNamesCommand(dialog), 1);
    // Keys count from 1 and list positions from 0, so position 127 is stored as LeyaNo128. The
    // pattern index is stored as it is, while its section name is one higher: pattern 0 lives in
    // LeyaNameP1.
    EXPECT_EQ(Stored("LeyaName", "LeyaNo128"), "128");
    EXPECT_EQ(Stored("LeyaName", "PaturnNo"), "0");
    EXPECT_EQ(Stored("LeyaNameP1", "No1"), "1");
}

TEST_F(BaseLayerNamesTest, AChosenPatternBecomesTheBaseNamesOnOk) {
    ASSERT_TRUE(platform::ProfilePutText("LeyaNameP2", "No1", "Cut"));
    ASSERT_TRUE(platform::ProfilePutText("LeyaNameP2", "No5", ""));
    // One name longer than the limit: 100 characters go in and 79 come out below.
    ASSERT_TRUE(platform::ProfilePutText("LeyaNameP2", "No7", std::string(100, 'a')));
    ScriptedDialog dialog([](BaseLayerNamesDialogModel& d) {
        d.SelectName(3);
        d.SelectPattern(1);
        // Choosing a pattern hides the selection and blanks the shown name, yet position 3 is
        // still remembered for a later rename.
        EXPECT_FALSE(d.ListSelectionShown());
        EXPECT_EQ(d.ShownName(), "");
        EXPECT_EQ(d.SelectedPosition(), 3) << "the position chosen last stays";
        return true;
    });
    EditLayerNamesCommand(dialog);
    const BaseLayerNameList names = BaseLayerNames();
    EXPECT_EQ(names[0], "Cut");
    EXPECT_EQ(names[4], "5") << "an empty name stands for the number";
    EXPECT_EQ(names[6], std::string(79, 'a'));
    EXPECT_EQ(model::GlobalDrawingState().defaultLayerNames[0].View(), "Cut");
    EXPECT_EQ(Stored("LeyaName", "PaturnNo"), "1");
    EXPECT_EQ(Stored("LeyaName", "LeyaNo1"), "Cut");
    EXPECT_EQ(Stored("LeyaNameP2", "No5"), "5");
    // OK writes the names of the chosen pattern, so the section of pattern 0, which was left
    // behind, is not created.
    EXPECT_EQ(Stored("LeyaNameP1", "No1"), std::nullopt);
}

TEST_F(BaseLayerNamesTest, ARenameReachesThePatternAtOnceAndTheBaseNamesOnlyOnOk) {
    ASSERT_TRUE(platform::ProfilePutText("LeyaName", "PaturnNo", "2"));
    ScriptedDialog dialog([](BaseLayerNamesDialogModel& d) {
        d.SelectName(4);
        EXPECT_EQ(d.NameToRename(), "5");
        d.Rename("Engrave");
        EXPECT_EQ(d.ShownName(), "Engrave");
        EXPECT_TRUE(d.ListSelectionShown());
        // Cancel. The rename has already gone to LeyaNameP3, the section of pattern 2, but the
        // base names and their LeyaNo keys must stay as they were.
        return false;
    });
    EditLayerNamesCommand(dialog);
    EXPECT_EQ(Stored("LeyaNameP3", "No5"), "Engrave");
    EXPECT_EQ(BaseLayerNames()[4], "5");
    EXPECT_EQ(Stored("LeyaName", "LeyaNo5"), std::nullopt);
    EXPECT_EQ(Stored("LeyaName", "PaturnNo"), "2");
}

TEST_F(BaseLayerNamesTest, ARenameAfterAPatternWasChosenRenamesThePositionSelectedLast) {
    ScriptedDialog dialog([](BaseLayerNamesDialogModel& d) {
        d.SelectPattern(2);
        d.Rename("First");
        EXPECT_EQ(d.Names()[0], "First") << "position 0 when none was chosen in this run";
        // With position -1 nothing is selected, so the rename that follows must change no name at
        // all.
        d.SelectName(-1);
        d.Rename("Nowhere");
        return true;
    });
    EditLayerNamesCommand(dialog);
    EXPECT_EQ(Stored("LeyaNameP3", "No1"), "First");
    EXPECT_EQ(BaseLayerNames()[0], "First");
    for (const std::string& name : BaseLayerNames()) {
        EXPECT_NE(name, "Nowhere");
    }
}

TEST_F(BaseLayerNamesTest, TheCommandReadsTheProfileAgainAndClampsThePattern) {
    // Empties the names in memory, so that "Mark" can come from nowhere but the profile.
    SetBaseLayerNames(BaseLayerNameList{});
    ASSERT_TRUE(platform::ProfilePutText("LeyaName", "LeyaNo2", "Mark"));
    // 7 lies past the last pattern and must come out as 2.
    ASSERT_TRUE(platform::ProfilePutText("LeyaName", "PaturnNo", "7"));
    ScriptedDialog dialog([](BaseLayerNamesDialogModel& d) {
        EXPECT_EQ(d.Names()[1], "Mark");
        EXPECT_EQ(d.Pattern(), 2);
        return false;
    });
    EditLayerNamesCommand(dialog);
    // Reading the profile happens before the dialog runs, so the names it gave remain even though
    // the script cancelled.
    EXPECT_EQ(BaseLayerNames()[1], "Mark");
    EXPECT_EQ(BaseLayerNames()[0], "1");
}

TEST(AskWriteLayer, AsksUntilTheLayerIsInRangeAndTruncatesIt) {
    struct Case {
        std::vector<double> answers; // NaN: the user cancels
        int asked;
        uint16_t layer;
    };
    const double cancel = std::nan("");
    // Layers are typed from 1 and stored from 0. 2.7 is cut to 2 and stored as 1; 128.5 is refused
    // although cutting it would give 128; a cancel leaves the stored 9 alone, even after a refused
    // answer.
    const Case cases[] = {
        {{0, 129, 2.7}, 3, 1}, {{128}, 1, 127},  {{1}, 1, 0},          {{1.99}, 1, 0},
        {{128.5, 64}, 2, 63},  {{cancel}, 1, 9}, {{-5, cancel}, 2, 9},
    };
    for (const Case& c : cases) {
        model::ResetDrawingState();
        model::GlobalDrawingState().currentAttributes.layer = 9;
        int asked = 0;
        AskWriteLayer([&](double& value) {
            if (asked == 0) {
                EXPECT_EQ(value, 10) << "pre-filled with the current layer's number";
            }
            const double answer = c.answers[static_cast<size_t>(asked++)];
            if (std::isnan(answer)) {
                return false;
            }
            value = answer;
            return true;
        });
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(model::GlobalDrawingState().currentAttributes.layer, c.layer);
    }
}

// NaN marks a cancel in the table above, so a NaN given as a real answer needs its own test.
// Comparisons with NaN are false, which lets it slip through a check written as "below 1 or above
// 128".
TEST(AskWriteLayer, AnAnswerThatIsNoNumberAsksAgain) {
    model::ResetDrawingState();
    int asked = 0;
    AskWriteLayer([&asked](double& value) {
        value = ++asked == 1 ? std::nan("") : 3;
        return true;
    });
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(model::GlobalDrawingState().currentAttributes.layer, 2);
}

// A return of 0 means the key was used up and 1 that it was left alone. Enter (13) sends command 1
// and Escape (27) sends command 2.
TEST(KeyToDialogCommand, EnterAndEscapeAreOkAndCancelAndOtherKeysSendNothing) {
    std::vector<int> sent;
    auto send = [&sent](int command) { sent.push_back(command); };
    EXPECT_EQ(KeyToDialogCommand(send, 13), 0);
    EXPECT_EQ(KeyToDialogCommand(send, 27), 0);
    for (int key : {0, 9, 32, 65, 0x70}) {
        EXPECT_EQ(KeyToDialogCommand(send, key), 1);
    }
    EXPECT_EQ(sent, (std::vector<int>{1, 2}));
}

} // namespace
} // namespace commands
