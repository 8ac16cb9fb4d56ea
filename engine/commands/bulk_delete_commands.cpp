#include "engine/commands/bulk_delete_commands.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>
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
           (display.layerFlags[r.layer] & model::LayerEditable) != 0 && display.IsPenShown(r.pen);
}

// The records of the list when the command starts that pass the filter get state 1 and a
// reference marker; the step is then reverted, so that they end as deleted in this step.
// Auxiliary elements are never deleted by these commands.
template <typename Chosen> void DeleteInOneStep(model::ElementList& list, Chosen&& chosen) {
    const model::LayerDisplayTable& display = model::GlobalDrawingState().document.layerDisplay;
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

// A number rounded to 15 significant digits: v = digits * 10^(exponent - 14), with digits in
// [10^14, 10^15) or 0 for a zero. Values that are not finite get exponents no number has.
struct FifteenDigits {
    bool negative = false;
    uint64_t digits = 0;
    int32_t exponent = 0;
    bool operator==(const FifteenDigits&) const = default;
};

constexpr uint64_t SmallestFifteenDigits = 100'000'000'000'000;
constexpr uint64_t PastFifteenDigits = 1'000'000'000'000'000;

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

// The rounding through text, for every finite value: the shortest form that reads back as the
// value is rounded as digits: it lies closer to the value than half a unit of the 15th digit, so
// both round alike except on a boundary, where the exact fixed-precision form is made instead.
FifteenDigits FifteenDigitsFromText(double value) {
    std::array<char, FifteenDigitTextBytes> text{};
    char* const end = text.data() + text.size();
    auto result = std::to_chars(text.data(), end, value, std::chars_format::scientific);
    ScientificForm form = SplitScientific(text.data(), result.ptr);
    if (form.count > FifteenDigitPrecision + 1 && !RoundTo15Digits(form)) {
        result = std::to_chars(text.data(), end, value, std::chars_format::scientific,
                               FifteenDigitPrecision);
        form = SplitScientific(text.data(), result.ptr);
    }
    FifteenDigits rounded;
    rounded.negative = form.negative;
    for (size_t i = 0; i <= FifteenDigitPrecision; ++i) {
        rounded.digits = rounded.digits * 10 + (i < form.count ? form.digits[i] - '0' : 0);
    }
    const std::string_view exponent = form.exponent.substr(1);
    std::from_chars(exponent.data() + (exponent.front() == '+' ? 1 : 0),
                    exponent.data() + exponent.size(), rounded.exponent);
    return rounded;
}

static_assert(std::numeric_limits<long double>::digits >= 64);
// Powers of ten that a 64-bit mantissa holds exactly.
constexpr int ExactLongPowers = 27;
constexpr std::array<long double, ExactLongPowers + 1> MakeLongPowersOfTen() {
    std::array<long double, ExactLongPowers + 1> powers{};
    long double power = 1;
    for (long double& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}
constexpr std::array<long double, ExactLongPowers + 1> LongPowersOfTen = MakeLongPowersOfTen();

// The rounding by arithmetic: the value scaled by an exact power of ten into [10^14, 10^15) with
// one rounding of a 64-bit mantissa, far finer than a unit there. The shortest form lies within
// half a unit of the value's last binary place, so where the scaled value keeps more than that
// (and the error of the scaling) away from the half, the text road rounds the same way. False
// where it does not, or where the scale is not exact.
bool FifteenDigitsByScaling(double value, FifteenDigits& rounded) {
    const long double magnitude = std::fabs(static_cast<long double>(value));
    int scale = 14 - static_cast<int>(std::floor(std::ilogb(value) * 0.30102999566398120));
    long double scaled = 0;
    for (int tries = 0; tries < 3; ++tries) {
        if (scale < -ExactLongPowers || scale > ExactLongPowers) {
            return false;
        }
        scaled = scale >= 0 ? magnitude * LongPowersOfTen[static_cast<size_t>(scale)]
                            : magnitude / LongPowersOfTen[static_cast<size_t>(-scale)];
        if (scaled < static_cast<long double>(SmallestFifteenDigits)) {
            ++scale;
        } else if (scaled >= static_cast<long double>(PastFifteenDigits)) {
            --scale;
        } else {
            break;
        }
    }
    if (scaled < static_cast<long double>(SmallestFifteenDigits) ||
        scaled >= static_cast<long double>(PastFifteenDigits)) {
        return false;
    }
    auto digits = static_cast<uint64_t>(scaled);
    const long double rest = scaled - static_cast<long double>(digits);
    // Half a unit of the last binary place of a double, relative to its value at most.
    constexpr long double HalfBinaryPlace = 0x1p-53L;
    constexpr long double ScalingError = 1e-4L;
    if (std::fabs(rest - 0.5L) <= scaled * HalfBinaryPlace + ScalingError) {
        return false;
    }
    int exponent = 14 - scale;
    if (rest > 0.5L && ++digits == PastFifteenDigits) {
        digits = SmallestFifteenDigits;
        ++exponent;
    }
    rounded = {std::signbit(value), digits, exponent};
    return true;
}

FifteenDigits RoundTo15(double value) {
    FifteenDigits rounded;
    if (!std::isfinite(value)) {
        rounded.negative = std::signbit(value);
        rounded.exponent = std::isnan(value) ? INT32_MIN : INT32_MAX;
        return rounded;
    }
    if (value == 0) {
        rounded.negative = std::signbit(value);
        return rounded;
    }
    return FifteenDigitsByScaling(value, rounded) ? rounded : FifteenDigitsFromText(value);
}

void AppendWord(std::string& key, uint64_t word, int bytes) {
    for (int shift = 0; shift < bytes * 8; shift += 8) {
        key.push_back(static_cast<char>(word >> shift));
    }
}

// The sign, the digits and the exponent in 13 bytes, added in one piece.
void AppendFifteenDigits(std::string& key, double value) {
    const FifteenDigits rounded = RoundTo15(value);
    std::array<char, 13> bytes{};
    bytes[0] = rounded.negative ? '-' : '+';
    for (size_t i = 0; i < 8; ++i) {
        bytes[1 + i] = static_cast<char>(rounded.digits >> (8 * i));
    }
    for (size_t i = 0; i < 4; ++i) {
        bytes[9 + i] = static_cast<char>(static_cast<uint32_t>(rounded.exponent) >> (8 * i));
    }
    key.append(bytes.data(), bytes.size());
}

// What two duplicates share, into key (whose room is reused): the head, the geometry to 15 digits
// and a text's font and bytes. Empty for the types that are never duplicates.
void BuildDuplicateKey(const ElementRecord& r, std::string& key) {
    key.clear();
    key.push_back(static_cast<char>(r.type));
    key.push_back(static_cast<char>(r.lineType));
    key.push_back(static_cast<char>(r.pen));
    AppendWord(key, r.layer, 4);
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
        AppendWord(key, t.font, 4);
        key.append(t.string);
        return;
    }
    default:
        key.clear();
        return;
    }
}

