/*
 * Runs the bulk delete commands through their command table entries, as a menu choice would, with
 * a scripted yes or no in place of the message box. The tests add elements, run a command by its
 * id and look at which elements are still live, then undo once to show that the whole deletion was
 * a single step. The comparison behind the duplicate search, equality to 15 significant digits, is
 * tested by itself against the decimal rounding of the C library.
 */
#include "engine/commands/bulk_delete_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>

#include "tests/support/command_harness.h"
#include "tests/support/element_records.h"

namespace commands {
namespace {

using model::ElementRecord;
using model::ElementType;
using test_support::LineRecord;

// Gives the same answer to each question and keeps the text and caption ids in the order asked, so
// a test can check which question a command put.
class ScriptedQuestions : public BulkDeleteQuestions {
public:
    bool AskYesNo(int textId, int captionId) override {
        asked.emplace_back(textId, captionId);
        return answer;
    }
    bool answer = true;
    std::vector<std::pair<int, int>> asked;
};

class BulkDeleteTest : public test_support::CommandHarness {
protected:
    // The tables exist once the harness is set up, so the binding comes second. It hands the
    // commands this fixture's windows and questions, which is how the tests see button presses and
    // refreshes.
    void SetUp() override {
        CommandHarness::SetUp();
        BindBulkDeleteCommands(m_tables, {m_windows, m_questions});
    }

    // Commits after each element, so that a later Undo takes back the command alone and not the
    // elements it worked on.
    void Add(ElementRecord record) {
        model::AppendElement(List(), record);
        model::CommitStep(List());
    }
    void Run(uint16_t commandId) {
        const input::CommandEntry* entry =
            m_tables.Find(input::CommandTableKind::Transparent, commandId);
        // A missing entry fails here instead of calling an empty routine.
        ASSERT_TRUE(entry != nullptr && entry->routine);
        entry->routine();
    }
    // Identifies elements by their first x, so the tests give their lines different starting
    // points. It reads the line fields whatever the type, which suits lists whose survivors are
    // lines or auxiliary lines.
    std::vector<double> LiveX1() const {
        std::vector<double> xs;
        for (const ElementRecord& r : Live()) {
            xs.push_back(r.line.x1);
        }
        return xs;
    }

