/*
 * Turns the elements of a machining path into rows of cell texts and writes edited cells back into
 * the elements. The constructor works out the standard depths once and then builds the rows;
 * SetListMode rebuilds them from the same elements. A row holds texts and an index into the path,
 * and UpdateRow derives its value cells from the element both at building and after an edit.
 * HUGE_VAL as depth or height and 0 as speed mean that the element follows the standard. The model
 * stores only pointers to the elements, which therefore have to outlive it.
 */
#include "engine/commands/parameter_list_model.h"

#include <cmath>
#include <utility>

#include "engine/commands/element_param_dialog.h"
#include "engine/input/dialog_numbers.h"

namespace commands {

namespace {

using model::ElementRecord;

constexpr std::string_view NotApplicable = "--";
constexpr size_t DepthSlots = 5;
constexpr int DepthColumn = 2;
constexpr int EscapeColumn = 3;
constexpr int CutSpeedColumn = 4;
constexpr int PlungeSpeedColumn = 5;

const std::array<std::string_view, ParameterColumns> Headers = {
    "", "切削順", "加工深さ", "逃げ高さ", "切削速度", "下降速度",
};

bool IsConnectingPen(uint8_t pen) {
    return pen >= 5 && pen <= 7;
}

} // namespace

const std::array<std::string_view, ParameterColumns>& ParameterListHeaders() {
    return Headers;
}

ParameterListModel::ParameterListModel(std::vector<ElementRecord*> copies,
                                       const StandardValues& standards)
    : m_copies(std::move(copies)), m_standards(standards) {
    // Must come before SetListMode, because MakeRow reads the standard depths.
    ComputeStandardDepths();
    SetListMode(ListMode::AllElements);
}

void ParameterListModel::ComputeStandardDepths() {
    m_standardDepths.assign(m_copies.size(), 0);
    size_t slot = 0;
    for (size_t i = 0; i < m_copies.size(); ++i) {
        // Skips unused slots of 0: with depths 3, 5, 0, 0, 0 the cutting elements get 3, 5, 3, 5
        // and so on. The limit on tries ends the search when all slots are 0; the standard depth
        // is then 0.
        for (size_t tries = 0; tries < DepthSlots && m_standards.depths[slot] == 0; ++tries) {
            slot = (slot + 1) % DepthSlots;
        }
        m_standardDepths[i] = m_standards.depths[slot];
        // Other elements do not use up a slot; they get the depth the next cutting element will
        // have.
        if (IsCuttingPen(m_copies[i]->pen)) {
            slot = (slot + 1) % DepthSlots;
        }
    }
}

void ParameterListModel::SetListMode(ListMode mode) {
    m_mode = mode;
    m_rows.clear();
    m_rows.reserve(m_copies.size());
    int number = 1;
    for (size_t i = 0; i < m_copies.size(); ++i) {
        const uint8_t pen = m_copies[i]->pen;
        const bool listed =
            IsCuttingPen(pen) || (IsConnectingPen(pen) && mode == ListMode::AllElements);
        if (listed) {
            // The number counts the listed rows and so depends on the mode, while the index refers
            // to the whole path.
            m_rows.push_back(MakeRow(static_cast<int>(i), number++));
        }
    }
}

ParameterRow ParameterListModel::MakeRow(int element, int number) const {
    ParameterRow row;
    row.element = element;
    row.standardDepth = m_standardDepths[static_cast<size_t>(element)];
    row.cells[0] = std::to_string(number);
    UpdateRow(row);
    return row;
}

void ParameterListModel::UpdateRow(ParameterRow& row) const {
    const ElementRecord& e = *m_copies[static_cast<size_t>(row.element)];
    const double z = ZValueOf(e);
    const bool standardZ = z == HUGE_VAL;
    auto speedText = [](int32_t own, int32_t standard) {
        return std::to_string(own != 0 ? own : standard);
    };
    const std::string na(NotApplicable);
    if (IsCuttingPen(e.pen)) {
        row.cells[1] = std::to_string(e.cutSequence);
        // Depths are stored as negative z and shown without the sign: -2.5 appears as 2.5.
        row.cells[DepthColumn] = FieldText3(standardZ ? row.standardDepth : std::fabs(z));
        row.cells[EscapeColumn] = na;
        row.cells[CutSpeedColumn] = speedText(CutSpeedOf(e), m_standards.cutSpeed);
        row.cells[PlungeSpeedColumn] = speedText(PlungeSpeedOf(e), m_standards.plungeSpeed);
    } else {
        row.cells[1] = na;
        row.cells[DepthColumn] = na;
        row.cells[EscapeColumn] = FieldText3(standardZ ? m_standards.escapeHeight : z);
        row.cells[CutSpeedColumn] = na;
        row.cells[PlungeSpeedColumn] = na;
    }
    row.shadePen = e.pen == 2 || e.pen == 6 ? e.pen : 0;
}

bool ParameterListModel::IsEditable(GridCell cell) const {
    if (cell.row < 0 || cell.row >= static_cast<int>(m_rows.size()) ||
        cell.column < FirstValueColumn || cell.column > LastColumn) {
        return false;
    }
    // The "--" text itself marks a cell as closed, so UpdateRow also decides what can be edited.
    return m_rows[static_cast<size_t>(cell.row)].cells[static_cast<size_t>(cell.column)] !=
           NotApplicable;
}

std::string ParameterListModel::EditorStartText(int keyCode, std::string_view typed,
                                                std::string_view cellText) {
    if (keyCode == ImeProcessKey) {
        return {};
    }
    // Key codes up to 32, and keys that type no character, keep the cell's text in the editor.
    if (keyCode > 32 && !typed.empty()) {
        return std::string(typed);
    }
    return std::string(cellText);
}

bool ParameterListModel::FinishEdit(GridCell cell, std::string_view text) {
    if (!IsEditable(cell)) {
        return false;
    }
    const std::string_view trimmed = TrimFieldBlanks(text);
    double v = 0;
    // Text that is not a number becomes 0 and is refused below, where only a blank field may leave
    // v at 0.
    if (!trimmed.empty() && !input::TextToDouble(trimmed, v)) {
        v = 0;
    }
    const bool speed = cell.column == CutSpeedColumn || cell.column == PlungeSpeedColumn;
    // A speed beyond the 32-bit range is an input error like a value of 0.
    if (!(v > 0 || trimmed.empty()) || (speed && std::trunc(v) > INT32_MAX)) {
        return false;
    }
    ParameterRow& row = m_rows[static_cast<size_t>(cell.row)];
    ElementRecord& e = *m_copies[static_cast<size_t>(row.element)];
    // The element is changed only from here on, after all checks, so a refused text leaves it as
    // it was.
    e.state = 1;
    switch (cell.column) {
    case DepthColumn:
        // With a standard depth of 3, typing 5 stores -5, while 3 or a blank field stores
        // HUGE_VAL.
        ZValueOf(e) = v > 0 && v != row.standardDepth ? -v : HUGE_VAL;
        break;
    case EscapeColumn:
        // Unlike the depth, the height keeps its positive sign.
        ZValueOf(e) = v > 0 && v != m_standards.escapeHeight ? v : HUGE_VAL;
        break;
    default: {
        // Speeds are whole numbers: 120.7 becomes 120, and if the standard is 120 the slot gets 0.
        const auto n = static_cast<int32_t>(std::trunc(v));
        const int32_t standard =
            cell.column == CutSpeedColumn ? m_standards.cutSpeed : m_standards.plungeSpeed;
        int32_t& slot = cell.column == CutSpeedColumn ? CutSpeedOf(e) : PlungeSpeedOf(e);
        slot = n > 0 && n != standard ? n : 0;
        break;
    }
    }
    // The pen is worked out from the edited values and must be set before UpdateRow, which takes
    // the row's shade from it.
    e.pen = MachiningPenOf(e);
    UpdateRow(row);
    return true;
}

GridCell ParameterListModel::CellAfterEnter(GridCell cell) const {
    if (cell.column < LastColumn) {
        return {cell.row, cell.column + 1};
    }
    if (cell.row + 1 < static_cast<int>(m_rows.size())) {
        return {cell.row + 1, FirstValueColumn};
    }
    return cell;
}

} // namespace commands
