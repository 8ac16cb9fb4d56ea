#pragma once
// Command 1589 and its dialog "設定" without the window: the CAM defaults of new documents (the
// keys "CamOutParm1" to "CamOutParm14"), the screen background and tool diameter, and the
// program-wide confirmation, snap-target and snap search-range switches. The dialog never touches
// an open document: what it saves applies to documents made afterwards.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cam/cam_output_dialog_model.h"
#include "cam/cam_output_params.h"

namespace commands {
class ScreenColorSink;
}
namespace settings {
struct ConditionSettings;
struct SearchSettings;
} // namespace settings

namespace cam {

inline constexpr int GeneralSettingsCommandId = 1589;
inline constexpr int GeneralSettingsDialogCaption = 860;

// Controls of dialog 860 that the CAM output dialog does not have (the shared ones keep their
// CamOutputControl names).
enum GeneralSettingsControl : int {
    ToolDiameterField = 243,
    ConfirmElementCheck = 401,
    EndPointSnapCheck = 402,
    CrossPointSnapCheck = 403,
    MidPointSnapCheck = 404,
    CircleCentreSnapCheck = 405,
    BlackBackgroundRadio = 1008,
    WhiteBackgroundRadio = 1009,
    NarrowestRangeRadio = 1010,
    NarrowRangeRadio = 1011,
    StandardRangeRadio = 1013,
    WideRangeRadio = 1014,
};

inline constexpr std::array<int, 4> SnapTargetChecks = {EndPointSnapCheck, CrossPointSnapCheck,
                                                        MidPointSnapCheck, CircleCentreSnapCheck};
inline constexpr std::array<int, 4> SearchRangeRadios = {NarrowestRangeRadio, NarrowRangeRadio,
                                                         StandardRangeRadio, WideRangeRadio};
// The snap search range of each radio, in millimetres.
inline constexpr std::array<double, 4> SearchRanges = {2.0, 5.0, 8.0, 12.0};

// A number field of the dialog with its spin: whole numbers step by 1 within their range, the
// nine decimal fields are number spin buttons from 0 to 10000 by 0.1.
struct SettingsNumberField {
    int field;
    int spin;
    bool whole;
    double minimum;
    double maximum;
    double step;
};

inline constexpr std::array<SettingsNumberField, 12> GeneralSettingsSpinFields = {{
    {SpindleField, SpindleSpin, true, 0, 60000, 1},
    {EscapeHeightField, 1095, false, 0, 10000, 0.1},
    {DepthField1, 1096, false, 0, 10000, 0.1},
    {DepthField2, 1077, false, 0, 10000, 0.1},
    {DepthField3, 1078, false, 0, 10000, 0.1},
    {DepthField4, 1079, false, 0, 10000, 0.1},
    {DepthField5, 1080, false, 0, 10000, 0.1},
    {CutSpeedField, 1081, true, 0, 9999, 1},
    {PlungeSpeedField, 1082, true, 0, 9999, 1},
    {ToolUpLowerField, 1144, false, 0, 10000, 0.1},
    {CutReturnField, 1145, false, 0, 10000, 0.1},
    {ToolDiameterField, 1146, false, 0, 10000, 0.1},
}};
// The end position X and Y have no spin.
inline constexpr std::array<int, 2> EndPositionFields = {EndXField, EndYField};

// What the dialog edits. Before the first load the end position, the background and the search
// range select nothing (-1) and every number is 0.
struct GeneralSettingsValues {
    CamOutputParams cam;     // the slots of "CamOutParm1" to "CamOutParm14"
    int32_t background = -1; // 0 black, 1 white ("SelectColor" - 1)
    double toolDiameter = 0; // the first two line-width factors
    bool confirmElement = false;
    std::array<bool, 4> snapTargets{}; // end point, intersection, mid point, circle centre
    int32_t searchRange = -1;          // index into SearchRanges
};

// Where the dialog's values are written; the program's profile and display in use, a recorder
// in tests.
class GeneralSettingsStore {
public:
    virtual ~GeneralSettingsStore() = default;
    virtual bool PutText(std::string_view section, std::string_view key, std::string_view text) = 0;
    // The tool diameter becomes the first two line-width factors, which are then written.
    virtual bool SaveToolDiameter(double diameter) = 0;
};

// Writes to the attached profile and the display layer's line-width factors.
class ProfileSettingsStore final : public GeneralSettingsStore {
public:
    bool PutText(std::string_view section, std::string_view key, std::string_view text) override;
    bool SaveToolDiameter(double diameter) override;
};

// A field whose text does not convert: the field and the text of the message to show.
struct SettingsFieldError {
    int field;
    int messageId;
};

class GeneralSettingsModel {
public:
    GeneralSettingsModel();

    // The command's seeding from the program's switches, and its taking them back on OK.
    void SeedSwitches(const settings::ConditionSettings& condition,
                      const settings::SearchSettings& search);
    void ApplySwitches(settings::ConditionSettings& condition,
                       settings::SearchSettings& search) const;

    // The CAM keys, "SelectColor" of section "Color" and the first line-width factor.
    void LoadSettings();

    // A number field's text as the dialog shows it; empty for a control that is not one.
    std::string FieldText(int field) const;
    // Takes a number field's text as the data exchange does: false (value kept) when the text is
    // not a whole number or a finite decimal number as the field needs.
    bool TakeFieldText(int field, std::string_view text);
    static int FieldErrorMessage(int field);

    // The acceptance rules of OK: speeds, depths and the return value 0 or more, escape height
    // and tool-up lower position above 0; end position X, Y and the tool diameter are free.
    bool Acceptable() const;
    // The keys in their order, stopping at the first write that fails; then the tool diameter.
    // False when a write failed.
    bool SaveSettings(GeneralSettingsStore& store) const;
    // OK once the fields are taken: false, with nothing written, keeps the dialog open; else the
    // settings are saved (a failed write ends the saving, the dialog still closes) and true.
    bool Accept(GeneralSettingsStore& store) const;

    bool EndPositionFieldsEnabled() const;

    GeneralSettingsValues& Values() { return m_values; }
    const GeneralSettingsValues& Values() const { return m_values; }
    // Whether the user chose another background than the loaded one: only then are the colours
    // of the background's built-in set stored and applied, so an OK that changed nothing keeps
    // the scheme of the colour dialog.
    bool BackgroundChanged() const { return m_values.background != m_loadedBackground; }

private:
    GeneralSettingsValues m_values;
    int32_t m_loadedBackground = -1;
};

// The radio of a snap search range: at most 2.0 the narrowest, at most 5.0 the second, at most
// 8.0 the standard, above it the widest.
int32_t SearchRangeChoice(double range);

// What the command asks of the windows.
class GeneralSettingsHost {
public:
    virtual ~GeneralSettingsHost() = default;
    virtual void SendPromptMessage(int message, long argument) = 0;
    virtual void SetCommandButtonsPressed(int first, int last, int commandId) = 0;
    // Shows dialog 860 modally over the model; true on OK.
    virtual bool ShowGeneralSettingsDialog(GeneralSettingsModel& model) = 0;
    virtual commands::ScreenColorSink& Screen() = 0;
};

// The program-wide values the command edits.
struct GeneralSettingsTargets {
    settings::ConditionSettings& condition;
    settings::SearchSettings& search;
};

// Command 1589: the dialog with the prompt bar saved around it. On OK the switches take the
// dialog's values, the snaps follow them at once and the screen colours are applied again;
// Cancel changes nothing. Gives 0.
int GeneralSettingsCommand(GeneralSettingsHost& host, GeneralSettingsTargets targets);

} // namespace cam