std::string KeyOf(const model::ElementList& list, int32_t e) {
    ElementRecord r;
    std::string key;
    if (model::ReadElement(list, e, r) == model::ListDone) {
        BuildDuplicateKey(r, key);
    }
    return key;
}

struct HashedElement {
    uint32_t hash;
    int32_t element;
};

// Orders by hash, keeping element order within equal hashes: three stable passes of 11 bits each,
// which read and write the entries in order instead of jumping about a table.
void SortByHash(std::vector<HashedElement>& entries) {
    constexpr int DigitBits = 11;
    constexpr uint32_t DigitMask = (1u << DigitBits) - 1;
    std::vector<HashedElement> sorted(entries.size());
    for (int shift = 0; shift < 32; shift += DigitBits) {
        std::vector<size_t> starts(DigitMask + 2, 0);
        for (const HashedElement& entry : entries) {
            ++starts[((entry.hash >> shift) & DigitMask) + 1];
        }
        for (size_t digit = 1; digit < starts.size(); ++digit) {
            starts[digit] += starts[digit - 1];
        }
        for (const HashedElement& entry : entries) {
            sorted[starts[(entry.hash >> shift) & DigitMask]++] = entry;
        }
        entries.swap(sorted);
    }
}

// Within a run of equal hashes, the elements whose key an earlier element of the run had.
void MarkRepeatedKeys(const model::ElementList& list, std::span<const HashedElement> run,
                      std::vector<bool>& duplicates) {
    std::vector<std::string> kept;
    for (const HashedElement& entry : run) {
        std::string key = KeyOf(list, entry.element);
        if (std::find(kept.begin(), kept.end(), key) != kept.end()) {
            duplicates[static_cast<size_t>(entry.element)] = true;
        } else {
            kept.push_back(std::move(key));
        }
    }
}

// The editable elements that repeat an earlier one, marked by element number.
std::vector<bool> FindDuplicates(const model::ElementList& list) {
    const model::LayerDisplayTable& display = model::GlobalDrawingState().document.layerDisplay;
    std::vector<HashedElement> hashed;
    hashed.reserve(static_cast<size_t>(list.recordCount));
    ElementRecord r;
    std::string key;
    for (int32_t e = 0; e < list.recordCount; ++e) {
        if (model::ReadElement(list, e, r) != model::ListDone || !IsEditable(r, display)) {
            continue;
        }
        BuildDuplicateKey(r, key);
        if (!key.empty()) {
            hashed.push_back({static_cast<uint32_t>(std::hash<std::string>{}(key)), e});
        }
    }
    SortByHash(hashed);
    std::vector<bool> duplicates(static_cast<size_t>(list.recordCount), false);
    for (size_t first = 0; first < hashed.size();) {
        size_t end = first + 1;
        while (end < hashed.size() && hashed[end].hash == hashed[first].hash) {
            ++end;
        }
        if (end - first > 1) {
            MarkRepeatedKeys(list, std::span(hashed).subspan(first, end - first), duplicates);
        }
        first = end;
    }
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
    return RoundTo15(a) == RoundTo15(b);
}

void DeleteAllEditable(model::ElementList& list) {
    DeleteInOneStep(list, [](const ElementRecord&, int32_t) { return true; });
}

// Tested against the paper's rectangle by geometry, not by what the view draws: an editable
// element on a layer that is not displayed is still on the paper.
void DeleteEditableOutsidePaper(model::ElementList& list) {
    const model::WindowLimits& limits = model::GlobalDrawingState().document.paperLimits;
    const model::WindowRect paper{limits.x0, limits.y0, limits.x1, limits.y1};
    DeleteInOneStep(list, [&](const ElementRecord& r, int32_t) { return WhollyOutside(r, paper); });
}

// Grouped by the hash of their keys instead of comparing every pair; within equal hashes the keys
// themselves decide, and the first element of each key stays.
void DeleteDuplicateElements(model::ElementList& list) {
    const std::vector<bool> duplicates = FindDuplicates(list);
    DeleteInOneStep(
        list, [&](const ElementRecord&, int32_t e) { return duplicates[static_cast<size_t>(e)]; });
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
