/*
 * Loads and saves the attribute settings through one table that ties each profile key to pointers
 * into the settings object. KeysOf builds the table for both directions, so a field added there is
 * read and written alike. Loading fills the object, checks it, then copies the results to the
 * drawing state and the cursor display, which work on their own values. Saving first fetches the
 * chosen cursor step back from the cursor commands and then writes the keys whose text changed.
 * The companion's functions run last in both directions.
 */
#include "engine/commands/attribute_settings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/display/cursor_commands.h"
#include "engine/display/feedback_drawing.h"
#include "engine/display/line_width_factors.h"
#include "engine/model/drawing_state.h"
#include "engine/settings/settings_registry.h"
#include "platform/number_text.h"
#include "platform/profile.h"
#include "platform/text_to_number.h"

namespace commands {
namespace {

// Settings texts are read into buffers of this size.
constexpr size_t SettingsTextSize = 256;

constexpr std::string_view StepSection = "StepTable";
// The number (1 to 8) of the cursor step chosen when the program last ended.
constexpr std::string_view CurrentStepKey = "CurrentStep";
// The spelling of the section and key names is part of the stored settings; correcting it would
// cut users off from the values they have saved.
constexpr std::string_view PitchSection = "PichTable";
constexpr std::string_view ArrowSection = "ArrowAttribute";
constexpr std::string_view OtherSection = "OtherAttribute";
constexpr std::string_view ChainSection = "FindErrorArea";

// How a field is read and written.
enum class FieldForm {
    Real,          // "%lf"
    Real10,        // "%.10lf"
    Integer,       // "%d": signed
    RealTruncated, // written "%d", read as a real number truncated toward zero
};

using FieldSlot = std::variant<double*, int16_t*, int32_t*, uint8_t*>;

// One value of a key's text. The slot points into the settings object, which must outlive the
// table. The slot's type decides between real and whole number; the form then picks the decimals
// written or the way a whole number is read.
struct Field {
    FieldSlot slot;
    FieldForm form;
};

// A profile key with its fields in the order of the comma-separated text. That order is the
// storage format: moving a field would give old texts a new meaning, while one appended at the end
// just keeps its value when an old text is read.
struct SettingsKey {
    std::string_view section;
    std::string key;
    std::vector<Field> fields;
};

Field Real(double& value) {
    return {&value, FieldForm::Real};
}

template <typename T> Field Integer(T& value) {
    return {&value, FieldForm::Integer};
}

std::string Numbered(std::string_view stem, int n) {
    return std::string(stem) + std::to_string(n);
}

// The keys of "OtherAttribute" whose place differs between loading and saving.
struct OtherKeys {
    SettingsKey arrow;
    SettingsKey tolerance;
    SettingsKey cursor;
    SettingsKey finish;
    SettingsKey geometric;
    SettingsKey surface;
    SettingsKey centre;
    SettingsKey general;
};

// Named members let KeysOf arrange the same keys in two orders without listing their fields twice.
OtherKeys OtherKeysOf(AttributeSettings& s) {
    return {
        {OtherSection,
         "ArrowAttribute",
         {Real(s.arrowExtras.ratio), Real(s.arrowExtras.length), Real(s.arrowExtras.secondLength)}},
        {OtherSection,
         "KousaAttribute",
         {Real(s.tolerance.textRatio), Integer(s.tolerance.textPen),
          Integer(s.tolerance.equalPosition)}},
        {OtherSection,
         "CursorAttribute",
         {Integer(s.cursorCross.firstLength), Integer(s.cursorCross.secondLength),
          Real(s.cursorCross.firstAngle), Real(s.cursorCross.secondAngle)}},
        {OtherSection,
         "SiageAttribute",
         {Real(s.finishMarks.height), Real(s.finishMarks.secondHeight),
          Integer(s.finishMarks.symbolLayer)}},
        {OtherSection,
         "KikaAttribute",
         {Real(s.geometricTolerance.height), Real(s.geometricTolerance.textRatio)}},
        {OtherSection,
         "MenAttribute",
         {Real(s.surfaceTexture.height), Real(s.surfaceTexture.textRatio)}},
        {OtherSection,
         "CenterAttribute",
         {Integer(s.centreLines.pen), Integer(s.centreLines.lineType),
          Integer(s.centreLines.layer)}},
        {OtherSection,
         "Attribute",
         {Real(s.general.length), Integer(s.general.pointMarkSize),
          Integer(s.general.auxiliaryLayer), Integer(s.general.symbolPen)}},
    };
}

// Every key in the order of loading (saveOrder false) or of saving.
std::vector<SettingsKey> KeysOf(AttributeSettings& s, bool saveOrder) {
    // The keys hold pointers to s and copy no values, so reading through them changes s directly
    // and formatting sees its present state.
    std::vector<SettingsKey> keys;
    for (int n = 1; n <= CursorStepCount; ++n) {
        // Key numbers start at 1 and the array at 0: "Step1" is cursorSteps[0].
        keys.push_back({StepSection, Numbered("Step", n), {Real(s.cursorSteps[n - 1])}});
    }
    // Here the number is the index itself: "Pichtbl1" is lineTypePitches[1]. Entry 0 has no key
    // and keeps its value through loading; the dash patterns below work the same way.
    for (int n = 1; n < LineTypeCount; ++n) {
        keys.push_back({PitchSection, Numbered("Pichtbl", n), {Real(s.lineTypePitches[n])}});
    }
    for (int n = 1; n < DashPatternSlotCount; ++n) {
        keys.push_back({PitchSection, Numbered("Pichtbls", n), {Real(s.dashPatterns[n])}});
    }
    DimensionDefaults& d = s.dimension;
    keys.push_back(
        {ArrowSection,
         "Attribute",
         {Real(d.textSlant), Real(d.textHeight), Real(d.textWidth), Real(d.textSpacing),
          Integer(d.textPen), Real(d.textOffset), Integer(d.arrowStyle), Real(d.arrowLength),
          Real(d.arrowAngle), Real(d.extensionProjection), Integer(d.linePen), Real(d.extensionGap),
          Integer(d.layer), Integer(d.decimals)}});
    // The arrow kind has a key of its own, apart from the other dimension defaults, and is the one
    // field read as a real and then truncated.
    keys.push_back({ArrowSection, "Attribute10", {{&d.arrowKind, FieldForm::RealTruncated}}});

    OtherKeys other = OtherKeysOf(s);
    if (saveOrder) {
        // Only the cursor key changes place: it is seventh of the eight when saving and third when
        // loading. The keys are moved out of other, which is not used after this.
        for (SettingsKey* key : {&other.arrow, &other.tolerance, &other.finish, &other.geometric,
                                 &other.surface, &other.centre, &other.cursor, &other.general}) {
            keys.push_back(std::move(*key));
        }
    } else {
        for (SettingsKey* key : {&other.arrow, &other.tolerance, &other.cursor, &other.finish,
                                 &other.geometric, &other.surface, &other.centre, &other.general}) {
            keys.push_back(std::move(*key));
        }
    }
    keys.push_back({ChainSection, "Attribute", {Real(s.chainTolerance)}});
    keys.push_back({OtherSection, "BunkatuParm", {Real(s.ellipseDivisionTolerance)}});
    keys.push_back({OtherSection, "GattaiGosa", {{&s.mergeTolerance, FieldForm::Real10}}});
    keys.push_back({OtherSection,
                    "KumoParm",
                    {Real(s.cloud.minRadius), Real(s.cloud.maxRadius), Integer(s.cloud.pen)}});
    return keys;
}

// A whole number cut to the width of its field, as a narrowing store does.
template <typename T> T Narrowed(long long value) {
    using Unsigned = std::make_unsigned_t<T>;
    // Goes through the unsigned type to keep just the low bits: 70000 becomes 4464 in an int16_t,
    // 65535 becomes -1, and 300 becomes 44 in a uint8_t.
    return static_cast<T>(static_cast<Unsigned>(static_cast<unsigned long long>(value)));
}

long long TruncatedReal(double value) {
    // Cuts toward zero, so 3.9 gives 3 and -3.9 gives -3, and holds large values at the 32-bit
    // limits before ReadField narrows them to the slot.
    double t = std::trunc(value);
    return static_cast<long long>(std::clamp(t, double(INT_MIN), double(INT_MAX)));
}

void ReadField(const Field& field, std::string_view text) {
    long long whole = field.form == FieldForm::RealTruncated
                          ? TruncatedReal(platform::TextToReal(text))
                          : platform::TextToInt(text);
    std::visit(
        [&](auto* slot) {
            using T = std::remove_pointer_t<decltype(slot)>;
            if constexpr (std::is_same_v<T, double>) {
                *slot = platform::TextToReal(text);
            } else {
                *slot = Narrowed<T>(whole);
            }
        },
        field.slot);
}

// Assigns the fields the text holds, in order; fields beyond the text keep their values.
void ReadKey(const SettingsKey& key) {
    std::string text = platform::ProfileGetText(key.section, key.key, "", SettingsTextSize);
    // A missing or empty key leaves its fields as they are, which is how the defaults survive the
    // first start.
    if (text.empty()) {
        return;
    }
    std::string_view rest = text;
    for (const Field& field : key.fields) {
        // Without a further comma the field takes the whole rest of the text. For three fields,
        // "1.5,2" sets the first two and leaves the third unchanged. An empty field between two
        // commas is still converted and assigned, unlike one beyond the end.
        size_t comma = rest.find(',');
        ReadField(field, rest.substr(0, comma));
        if (comma == std::string_view::npos) {
            return;
        }
        rest.remove_prefix(comma + 1);
    }
}

std::string FormatField(const Field& field) {
    return std::visit(
        [&](auto* slot) -> std::string {
            using T = std::remove_pointer_t<decltype(slot)>;
            if constexpr (std::is_same_v<T, double>) {
                // Six decimals would write a merge tolerance of 0.00000001 as zero, so Real10
                // keeps ten.
                return platform::FormatRealFixed(*slot, field.form == FieldForm::Real10 ? 10 : 6);
            } else {
                return std::to_string(static_cast<long long>(*slot));
            }
        },
        field.slot);
}

std::string FormatKey(const SettingsKey& key) {
    std::string text;
    for (const Field& field : key.fields) {
        // Works as the test for the first field because FormatField gives at least one digit.
        if (!text.empty()) {
            text += ',';
        }
        text += FormatField(field);
    }
    return text;
}

bool IsOff(std::string_view text) {
    std::string upper(text);
    // Changes ASCII letters only and so does not depend on the locale; "off" and "Off" count as
    // well.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; });
    return upper == "OFF";
}

// Only a tolerance from 0 to below 0.1 divides elliptic arcs sensibly.
void CheckEllipseDivisionTolerance(AttributeSettings& s) {
    // The negated comparison also catches a NaN, which a plain test for 0.1 or more would let
    // through. 0 is kept, while 0.1 itself is replaced.
    if (!(s.ellipseDivisionTolerance < 0.1) || s.ellipseDivisionTolerance < 0) {
        s.ellipseDivisionTolerance = DefaultEllipseDivisionTolerance;
    }
}

} // namespace

double AttributeSettings::CurrentCursorStep() const {
    // The remainder keeps the access inside the table whatever index was set: with eight steps,
    // index 9 reads entry 1.
    return cursorSteps[currentCursorStepIndex % CursorStepCount];
}

AttributeSettings& GlobalAttributeSettings() {
    static AttributeSettings settings;
    return settings;
}

// The order matters: the step index and the checked tolerance must be in place before the settings
// are published, because publishing hands the current cursor step to the document.
void LoadAttributeSettings(const AttributeSettingsCompanion& companion) {
    AttributeSettings& s = GlobalAttributeSettings();
    for (const SettingsKey& key : KeysOf(s, false)) {
        ReadKey(key);
    }
    const int chosenStep = platform::TextToInt(
        platform::ProfileGetText(StepSection, CurrentStepKey, "", SettingsTextSize));
    // Stored from 1, held from 0: "3" selects index 2. A missing or out-of-range number keeps the
    // present index.
    if (chosenStep >= 1 && chosenStep <= CursorStepCount) {
        s.currentCursorStepIndex = static_cast<uint16_t>(chosenStep - 1);
    }
    CheckEllipseDivisionTolerance(s);
    PublishAttributeSettings(s, model::GlobalDrawingState());
    display::ProgramCursorCross() = {s.cursorCross.firstLength, s.cursorCross.secondLength,
                                     s.cursorCross.firstAngle, s.cursorCross.secondAngle};
    display::CursorCommandSettings& cursorCommands = display::ProgramCursorCommands();
    cursorCommands.cursorSteps = s.cursorSteps;
    cursorCommands.cursorStepIndex = s.currentCursorStepIndex;
    cursorCommands.auxiliaryLayer = s.general.auxiliaryLayer;
    // Either function of the companion may be empty.
    if (companion.load) {
        companion.load();
    }
}

void SaveAttributeSettings(const AttributeSettingsCompanion& companion) {
    // An "OFF" here stops the whole save, the companion's part included. Loading does not look at
    // this key.
    if (IsOff(platform::ProfileGetText("Condition", "Attribute", "", SettingsTextSize))) {
        return;
    }
    AttributeSettings& s = GlobalAttributeSettings();
    // The cursor commands hold the live index, so it is fetched before the keys are written. The
    // other values copied to the display on loading are not read back: a change made only there is
    // not saved.
    s.currentCursorStepIndex = display::ProgramCursorCommands().cursorStepIndex % CursorStepCount;
    {
        // The batch lives only in this block, so it has ended before the companion saves.
        platform::ProfileWriteBatch batch;
        for (const SettingsKey& key : KeysOf(s, true)) {
            platform::ProfilePutTextIfChanged(key.section, key.key, FormatKey(key));
        }
        platform::ProfilePutTextIfChanged(StepSection, CurrentStepKey,
                                          std::to_string(s.currentCursorStepIndex + 1));
    }
    if (companion.save) {
        companion.save();
    }
}

void RegisterAttributeSettings(settings::SettingsRegistry& registry) {
    // Captured by value below, so the registered functions do not depend on this local after the
    // return.
    const AttributeSettingsCompanion lineWidths{display::LoadLineWidthFactors,
                                                [] { display::SaveLineWidthFactors(); }};
    registry.Register(
        settings::SettingsModule::Attributes, [lineWidths] { LoadAttributeSettings(lineWidths); },
        [lineWidths] { SaveAttributeSettings(lineWidths); });
}

// Copies the settings into the drawing state; a later change to them reaches the state only
// through another call. Entry 0 of the pitches is copied too, although it has no key.
void PublishAttributeSettings(const AttributeSettings& settings, model::DrawingState& state) {
    std::copy(settings.lineTypePitches.begin(), settings.lineTypePitches.end(),
              state.lineTypePitches.begin());
    FillAttributeTemplates(settings, state.attributeDefaults);
    state.document.cursorStep = settings.CurrentCursorStep();
    state.document.pointMarkSize = settings.general.pointMarkSize;
}

// The block's arrays are filled by position, so the order of each list is its meaning: a new entry
// in the middle would shift those after it. The last two words are set to 0 on each call,
// overwriting whatever the block held.
void FillAttributeTemplates(const AttributeSettings& settings, model::AttributeBlock& block) {
    const DimensionDefaults& d = settings.dimension;
    block.lengths = {d.textHeight,
                     d.textWidth,
                     d.textSpacing,
                     d.textOffset,
                     d.arrowLength,
                     d.extensionProjection,
                     d.extensionGap,
                     settings.arrowExtras.length,
                     settings.arrowExtras.secondLength,
                     settings.general.length};
    block.value = d.arrowAngle;
    block.numbers = {d.textPen, d.linePen, d.layer, settings.general.symbolPen};
    block.words = {d.arrowStyle, d.arrowKind, 0, 0};
}

} // namespace commands
