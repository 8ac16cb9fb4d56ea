/*
 * Carries the setup of one new drawing over to the next through the profile. WorkTableHeader
 * starts from the defaults and lays the stored sheet and author over them. NewDrawingFromWorkTable
 * hands that header and the stored machine to the dialog and, on OK, keeps the result as the
 * template and writes the machine back. The sheet and author are written separately by
 * StoreWorkTableSheet, in the field order that ApplySheetAttribute reads.
 */
#include "engine/commands/work_table.h"

#include <optional>
#include <vector>

#include "engine/files/new_drawing.h"
#include "engine/model/drawing_state.h"
#include "engine/model/paper_table.h"
#include "platform/number_text.h"
#include "platform/profile.h"

namespace commands {
namespace {

constexpr std::string_view ModelNoKey = "ModelNo";
constexpr std::string_view ModelNameKey = "ModelName";
constexpr std::string_view AttributeKey = "Attribute";
constexpr std::string_view AuthorKey = "OpenTable";
constexpr size_t AttributeBufferBytes = 256;
constexpr size_t AuthorBufferBytes = files::AuthorBytes + 1;
constexpr int AttributeDecimals = 6;
constexpr int AnySizeMachine = -1;

// Empty pieces are kept so that positions stay fixed: "1,420,,mm" gives four fields, the third
// empty. There is at least one field even for an empty text, so fields[0] can be read unchecked.
// The views point into the caller's text, which must outlive them.
std::vector<std::string_view> SplitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    for (size_t comma = text.find(','); comma != std::string_view::npos; comma = text.find(',')) {
        fields.push_back(text.substr(0, comma));
        text.remove_prefix(comma + 1);
    }
    fields.push_back(text);
    return fields;
}

// A missing or unusable field leaves the target alone; that is how the header's earlier values
// survive a short text.
void TakeSize(const std::vector<std::string_view>& fields, size_t index, double& target) {
    if (index >= fields.size()) {
        return;
    }
    if (const std::optional<double> value = files::ParseSheetSize(fields[index])) {
        target = *value;
    }
}

std::string Fixed(double value) {
    return platform::FormatRealFixed(value, AttributeDecimals);
}

} // namespace

void ApplySheetAttribute(std::string_view text, model::DrawingHeader& header) {
    const std::vector<std::string_view> fields = SplitFields(text);
    TakeSize(fields, 1, header.paperWidth);
    TakeSize(fields, 2, header.paperHeight);
    TakeSize(fields, 3, header.unitValue);
    if (fields.size() > 4 && !fields[4].empty()) {
        header.unitName.Set(fields[4]);
    }
    TakeSize(fields, 5, header.scaleDenominator);
    TakeSize(fields, 6, header.scaleNumerator);
    // Taken last because the fallback chooses a type from the width and height set above.
    const std::optional<long long> type = platform::ParseInteger(fields[0]);
    if (type && *type >= model::FirstPaperType && *type <= model::LastPaperType) {
        header.paperType = static_cast<uint16_t>(*type);
    } else {
        header.paperType =
            static_cast<uint16_t>(files::ChoosePaperType(header.paperWidth, header.paperHeight));
    }
}

// The field order must match the indices in ApplySheetAttribute; note that the scale's denominator
// comes before its numerator.
std::string FormatSheetAttribute(const model::DrawingHeader& header) {
    return std::to_string(header.paperType) + "," + Fixed(header.paperWidth) + "," +
           Fixed(header.paperHeight) + "," + Fixed(header.unitValue) + "," +
           std::string(header.unitName.View()) + "," + Fixed(header.scaleDenominator) + "," +
           Fixed(header.scaleNumerator);
}

model::DrawingHeader WorkTableHeader() {
    model::DrawingHeader header;
    header.SetDefaults();
    const std::string attribute =
        platform::ProfileGetText(WorkTableSection, AttributeKey, "", AttributeBufferBytes);
    // ApplySheetAttribute sets the paper type on every call, so it is left out when nothing is
    // stored and the default type stays.
    if (!attribute.empty()) {
        ApplySheetAttribute(attribute, header);
    }
    const std::string author =
        platform::ProfileGetText(WorkTableSection, AuthorKey, "", AuthorBufferBytes);
    if (!author.empty()) {
        header.workTableModel.Set(author);
    }
    return header;
}

int NewDrawingFromWorkTable(std::string_view title, files::MachineList& machines,
                            NewDrawingDialogRunner& dialog) {
    const model::DrawingHeader header = WorkTableHeader();
    // Until a machine was chosen once the dialog offers "任意" with the work table's sheet (A3),
    // rather than the work area of whichever machine the machine list names first.
    const int machine = platform::ProfileGetInt(WorkTableSection, ModelNoKey, AnySizeMachine);
    files::NewDrawingDialogModel model(machines, header, machine, std::string(title),
                                       model::GlobalDrawingState().defaultLayerNames);
    if (!dialog.Run(model)) {
        return 1;
    }
    files::NewDrawingTemplateStore() = model.Result();
    platform::ProfilePutInt(WorkTableSection, ModelNoKey, model.MachineIndex());
    const std::string_view name = model.MachineText();
    // A Shift-JIS character can take two bytes, so the cut length is computed from the text
    // instead of cutting flatly at MachineNameBytes.
    platform::ProfilePutText(WorkTableSection, ModelNameKey,
                             name.substr(0, model::ShiftJisCutLength(name, MachineNameBytes)));
    return 0;
}

void StoreWorkTableSheet(const model::DrawingHeader& header) {
    platform::ProfilePutText(WorkTableSection, AttributeKey, FormatSheetAttribute(header));
    platform::ProfilePutText(WorkTableSection, AuthorKey, header.workTableModel.View());
}

} // namespace commands
