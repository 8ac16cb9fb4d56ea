#pragma once
// The parameter list (dialog 861) as a plain row model: one row per listed machining element in
// cut order with its cut sequence, depth, escape height and speeds, values the element does not
// set itself shown as the document's standard values, and the cell editing rules. Edits go into
// the path copies at once (state 1 on each copy edited); the calling command writes them back on
// OK. The grid of the window only shows what the model holds.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/element_record.h"

namespace commands {

inline constexpr int ParameterColumns = 6;
// The first column whose cells can be edited: depth, escape height, cutting and plunge speed.
inline constexpr int FirstValueColumn = 2;
inline constexpr int LastColumn = ParameterColumns - 1;
// The key code of a key press while the input method composes.
inline constexpr int ImeProcessKey = 229;

// The standard values of the document's CAM output parameters.
struct StandardValues {
    int32_t cutSpeed = 0;
    int32_t plungeSpeed = 0;
    double escapeHeight = 0;
    std::array<double, 5> depths{}; // used in rotation over the cutting elements
};

enum class ListMode : int {
    AllElements = 0,  // radio 1008 "全要素(&A)"
    CuttingLines = 1, // radio 1009 "切削線のみ(&C)"
};

struct ParameterRow {
    int element = 0; // index of the row's element in the path
    std::array<std::string, ParameterColumns> cells;
    double standardDepth = 0;
    uint8_t shadePen = 0; // 2 or 6 for elements with values of their own, 0 white
};

struct GridCell {
    int row = 0; // data row, 0 for the first element's row
    int column = 0;
    bool operator==(const GridCell&) const = default;
};

// The header texts of the six columns.
const std::array<std::string_view, ParameterColumns>& ParameterListHeaders();

class ParameterListModel {
public:
    ParameterListModel(std::vector<model::ElementRecord*> copies, const StandardValues& standards);

    // Rebuilds the rows from the path in the mode; earlier edits stay in the copies.
    void SetListMode(ListMode mode);
    ListMode Mode() const { return m_mode; }
    const std::vector<ParameterRow>& Rows() const { return m_rows; }
    // OK is offered only when the path holds elements.
    bool OkEnabled() const { return !m_copies.empty(); }

    // Columns 2 to 5 of a cell that does not show "--".
    bool IsEditable(GridCell cell) const;
    // What the editor starts with for a key code (the character typed, or nothing while the
    // input method composes, or the cell's text for any other key).
    static std::string EditorStartText(int keyCode, std::string_view typed,
                                       std::string_view cellText);
    // Ends an edit of the cell with the editor's text: a positive number gives the element that
    // value, an empty text its standard value (the cell shows the standard then, and so does a
    // value equal to the standard). False, with the element and the cell unchanged, for any
    // other text.
    bool FinishEdit(GridCell cell, std::string_view text);
    // The current cell after Enter: one column right, then column 2 of the next row; the last
    // cell stays.
    GridCell CellAfterEnter(GridCell cell) const;

private:
    void ComputeStandardDepths();
    ParameterRow MakeRow(int element, int number) const;
    void UpdateRow(ParameterRow& row) const;

    std::vector<model::ElementRecord*> m_copies;
    StandardValues m_standards;
    std::vector<double> m_standardDepths; // per path element
    ListMode m_mode = ListMode::AllElements;
    std::vector<ParameterRow> m_rows;
};

} // namespace commands
