#pragma once
// The extended deletes: every editable element (5201), the editable elements lying wholly outside
// the paper (5202) and exact duplicates (5203), each after a yes/no question and as one editing
// step that undo reverses. Editable means live, on a layer that can be edited and drawn with a pen
// that is shown.

#include <cstdint>

#include "engine/model/element_list.h"

namespace input {
class CommandHost;
class CommandTables;
} // namespace input

namespace commands {

inline constexpr int BulkDeleteGroupText = 5200; // "拡張削除"
inline constexpr int DeleteAllCommandId = 5201;
inline constexpr int DeleteOutsidePaperCommandId = 5202;
inline constexpr int DeleteDuplicatesCommandId = 5203;

// The questions and their captions.
inline constexpr int DeleteAllQuestion = 26417;
inline constexpr int DeleteAllCaption = 26418;
inline constexpr int DeleteOutsidePaperQuestion = 26419;
inline constexpr int DeleteOutsidePaperCaption = 26420;
inline constexpr int DeleteDuplicatesQuestion = 26421;
inline constexpr int DeleteDuplicatesCaption = 26422;

// The message box of the questions, over the main window.
class BulkDeleteQuestions {
public:
    virtual ~BulkDeleteQuestions() = default;
    // An information box with Yes and No; true for Yes.
    virtual bool AskYesNo(int textId, int captionId) = 0;
};

struct BulkDeleteContext {
    input::CommandHost& routing; // prompt bar, buttons, zoom, views
    BulkDeleteQuestions& questions;
};

// Each runs to the end in one call and returns 0.
int DeleteAllCommand(const BulkDeleteContext& context);
int DeleteOutsidePaperCommand(const BulkDeleteContext& context);
int DeleteDuplicates(const BulkDeleteContext& context);

// The work of the commands once the user said yes, on the current list: one editing step each.
void DeleteAllEditable(model::ElementList& list);
void DeleteEditableOutsidePaper(model::ElementList& list);
void DeleteDuplicateElements(model::ElementList& list);

// True when both numbers rounded to 15 significant decimal digits agree in digits, exponent and
// sign.
bool SameTo15Digits(double a, double b);

void BindBulkDeleteCommands(input::CommandTables& tables, const BulkDeleteContext& context);

} // namespace commands