    ScriptedQuestions m_questions;
};

ElementRecord Text(std::string string, uint16_t font) {
    return test_support::TextRecord(
        {.x = 1, .y = 1, .width = 3, .height = 3, .font = font, .string = std::move(string)},
        {.layer = 2});
}

TEST_F(BulkDeleteTest, DeleteAllKeepsLockedLayersHiddenPensAndAuxiliaryElements) {
    State().document.layerDisplay.layerFlags[3] &= ~model::LayerEditable;
    // Pen flags are indexed from 0 while pens count from 1, hence the subtraction; layer flags are
    // indexed by the stored layer number directly.
    State().document.layerDisplay.penFlags[4 - 1] &= ~model::PenShown;
    Add(LineRecord(1, 0, 2, 0, {.layer = 2}));
    Add(LineRecord(2, 0, 3, 0, {.layer = 3}));
    Add(LineRecord(3, 0, 4, 0, {.pen = 4, .layer = 2}));
    ElementRecord aux = LineRecord(4, 0, 5, 0, {.pen = 13, .layer = 2});
    aux.type = ElementType::Auxiliary;
    Add(aux);
    Add(Text("AB", 0));

    Run(DeleteAllCommandId);
    EXPECT_EQ(m_questions.asked, (std::vector<std::pair<int, int>>{{26417, 26418}}));
    // The line at 1 and the text are gone. 2 sits on the locked layer, 3 has the hidden pen and 4
    // is auxiliary.
    EXPECT_EQ(LiveX1(), (std::vector<double>{2, 3, 4}));
    // The button goes down when the command starts and 0 releases it at the end.
    EXPECT_EQ(m_windows.pressedButtons, (std::vector<int>{5201, 0}));
    EXPECT_EQ(m_windows.refreshes, 1);
    EXPECT_EQ(m_windows.panes, test_support::PromptPanes{});
    Undo();
    EXPECT_EQ(Live().size(), 5u);
}

TEST_F(BulkDeleteTest, NoChangesNothingAndStillReleasesTheButton) {
    Add(LineRecord(1, 0, 2, 0, {.layer = 2}));
    // Counts records of all kinds, step markers included, so an unchanged count also shows that no
    // empty step was committed.
    const int32_t records = List().recordCount;
    m_questions.answer = false;
    for (uint16_t id :
         {DeleteAllCommandId, DeleteOutsidePaperCommandId, DeleteDuplicatesCommandId}) {
        Run(id);
    }
    EXPECT_EQ(List().recordCount, records);
    EXPECT_EQ(m_windows.pressedButtons.back(), 0);
    EXPECT_EQ(m_windows.refreshes, 3);
}

TEST_F(BulkDeleteTest, OutsidePaperKeepsWhatTouchesTheSheet) {
    State().document.layerDisplay.layerFlags[2] &= ~model::LayerShown; // editable, not displayed
    Add(LineRecord(400, 10, 500, 10, {.layer = 4}));                   // crosses the right edge
    Add(LineRecord(500, 10, 600, 10, {.layer = 4}));                   // wholly outside
    Add(LineRecord(-10, -10, -5, -5, {.layer = 4}));                   // wholly outside
    Add(LineRecord(100, 100, 110, 100, {.layer = 2})); // on the sheet, layer not displayed
    Run(DeleteOutsidePaperCommandId);
    EXPECT_EQ(m_questions.asked.back(), (std::pair<int, int>{26419, 26420}));
    // The line from 400 stays because one end is on the sheet. The line from 100 stays because
    // being on a layer that is not displayed does not put it outside the paper.
    EXPECT_EQ(LiveX1(), (std::vector<double>{400, 100}));
    Undo();
    EXPECT_EQ(Live().size(), 4u);
}

TEST(SameTo15Digits, ComparesRoundedDigitsExponentAndSign) {
    struct Case {
        double a;
        double b;
        bool same;
    };
    // 10.00000000000001 differs from 10 in the 16th digit and counts as equal; 10.0000000000001
    // differs in the 15th and does not. 0.1 + 0.2 misses 0.3 by far less than the 15th digit.
    const Case cases[] = {
        {10, 10.00000000000001, true},
        {10, 10.0000000000001, false},
        {1e300, 1e300, true},
        {0.1 + 0.2, 0.3, true},
        {1, -1, false},
        {1e-5, 1e-6, false},
        {123456789012345.4, 123456789012345.1, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameTo15Digits(c.a, c.b), c.same) << c.a << " " << c.b;
    }
    // Any value equals its own 15-digit form read back, whatever path the rounding takes.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> spread(-1e6, 1e6);
    for (int i = 0; i < 20000; ++i) {
        // Odd rounds scale the value by a power of two from -99 to 99, so that very small and very
        // large exponents are covered as well.
        const double value =
            i % 2 == 0 ? spread(random) : std::ldexp(spread(random), i % 200 - 100);
        char text[40];
        // One digit before the point and 14 after it make the 15 digits.
        std::snprintf(text, sizeof text, "%.14e", value);
        EXPECT_TRUE(SameTo15Digits(value, std::strtod(text, nullptr))) << text;
    }
}

// Near a rounding boundary of the 15th digit two neighbouring doubles may round apart; whatever
// road the rounding takes, it must agree with the exact rounding of the C library.
TEST(SameTo15Digits, AgreesWithExactRoundingAtTheBoundaries) {
    std::mt19937_64 random(15);
    // The bounds are the smallest and largest numbers of exactly 15 digits.
    std::uniform_int_distribution<int64_t> digits(100'000'000'000'000, 999'999'999'999'999);
    std::uniform_int_distribution<int> exponent(-20, 20);
    auto exact = [](double value) {
        char text[40];
        std::snprintf(text, sizeof text, "%.14e", value);
        return std::string(text);
    };
    for (int i = 0; i < 20000; ++i) {
        // A midpoint between two 15-digit numbers, and the doubles around it.
        const std::string midpoint =
            std::to_string(digits(random)) + "5e" + std::to_string(exponent(random) - 15);
        double value = std::strtod(midpoint.c_str(), nullptr);
        value = i % 2 == 0 ? value : -value;
        for (int step = 0; step < 3; ++step) {
            // The sign changes with i % 2 and the direction with i % 4, so the four combinations
            // of positive or negative and upwards or downwards all occur.
            const double next = std::nextafter(value, i % 4 < 2 ? HUGE_VAL : -HUGE_VAL);
            EXPECT_EQ(SameTo15Digits(value, next), exact(value) == exact(next))
                << exact(value) << " " << exact(next);
            value = next;
        }
    }
}

TEST_F(BulkDeleteTest, DuplicatesLeaveTheFirstOfEachGroupInOneUndoableStep) {
    Add(LineRecord(0, 0, 10, 0, {.layer = 2}));
    Add(LineRecord(0, 0, 10.00000000000001, 0, {.layer = 2})); // equal to 15 digits
    Add(LineRecord(10, 0, 0, 0, {.layer = 2}));                // ends the other way round
    Add(LineRecord(0, 0, 10, 0, {.layer = 2}));                // a third copy
    Add(LineRecord(0, 0, 10, 0, {.pen = 2, .layer = 2}));      // another pen
    Add(Text("AB", 0));
    Add(Text("AB", 1)); // another font
    Add(Text("AC", 0)); // another string
    Add(Text("AB", 0));
    // Adding the elements may have set the flag, so it is cleared to show that the command sets
    // it.
    m_document.m_modified = false;
    Run(DeleteDuplicatesCommandId);
    EXPECT_EQ(m_questions.asked.back(), (std::pair<int, int>{26421, 26422}));
    std::vector<ElementRecord> live = Live();
    // Three of the nine go: the second and fourth lines and the last text. A line with its ends
    // swapped is not a duplicate, and neither is one that differs in pen, font or string.
    ASSERT_EQ(live.size(), 6u);
    // Exactly 10, so it is the first copy that stayed and not the one ending at 10.00000000000001.
    EXPECT_EQ(live[0].line.x2, 10);
    EXPECT_EQ(live[1].line.x1, 10);
    EXPECT_EQ(live[2].pen, 2);
    EXPECT_EQ(live[3].text.string, "AB");
    EXPECT_EQ(live[4].text.font, 1);
    EXPECT_EQ(live[5].text.string, "AC");
    EXPECT_TRUE(m_document.m_modified);
    Undo();
    EXPECT_EQ(Live().size(), 9u);
}

} // namespace
} // namespace commands
