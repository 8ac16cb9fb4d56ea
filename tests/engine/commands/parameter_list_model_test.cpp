/*
 * Checks the parameter grid's model without a window. Records built by Element go into a Listed,
 * which keeps the copies and gives the model pointers to them, so an edit can be checked both as
 * cell text in the rows and as stored values in the copies. FinishEdit writes through those
 * pointers at once, with no OK step between.
 */
#include "engine/commands/parameter_list_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/commands/element_param_dialog.h"
#include "tests/support/element_records.h"

namespace commands {
namespace {

using model::ElementRecord;

ElementRecord Element(uint8_t pen, int32_t sequence = 0) {
    ElementRecord r = test_support::LineRecord(0, 0, 1, 0, {.pen = pen});
    r.cutSequence = sequence;
    return r;
}

constexpr StandardValues Standards{10, 5, 7.5, {2, 3, 0, 0, 4}};

// The model over copies the test keeps.
struct Listed {
    // The pointers are taken after the records have moved into copies, because they must point at
    // the member's own storage. Adding to copies later could move that storage and leave the model
    // with dangling pointers.
    explicit Listed(std::vector<ElementRecord> records) : copies(std::move(records)) {
        std::vector<ElementRecord*> pointers;
        for (ElementRecord& r : copies) {
            pointers.push_back(&r);
        }
        model = std::make_unique<ParameterListModel>(pointers, Standards);
    }
    std::vector<std::string> Column(int column) const {
        std::vector<std::string> cells;
        for (const ParameterRow& row : model->Rows()) {
            cells.push_back(row.cells[static_cast<size_t>(column)]);
        }
        return cells;
    }
    std::vector<ElementRecord> copies;
    std::unique_ptr<ParameterListModel> model;
};

using Texts = std::vector<std::string>;

// Depths are dealt out in row order: the first three cutting elements take 2, 3 and 4, passing the
// two zero slots, and the fourth starts again at 2. The pen 7 row uses up no slot, and the pen 9
// element gets no row, so seven records give six rows.
TEST(ParameterListModel, StandardDepthsRotateOverTheCuttingElementsPassingEmptySlots) {
    Listed list({Element(1, 1), Element(7), Element(1, 2), Element(2, 3), Element(1, 4),
                 Element(1, 5), Element(9)});
    EXPECT_EQ(list.Column(0), (Texts{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(list.Column(1), (Texts{"1", "--", "2", "3", "4", "5"}));
    EXPECT_EQ(list.Column(2), (Texts{"2.000", "--", "3.000", "4.000", "2.000", "3.000"}));
    EXPECT_EQ(list.Column(3), (Texts{"--", "7.500", "--", "--", "--", "--"}));
    EXPECT_EQ(list.Column(4), (Texts{"10", "--", "10", "10", "10", "10"}));
    EXPECT_EQ(list.model->Rows()[3].shadePen, 2);
    EXPECT_EQ(list.model->Rows()[1].element, 1);

    list.model->SetListMode(ListMode::CuttingLines);
    EXPECT_EQ(list.Column(0), (Texts{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(list.Column(2), (Texts{"2.000", "3.000", "4.000", "2.000", "3.000"}));
    EXPECT_EQ(list.model->Rows()[1].element, 2);
}

TEST(ParameterListModel, AnEmptyPathHasNoRowsAndNoOk) {
    Listed list({});
    EXPECT_TRUE(list.model->Rows().empty());
    EXPECT_FALSE(list.model->OkEnabled());
    Listed single({Element(1)});
    EXPECT_EQ(single.Column(2), (Texts{"2.000"}));
}

TEST(ParameterListModel, EditsTurnElementsToOwnValuesAndBackToStandard) {
    Listed list({Element(1, 1), Element(7), Element(1, 2)});
    const GridCell depth{2, 2};
    ASSERT_TRUE(list.model->FinishEdit(depth, " 5 "));
    // The blanks around the 5 are dropped and a cutting depth is stored negated. Having a value of
    // its own also turns the element from pen 1 to pen 2.
    EXPECT_EQ(list.copies[2].line.depth, -5);
    EXPECT_EQ(list.copies[2].pen, 2);
    EXPECT_EQ(list.copies[2].state, 1);
    EXPECT_EQ(list.model->Rows()[2].cells[2], "5.000");
    EXPECT_EQ(list.model->Rows()[2].shadePen, 2);

    ASSERT_TRUE(list.model->FinishEdit(depth, "3")); // the row's standard depth
    // HUGE_VAL marks a depth as standard, so typing the standard value is stored the same way as
    // having no value.
    EXPECT_EQ(list.copies[2].line.depth, HUGE_VAL);
    EXPECT_EQ(list.copies[2].pen, 1);
    EXPECT_EQ(list.model->Rows()[2].cells[2], "3.000");
    EXPECT_EQ(list.model->Rows()[2].shadePen, 0);

    ASSERT_TRUE(list.model->FinishEdit({0, 4}, "12.7"));
    EXPECT_EQ(list.copies[0].line.cutSpeed, 12);
    ASSERT_TRUE(list.model->FinishEdit({0, 4}, "")); // Delete: the standard speed
    EXPECT_EQ(list.copies[0].line.cutSpeed, 0);
    EXPECT_EQ(list.model->Rows()[0].cells[4], "10");
    EXPECT_EQ(list.copies[0].pen, 1);

    ASSERT_TRUE(list.model->FinishEdit({1, 3}, "9"));
    // Unlike a cutting depth, this one is stored as typed, without a change of sign, and the pen
    // goes from 7 to 6 and back.
    EXPECT_EQ(list.copies[1].line.depth, 9);
    EXPECT_EQ(list.copies[1].pen, 6);
    EXPECT_EQ(list.model->Rows()[1].shadePen, 6);
    ASSERT_TRUE(list.model->FinishEdit({1, 3}, ""));
    EXPECT_EQ(list.copies[1].pen, 7);
}

TEST(ParameterListModel, RefusedEntriesLeaveTheCellAndTheElement) {
    // 5000000000 is a number but lies above 2147483647, the largest int32_t, and "nan" is text
    // that the C library's parser accepts as a number.
    for (const char* text : {"0", "-2", "abc", "nan", "5000000000"}) {
        Listed list({Element(1, 1), Element(7)});
        EXPECT_FALSE(list.model->FinishEdit({0, 5}, text)) << text;
        EXPECT_EQ(list.model->Rows()[0].cells[5], "5");
        EXPECT_EQ(list.copies[0].state, 0);
    }
    Listed list({Element(1, 1), Element(7)});
    EXPECT_FALSE(list.model->IsEditable({1, 2})); // "--"
    EXPECT_FALSE(list.model->IsEditable({0, 1}));
    EXPECT_FALSE(list.model->FinishEdit({1, 2}, "4"));
    EXPECT_EQ(list.copies[1].state, 0);
}

TEST(ParameterListModel, EnterMovesRightThenDownAndStaysOnTheLastCell) {
    Listed list({Element(1, 1), Element(1, 2)});
    EXPECT_EQ(list.model->CellAfterEnter({0, 2}), (GridCell{0, 3}));
    // Columns 2 to 5 take part: after 5 the next row starts again at 2.
    EXPECT_EQ(list.model->CellAfterEnter({0, 5}), (GridCell{1, 2}));
    EXPECT_EQ(list.model->CellAfterEnter({1, 5}), (GridCell{1, 5}));
}

TEST(ParameterListModel, TheEditorStartsWithTheTypedCharacterOrTheCell) {
    EXPECT_EQ(ParameterListModel::EditorStartText('7', "7", "2.000"), "7");
    EXPECT_EQ(ParameterListModel::EditorStartText(0x82A0, "あ", "2.000"), "あ");
    EXPECT_EQ(ParameterListModel::EditorStartText(ImeProcessKey, "", "2.000"), "");
    EXPECT_EQ(ParameterListModel::EditorStartText(13, "", "2.000"), "2.000");
}

} // namespace
} // namespace commands
