#pragma once
// The element information command: the element under the cursor, its geometry (length and
// angles of a line, centre, radius, sweep and arc length of a circular arc, axis data of an
// elliptic arc, the size of a bitmap, the sizes and font of a text) and its line type or its
// machining values, shown in a small modal window while the element is highlighted.

#include <string>
#include <utility>
#include <vector>

#include "engine/display/text_info_dialog_model.h"

namespace model {
struct DrawingState;
struct ElementRecord;
} // namespace model

namespace display {

class ObjectSnapHost;

// A titled window of label and value rows; an empty label is a blank row.
struct ElementInfoTable {
    std::string title;
    std::vector<std::pair<std::string, std::string>> rows;

    bool operator==(const ElementInfoTable&) const = default;
};

struct ElementInfo {
    enum class Kind { None, Table, Text };
    Kind kind = Kind::None;
    ElementInfoTable table;
    TextInfoDialogModel text;
};

// The texts of an element as the drawing state's unit, layer names and font slots give them;
// None for auxiliary elements and other types.
ElementInfo DescribeElement(const model::DrawingState& state, const model::ElementRecord& record);

// Command 8112: the first element other than an auxiliary one within 8 pixels of the work point,
// highlighted while its window is open; nothing when there is none.
void ShowElementInfo(ObjectSnapHost& host);

} // namespace display
