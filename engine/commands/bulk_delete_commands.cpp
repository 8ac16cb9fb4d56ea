#include "engine/commands/bulk_delete_commands.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <string_view>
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
            !IsEditable(r, display) || !chosen(r, e)) {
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

// A scientific form split up: its significant digits (without sign and point) and the text of
// its exponent ("e+01").
struct ScientificForm {
    std::array<char, FifteenDigitTextBytes> digits{};
    size_t count = 0;
    bool negative = false;
    std::string_view exponent;
};

ScientificForm SplitScientific(const char* first, const char* last) {
    ScientificForm form;
    const std::string_view text(first, static_cast<size_t>(last - first));
    const size_t e = text.find('e');
    for (char c : text.substr(0, e)) {
        if (c == '-') {
            form.negative = true;
        } else if (c != '.') {
            form.digits[form.count++] = c;
        }
    }
    form.exponent = text.substr(e);
    return form;
}

// Rounds a longer form to 15 digits at the 16th; false when it lies on a rounding boundary or the
// rounding carries out of the first digit, where only the exact value decides.
bool RoundTo15Digits(ScientificForm& form) {
    const std::string_view tail(form.digits.data() + FifteenDigitPrecision + 1,
                                form.count - FifteenDigitPrecision - 1);
    if (tail == "5" || tail == "50") {
        return false;
    }
    const bool up = tail.front() >= '5';
    form.count = FifteenDigitPrecision + 1;
    for (size_t i = form.count; up && i-- > 0;) {
        if (form.digits[i] != '9') {
            ++form.digits[i];
            return true;
        }
        form.digits[i] = '0';
    }
    return !up;
}

// The value rounded to 15 significant digits: sign, digits without trailing zeros, exponent. The
// shortest form that reads back as the value is rounded as digits: it lies closer to the value
// than half a unit of the 15th digit, so both round alike except on a boundary, where the exact
// fixed-precision form is made instead.
void AppendFifteenDigits(std::string& key, double value) {
    std::array<char, FifteenDigitTextBytes> text{};
    char* const end = text.data() + text.size();
    auto result = std::to_chars(text.data(), end, value, std::chars_format::scientific);
    ScientificForm form = SplitScientific(text.data(), result.ptr);
    if (form.count > FifteenDigitPrecision + 1 && !RoundTo15Digits(form)) {
        result = std::to_chars(text.data(), end, value, std::chars_format::scientific,
                               FifteenDigitPrecision);
        form = SplitScientific(text.data(), result.ptr);
    }
    while (form.count > 1 && form.digits[form.count - 1] == '0') {
        --form.count;
    }
    key.push_back(form.negative ? '-' : '+');
    key.append(form.digits.data(), form.count);
    key.append(form.exponent);
    key.push_back('|');
}

void AppendWord(std::string& key, uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) {
        key.push_back(static_cast<char>(word >> shift));
    }
}

// What two duplicates share, into key (whose room is reused): the head, the geometry to 15 digits
// and a text's font and bytes. Empty for the types that are never duplicates.
void BuildDuplicateKey(const ElementRecord& r, std::string& key) {
    key.clear();
    key.push_back(static_cast<char>(r.type));
    key.push_back(static_cast<char>(r.lineType));
    key.push_back(static_cast<char>(r.pen));
    AppendWord(key, r.layer);
    switch (r.type) {
    case ElementType::Line:
        for (double v : {r.line.x1, r.line.y1, r.line.x2, r.line.y2}) {
            AppendFifteenDigits(key, v);
        }
        return;
    case ElementType::Arc: {
        const model::ArcTail& a = r.arc;
        for (double v : {a.cx, a.cy, a.ra, a.rb, a.start, a.sweep, a.rotation}) {
            AppendFifteenDigits(key, v);
        }
        return;
    }
    case ElementType::Text: {
        const model::TextTail& t = r.text;
        for (double v : {t.x, t.y, t.width, t.height, t.spacing, t.direction, t.slant}) {
            AppendFifteenDigits(key, v);
        }
        AppendWord(key, t.font);
        key.append(t.string);
        return;
    }
    default:
        key.clear();
        return;
    }
}

struct KeyedElement {
    size_t hash;
    int32_t element;
    auto operator<=>(const KeyedElement&) const = default;
};

std::string KeyOf(const model::ElementList& list, int32_t e) {
    ElementRecord r;
    std::string key;
    if (model::ReadElement(list, e, r) == model::ListDone) {
        BuildDuplicateKey(r, key);
    }
    return key;
}

// The editable elements that repeat an earlier one, in element order.
std::vector<int32_t> FindDuplicates(const model::ElementList& list) {
    const model::LayerDisplayTable& display =
        model::GlobalDrawingState().document.layerDisplay;
    std::vector<KeyedElement> keyed;
    keyed.reserve(static_cast<size_t>(list.recordCount));
    ElementRecord r;
    std::string key;
    for (int32_t e = 0; e < list.recordCount; ++e) {
        if (model::ReadElement(list, e, r) != model::ListDone || !IsEditable(r, display)) {
            continue;
        }
        BuildDuplicateKey(r, key);
        if (!key.empty()) {
            keyed.push_back({std::hash<std::string>{}(key), e});
        }
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<int32_t> duplicates;
    for (size_t first = 0; first < keyed.size();) {
        size_t end = first + 1;
        while (end < keyed.size() && keyed[end].hash == keyed[first].hash) {
            ++end;
        }
        std::vector<std::string> kept;
        for (size_t i = first; end - first > 1 && i < end; ++i) {
            std::string key = KeyOf(list, keyed[i].element);
            if (std::find(kept.begin(), kept.end(), key) != kept.end()) {
                duplicates.push_back(keyed[i].element);
            } else {
                kept.push_back(std::move(key));
            }
        }
        first = end;
    }
    std::sort(duplicates.begin(), duplicates.end());
    return duplicates;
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
    DeleteInOneStep(list, [](const ElementRecord&, int32_t) { return true; });
}

// Tested against the paper's rectangle by geometry, not by what the view draws: an editable
// element on a layer that is not displayed is still on the paper.
void DeleteEditableOutsidePaper(model::ElementList& list) {
    const model::WindowLimits& limits = model::GlobalDrawingState().document.paperLimits;
    const model::WindowRect paper{limits.x0, limits.y0, limits.x1, limits.y1};
    DeleteInOneStep(list,
                    [&](const ElementRecord& r, int32_t) { return WhollyOutside(r, paper); });
}

// Grouped by the hash of their keys instead of comparing every pair; within a group of equal
// hashes the keys themselves decide, and the first element of each key stays.
void DeleteDuplicateElements(model::ElementList& list) {
    const std::vector<int32_t> duplicates = FindDuplicates(list);
    DeleteInOneStep(list, [&](const ElementRecord&, int32_t e) {
        return std::binary_search(duplicates.begin(), duplicates.end(), e);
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
