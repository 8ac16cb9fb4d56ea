#include "engine/commands/bulk_delete_commands.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/commands/window_selection.h"
#include "engine/input/command_dispatcher.h"
#include "engine/input/command_frame.h"
#include "engine/input/command_host.h"
#include "engine/input/command_tables.h"
#include "engine/model/editing_steps.h"
#include "engine/model/layer_display_table.h"
#include "engine/model/view_update_sink.h"
#include "engine/model/window_clip.h"

namespace commands {
namespace {

using model::ElementRecord;
using model::ElementType;

// Digits after the point of the 15-digit scientific form.
constexpr int FifteenDigitPrecision = 14;
// Room for "-d.dddddddddddddde-308".
constexpr size_t FifteenDigitTextBytes = 32;

bool IsEditable(const ElementRecord& r, const model::LayerDisplayTable& display) {
    return r.state == model::StateLive && r.layer < model::LayerCount &&
           (display.layerFlags[r.layer] & model::LayerEditable) != 0 &&
           display.IsPenShown(r.pen);
}

// The records of the list when the command starts that pass the filter get state 1 and a
// reference marker; the step is then reverted, so that they end as deleted in this step.
// Auxiliary elements are never deleted by these commands.
template <typename Chosen> void DeleteInOneStep(model::ElementList& list, Chosen&& chosen) {
    const model::LayerDisplayTable& display =
        model::GlobalDrawingState().document.layerDisplay;
    model::CommitStep(list);
    const int32_t count = list.recordCount;
    ElementRecord r;
    for (int32_t e = 0; e < count; ++e) {
        if (model::ReadElement(list, e, r) != model::ListDone || r.type == ElementType::Auxiliary ||
            !IsEditable(r, display) || !chosen(r)) {
            continue;
        }
        r.state = model::StateAdded;
        if (model::ReplaceElement(list, e, r) == model::ListDone) {
            model::AppendStepMarker(model::StepMarkerKind::Reference, e);
        }
    }
    model::RevertCurrentStep(list);
}

bool WhollyOutside(const ElementRecord& r, const model::WindowRect& paper) {
    if (r.type == ElementType::Bitmap) {
        const model::BitmapTail& b = r.bitmap;
        return std::max(b.x1, b.x2) < paper.x0 || std::min(b.x1, b.x2) > paper.x1 ||
               std::max(b.y1, b.y2) < paper.y0 || std::min(b.y1, b.y2) > paper.y1;
    }
    return model::ClassifyElementInWindow(r, paper) == 2;
}

void AppendFifteenDigits(std::string& key, double value) {
    std::array<char, FifteenDigitTextBytes> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value,
                                      std::chars_format::scientific, FifteenDigitPrecision);
    key.append(text.data(), result.ptr);
    key.push_back('|');
}

// What two duplicates share: the head, the geometry to 15 digits and a text's font and bytes.
// Empty for the types that are never duplicates.
std::string DuplicateKey(const ElementRecord& r) {
    std::string key;
    key.push_back(static_cast<char>(r.type));
    key.push_back(static_cast<char>(r.lineType));
    key.push_back(static_cast<char>(r.pen));
    key.append(std::to_string(r.layer)).push_back('|');
    switch (r.type) {
    case ElementType::Line:
        for (double v : {r.line.x1, r.line.y1, r.line.x2, r.line.y2}) {
            AppendFifteenDigits(key, v);
        }
        return key;
    case ElementType::Arc: {
        const model::ArcTail& a = r.arc;
        for (double v : {a.cx, a.cy, a.ra, a.rb, a.start, a.sweep, a.rotation}) {
            AppendFifteenDigits(key, v);
        }
        return key;
    }
    case ElementType::Text: {
        const model::TextTail& t = r.text;
        for (double v : {t.x, t.y, t.width, t.height, t.spacing, t.direction, t.slant}) {
            AppendFifteenDigits(key, v);
        }
        key.append(std::to_string(t.font)).push_back('|');
        key.append(t.string);
        return key;
    }
    default:
        return {};
    }
}

// The common frame: prompts and the pressed button, the question, the work with the wait cursor,
// and in every case the prompts cleared, the button released and the views refreshed.
int RunBulkDelete(const BulkDeleteContext& context, int commandId, int questionId, int captionId,
                  void (*work)(model::ElementList&)) {
    input::CommandHost& routing = context.routing;
    input::ShowPrompts(routing, BulkDeleteGroupText, commandId, input::DialogInputPrompt);
    routing.SetCommandButtonsPressed(input::FirstCommandButton, input::LastCommandButton,
                                     commandId);
    model::ElementList* list = model::GlobalDrawingState().currentElementList;
    if (context.questions.AskYesNo(questionId, captionId) && list != nullptr) {
        model::ViewUpdateSink& views = model::ActiveViewUpdates();
        views.ShowWaitCursor();
        work(*list);
        RedrawAfterEdit(routing);
        views.RestoreCursor();
    }
    input::ClearPrompts(routing);
    routing.SetCommandButtonsPressed(input::FirstCommandButton, input::LastCommandButton, 0);
    routing.RefreshAllViews();
    return 0;
}

} // namespace

bool SameTo15Digits(double a, double b) {
    std::string first;
    std::string second;
    AppendFifteenDigits(first, a);
    AppendFifteenDigits(second, b);
    return first == second;
}

void DeleteAllEditable(model::ElementList& list) {
    DeleteInOneStep(list, [](const ElementRecord&) { return true; });
}

// Tested against the paper's rectangle by geometry, not by what the view draws: an editable
// element on a layer that is not displayed is still on the paper.
void DeleteEditableOutsidePaper(model::ElementList& list) {
    const model::WindowLimits& limits = model::GlobalDrawingState().document.paperLimits;
    const model::WindowRect paper{limits.x0, limits.y0, limits.x1, limits.y1};
    DeleteInOneStep(list, [&](const ElementRecord& r) { return WhollyOutside(r, paper); });
}

// Grouped by key in one pass instead of comparing every pair; the first of each group stays.
void DeleteDuplicateElements(model::ElementList& list) {
    std::unordered_set<std::string> seen;
    DeleteInOneStep(list, [&](const ElementRecord& r) {
        std::string key = DuplicateKey(r);
        return !key.empty() && !seen.insert(std::move(key)).second;
    });
}

int DeleteAllCommand(const BulkDeleteContext& context) {
    return RunBulkDelete(context, DeleteAllCommandId, DeleteAllQuestion, DeleteAllCaption,
                         DeleteAllEditable);
}

int DeleteOutsidePaperCommand(const BulkDeleteContext& context) {
    return RunBulkDelete(context, DeleteOutsidePaperCommandId, DeleteOutsidePaperQuestion,
                         DeleteOutsidePaperCaption, DeleteEditableOutsidePaper);
}

int DeleteDuplicates(const BulkDeleteContext& context) {
    return RunBulkDelete(context, DeleteDuplicatesCommandId, DeleteDuplicatesQuestion,
                         DeleteDuplicatesCaption, DeleteDuplicateElements);
}

void BindBulkDeleteCommands(input::CommandTables& tables, const BulkDeleteContext& context) {
    tables.Bind(DeleteAllCommandId, [context] { return DeleteAllCommand(context); });
    tables.Bind(DeleteOutsidePaperCommandId,
                [context] { return DeleteOutsidePaperCommand(context); });
    tables.Bind(DeleteDuplicatesCommandId, [context] { return DeleteDuplicates(context); });
}

} // namespace commands
