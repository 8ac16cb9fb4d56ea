#pragma once
// The work table of new drawings: section "OpenTable" of the profile remembers how the previous
// new drawing was set up, so the next one starts from the same machine, sheet and author.
//
// Keys: "ModelNo" the position of the machine chosen in the new drawing dialog ("%d");
// "ModelName" the combo's text for it (the machine's name or "任意"); "Attribute" the sheet of
// the last new document, "%d,%lf,%lf,%lf,%s,%lf,%lf" of paper type, paper width and height, unit
// factor, unit name and the paper and drawing parts of the scale; "OpenTable" its author.
// "ModelNo" and "ModelName" are written when the dialog is confirmed, "Attribute" and
// "OpenTable" only once the new document is open, so they hold what it actually got.

#include <string>
#include <string_view>

#include "engine/model/drawing_header.h"

namespace files {
class MachineList;
class NewDrawingDialogModel;
} // namespace files

namespace commands {

inline constexpr std::string_view WorkTableSection = "OpenTable";
// "ModelName" keeps at most this many bytes of the combo's text.
constexpr size_t MachineNameBytes = 250;

// Runs the new drawing dialog modally; true when it closed with OK.
class NewDrawingDialogRunner {
public:
    virtual ~NewDrawingDialogRunner() = default;
    virtual bool Run(files::NewDrawingDialogModel& dialog) = 0;
};

// The header a new drawing starts from: the defaults of a new drawing (an A3 sheet in
// millimetres at 1:1 by "未記入"), then the sheet of "Attribute" and the author of "OpenTable".
// Fields "Attribute" lacks, or gives sizes that are not numbers above 0, keep their defaults; a
// paper type outside 1 to 15 is taken from the paper's size.
model::DrawingHeader WorkTableHeader();
// Applies an "Attribute" text to a header.
void ApplySheetAttribute(std::string_view text, model::DrawingHeader& header);
// The "Attribute" text of a header's sheet.
std::string FormatSheetAttribute(const model::DrawingHeader& header);

// Prepares the header, runs the dialog with the machine chosen last ("任意" while none was) and,
// on OK, keeps the dialog's drawing as the template of new documents and stores the machine. 0
// when the user confirmed (a new document is to be opened), 1 when the dialog was cancelled: then
// nothing of the work table or the template changes.
int NewDrawingFromWorkTable(std::string_view title, files::MachineList& machines,
                            NewDrawingDialogRunner& dialog);
// Stores the sheet and author of the new document's header: "Attribute" and "OpenTable".
void StoreWorkTableSheet(const model::DrawingHeader& header);

} // namespace commands
