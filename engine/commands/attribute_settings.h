#pragma once
// The program-wide drafting attributes kept in the profile: cursor steps, line-type pitches and
// dash proportions, dimension and symbol defaults, the slanted cursor cross, centre lines, the
// auxiliary layer, the point-mark size and three tolerances. They are loaded once at start-up and
// written back once at shut-down, each key only when its text changed; nothing changes them in
// between except the choice of the current cursor step.

#include <array>
#include <cstdint>
#include <functional>

namespace model {
struct AttributeBlock;
struct DrawingState;
} // namespace model

namespace settings {
class SettingsRegistry;
}

namespace commands {

constexpr int CursorStepCount = 8;
constexpr int LineTypeCount = 8;
constexpr int DashPatternSlotCount = 30;

// Section "ArrowAttribute": the defaults of dimensions. Lengths are paper millimetres.
struct DimensionDefaults {
    double textSlant = 0.0; // degrees
    double textHeight = 3.0;
    double textWidth = 1.8;
    double textSpacing = 0.3;
    int16_t textPen = 1;
    double textOffset = 1.0; // from the dimension line
    int16_t arrowStyle = 0;
    double arrowLength = 2.5;
    double arrowAngle = 15.0; // opening angle, degrees
    double extensionProjection = 2.0;
    int16_t linePen = 2;
    double extensionGap = 1.0;
    uint8_t layer = 0;     // layer number 1 to 128, 0 = none
    int16_t decimals = 3;  // stored only
    int16_t arrowKind = 0; // key "Attribute10"
};

// "OtherAttribute"/"ArrowAttribute".
struct ArrowExtras {
    double ratio = 0.6;
    double length = 0.0;
    double secondLength = 10.0;
};

// "OtherAttribute"/"KousaAttribute": tolerances of dimensions; stored only.
struct ToleranceDefaults {
    double textRatio = 0.6;
    int32_t textPen = 1;
    int32_t equalPosition = 0;
};

// "OtherAttribute"/"SiageAttribute": finish marks; stored only.
struct FinishMarkDefaults {
    double height = 1.5;
    double secondHeight = 3.0;
    uint8_t symbolLayer = 0; // of finish, surface-texture and geometric-tolerance symbols
};

// "OtherAttribute"/"KikaAttribute" and "MenAttribute": symbol height and text ratio; stored only.
struct SymbolDefaults {
    double height = 0;
    double textRatio = 0;
};

// "OtherAttribute"/"CenterAttribute": attached centre lines.
struct CentreLineAttributes {
    int16_t pen = 2;
    int16_t lineType = 2;
    int16_t layer = 0; // 1 to 128, 0 = the current layer
};

// "OtherAttribute"/"CursorAttribute": the slanted cursor cross.
struct CursorCrossAttributes {
    int16_t firstLength = 20; // 0 = 5000 view units to each side
    int16_t secondLength = 20;
    double firstAngle = 45.0;
    double secondAngle = 135.0;
};

// "OtherAttribute"/"Attribute".
struct GeneralAttributes {
    double length = 2.5;
    int16_t pointMarkSize = 3;  // half size in pixels of the cross at point elements
    uint8_t auxiliaryLayer = 0; // 1 to 128, 0 = the current layer
    int32_t symbolPen = 0;      // of finish, surface-texture and geometric-tolerance symbols
};

// "OtherAttribute"/"KumoParm": cloud outlines; stored only.
struct CloudDefaults {
    double minRadius = 2.0;
    double maxRadius = 4.0;
    int16_t pen = 1;
};

constexpr double DefaultEllipseDivisionTolerance = 0.007;

struct AttributeSettings {
    std::array<double, CursorStepCount> cursorSteps = {0.1, 0.05, 0.01, 1.0, 0.1, 0.05, 0.01, 1.0};
    uint16_t currentCursorStepIndex = 0;
    // Slot 0 (solid) is fixed at 0.
    std::array<double, LineTypeCount> lineTypePitches = {0, 3.0, 15.0, 15.0, 3.0, 5.0, 30.0, 30.0};
    // Relative dash and gap lengths; slot 0 is fixed at 0. Line types 1 to 7 use the slot groups
    // 4-5, 6-9, 10-15, 16-17, 18-19, 20-23 and 24-29.
    std::array<double, DashPatternSlotCount> dashPatterns = {0,  3, 15, 15, 60,  40, 70, 10, 10, 10,
                                                             75, 5, 5,  5,  5,   5,  5,  95, 80, 20,
                                                             85, 5, 5,  5,  100, 0,  0,  0,  0,  0};
    DimensionDefaults dimension;
    ArrowExtras arrowExtras;
    ToleranceDefaults tolerance;
    FinishMarkDefaults finishMarks;
    SymbolDefaults geometricTolerance{4.8, 1.0};
    SymbolDefaults surfaceTexture{4.0, 0.8};
    CentreLineAttributes centreLines;
    CursorCrossAttributes cursorCross;
    GeneralAttributes general;
    double chainTolerance = 0.001; // "FindErrorArea": ends this close join in tool paths
    double ellipseDivisionTolerance = DefaultEllipseDivisionTolerance; // "BunkatuParm"
    double mergeTolerance = 0.00001;                                   // "GattaiGosa", stored only
    CloudDefaults cloud;

    double CurrentCursorStep() const;
};

// The program's one set.
AttributeSettings& GlobalAttributeSettings();

// Another module's settings that load and save together with these (the display's line-width
// factors); an empty step is skipped.
struct AttributeSettingsCompanion {
    std::function<void()> load;
    std::function<void()> save;
};

// Reads every key into the global set (a missing or empty key keeps its values), publishes the
// values the drawing model keeps (PublishAttributeSettings on the global drawing state), then
// runs the companion's load.
void LoadAttributeSettings(const AttributeSettingsCompanion& companion = {});
// Unless "Attribute" of "Condition" reads "OFF" (any case), writes every key whose text changed
// and then runs the companion's save; with "OFF" nothing at all is written.
void SaveAttributeSettings(const AttributeSettingsCompanion& companion = {});

// The slot of start-up and shut-down: the set with the display's line-width factors as its
// companion.
void RegisterAttributeSettings(settings::SettingsRegistry& registry);

// Copies into the drawing state what the drawing model keeps of the set: the line-type pitches,
// the dimension templates (AttributeTemplates), the current cursor step and the point-mark size.
void PublishAttributeSettings(const AttributeSettings& settings, model::DrawingState& state);

// The dimension templates in the form a drawing's attribute block takes them, lengths in paper
// millimetres: lengths = text height, width, spacing and offset, arrow length, extension
// projection and gap, the two lengths of "OtherAttribute"/"ArrowAttribute" and the length of
// "OtherAttribute"/"Attribute"; value = arrow opening angle; numbers = text pen, line pen,
// dimension layer, symbol pen; words = arrow style, "Attribute10".
void FillAttributeTemplates(const AttributeSettings& settings, model::AttributeBlock& block);

} // namespace commands
