/*
 * Drives the prompt bar by messages and paints it through a lookup function, so no window is
 * needed. Messages store text ids, painting turns them into the texts of three panes, and painting
 * also settles the pending change that a refresh asks about.
 */
#include "engine/input/prompt_bar_state.h"

#include <gtest/gtest.h>

#include "engine/settings/shell_texts.h"

#include <map>

namespace input {
namespace {

// Ids outside the map, 0 among them, give an empty text.
std::string Lookup(int id) {
    static const std::map<int, std::string> texts = {
        {2012, "単直線(&L)"}, {20, "作図"}, {21, "始点を指定してください。"}, {22, "連続線"}};
    auto found = texts.find(id);
    return found == texts.end() ? std::string() : found->second;
}

TEST(PromptBarState, PanesShowTheirTextsWithCommandNamesCutAtTheParenthesis) {
    PromptBarState bar;
    EXPECT_TRUE(bar.HandleMessage(SetPromptMode, 20, 0));
    EXPECT_TRUE(bar.HandleMessage(SetPromptCommand, 2012, 0));
    EXPECT_TRUE(bar.HandleMessage(SetPromptText, 21, 0));
    PromptPaneTexts texts = bar.Paint(Lookup);
    EXPECT_EQ(texts.mode, "作図");
    EXPECT_EQ(texts.command, "単直線");
    EXPECT_EQ(texts.prompt, "始点を指定してください。");

    // A name without a parenthesis is shown whole.
    bar.HandleMessage(SetPromptCommand, 22, 0);
    EXPECT_EQ(bar.Paint(Lookup).command, "連続線");
    EXPECT_TRUE(bar.HandleMessage(SetPromptText, 0, 0));
    EXPECT_EQ(bar.Paint(Lookup).prompt, "");
}

// A note (what an open passed over) stands in the prompt pane until a prompt or command is set.
TEST(PromptBarState, ANoteStandsInThePromptPaneUntilTheNextPromptOrCommand) {
    PromptBarState bar;
    bar.HandleMessage(SetPromptText, 21, 0);
    bar.SetPromptNote("HATCH 2 は読み込まれませんでした");
    EXPECT_EQ(bar.Paint(Lookup).prompt, "HATCH 2 は読み込まれませんでした");
    EXPECT_FALSE(bar.HandleMessage(RefreshPromptBar, 0, 0));
    // Setting the id already in place still counts as a change, because it removes the note.
    EXPECT_TRUE(bar.HandleMessage(SetPromptText, 21, 0));
    EXPECT_EQ(bar.Paint(Lookup).prompt, "始点を指定してください。");

    bar.SetPromptNote("IMAGE 1 は読み込まれませんでした");
    bar.HandleMessage(SetPromptCommand, 22, 0);
    // The note only covered the prompt: id 21 was kept beneath it and shows again.
    EXPECT_EQ(bar.Paint(Lookup).prompt, "始点を指定してください。");
}

TEST(PromptBarState, ProcessingPromptIsFormattedWithItsNumber) {
    PromptBarState bar;
    // The last argument is the number put into the text.
    bar.HandleMessage(SetPromptText, settings::ProcessingPercentText, 45);
    EXPECT_EQ(bar.Paint(ShellPromptText).prompt, "データ処理中 45％");
}

TEST(PromptBarState, RefreshRepaintsOnlyAfterAChange) {
    PromptBarState bar;
    bar.HandleMessage(SetPromptMode, 20, 0);
    EXPECT_TRUE(bar.HandleMessage(RefreshPromptBar, 0, 0));
    // Called for its side effect: it clears the change, so the next refresh has nothing to do.
    bar.Paint(Lookup);
    EXPECT_FALSE(bar.HandleMessage(RefreshPromptBar, 0, 0));
    EXPECT_FALSE(bar.HandleMessage(9999, 0, 0));
}

TEST(PromptBarState, RestoreBringsBackTheLastSave) {
    PromptBarState bar;
    bar.HandleMessage(SetPromptText, 21, 0);
    // Saving alters nothing on show, so it asks for no repaint.
    EXPECT_FALSE(bar.HandleMessage(SavePromptState, 0, 0));
    bar.HandleMessage(SetPromptText, 22, 0);
    // There is one saved state, not a stack: this save replaces the one holding 21, so the restore
    // gives 22.
    bar.HandleMessage(SavePromptState, 0, 0);
    bar.HandleMessage(SetPromptText, 0, 0);
    EXPECT_TRUE(bar.HandleMessage(RestorePromptState, 0, 0));
    EXPECT_EQ(bar.Ids().prompt, 22);
}

} // namespace
} // namespace input
