#pragma once
// The element parameter dialog (847) as a plain model: it shows the geometry and the machining
// values of the copies of machining elements that a command hands it, and on OK edits the copies
// in place, setting state 1 on each changed copy and 3 on an arc copy to delete. The drawing is
// never touched here; the calling command writes the marked copies back. The reset dialog (854)
// that puts chosen values back to standard is modelled beside it.
//
// Machining values: a cutting element (pens 1 to 4) keeps its depth d as Z = -d, a connecting
// element (pens above 4) its escape height h as Z = +h; Z = +inf and speeds of 0 stand for the
// document's standard values. Pens 2 and 6 tell that an element has values of its own.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/element_record.h"

namespace commands {

// The edits of dialog 847.
enum ElementParamEdit : int {
    CoordinateEdit1 = 105, // x1 or the centre x
    CoordinateEdit2 = 106, // y1 or the centre y
    CoordinateEdit3 = 107, // x2 or the radius
    CoordinateEdit4 = 108, // y2 or the start angle
    CoordinateEdit5 = 109, // the end angle (arcs only)
    DepthEdit = 110,
    EscapeHeightEdit = 111,
    CutSpeedEdit = 242,
    OffsetXEdit = 243,
    OffsetYEdit = 244,
    PlungeSpeedEdit = 245,
    RightwardEdit = 246,
};

// The pad buttons of the move group: each steps its offset edit by 0.1.
enum ElementParamPadButton : int {
    OffsetYUpButton = 1001,
    OffsetYDownButton = 1154,
    OffsetXDownButton = 1136,
    OffsetXUpButton = 1147,
    RightwardUpButton = 1006,
    RightwardDownButton = 1010,
};

// The move modes of the radio group 1008.
enum class ElementMoveMode : int {
    None = -1,
    XYOffset = 0,
    ElementOffset = 1,
    Reverse = 2,
};

// String ids of the dialog.
inline constexpr int StandardValueText = 26060;     // "標準"
inline constexpr int LineCoordinateLabels = 26061;  // 26061 to 26064
inline constexpr int ArcCoordinateLabels = 26065;   // 26065 to 26069
inline constexpr int MachiningValueLabels = 26070;  // 26070 to 26073
inline constexpr int BatchParameterCaption = 5101;  // "パラメータの一括変更"
inline constexpr int ParameterChangeCaption = 5102; // "パラメータの変更"

// The texts of the dialogs' string ids above; empty for any other id.
std::string_view ElementParamText(int id);

// The moves of single copies, which the tool-path chain provides.
struct ElementMoves {
    void (*translate)(model::ElementRecord& record, double dx, double dy) = nullptr;
    // Sideways by the signed distance, positive to the right of the direction of travel.
    void (*offset)(model::ElementRecord& record, double distance, int16_t useComputed) = nullptr;
    void (*reverse)(model::ElementRecord& record) = nullptr;
};

// The range and step of a field's spin button.
struct SpinRange {
    double minimum = 0;
    double maximum = 0;
    double step = 1;
};

// One edit with its row (label, unit and spin follow the edit).
struct ParamField {
    std::string text;
    bool enabled = true;
    bool visible = true;
    bool changed = false; // set by every edit of the text after initialisation
};

// The four value rows in the order of the reset dialog's check boxes 401 to 404.
inline constexpr std::array<int, 4> MachiningValueEdits = {DepthEdit, EscapeHeightEdit,
                                                           CutSpeedEdit, PlungeSpeedEdit};

// Dialog 854: which of the four values may be reset and which were ticked.
struct ResetParamChoice {
    std::array<bool, 4> enabled{};
    std::array<bool, 4> checked{};
};

// The pen that tells whether a copy has values of its own: 2 or 1 for a cutting element, 6 or 7
// for a connecting one.
uint8_t MachiningPenOf(const model::ElementRecord& record);
// The machining values of a line or an arc, whichever form the record has.
double& ZValueOf(model::ElementRecord& record);
int32_t& CutSpeedOf(model::ElementRecord& record);
int32_t& PlungeSpeedOf(model::ElementRecord& record);
double ZValueOf(const model::ElementRecord& record);
int32_t CutSpeedOf(const model::ElementRecord& record);
int32_t PlungeSpeedOf(const model::ElementRecord& record);
// A field's text without the blanks at either end.
std::string_view TrimFieldBlanks(std::string_view text);
// A value as the parameter dialogs show it, with three decimals and without the locale.
std::string FieldText3(double value);
// Pens 1 to 4 cut; the dialog treats every pen above 4 as connecting.
inline bool IsCuttingPen(uint8_t pen) {
    return pen <= 4;
}

class CElementParamDialog {
public:
    // The copies stay the caller's; they are changed only by Accept.
    CElementParamDialog(int captionId, std::vector<model::ElementRecord*> copies,
                        ElementMoves moves);

    int CaptionId() const { return m_captionId; }
    static SpinRange SpinRangeOf(int editId);

    // Fills the fields from the copies, shows the offsets as "0.000", applies the move mode to
    // the move controls and clears the change flags.
    void Initialise();

    const ParamField& Field(int editId) const;
    // The user's edit of a field (EN_CHANGE): the text and the field's change flag.
    void EditText(int editId, std::string text);

    // The string ids of the coordinate labels 1369 to 1373 (0 for an empty label) and whether
    // they are enabled and visible.
    const std::array<int, 5>& CoordinateLabels() const { return m_coordinateLabels; }
    bool CoordinateLabelsEnabled() const { return m_coordinateLabelsEnabled; }
    bool FifthCoordinateVisible() const { return m_fields[4].visible; }

    ElementMoveMode MoveMode() const { return m_moveMode; }
    // A click on one of the three radios; ignored while no move is allowed.
    void SelectMoveMode(ElementMoveMode mode);
    bool MoveGroupEnabled() const { return m_moveMode != ElementMoveMode::None; }
    bool OffsetPadEnabled() const { return m_moveMode == ElementMoveMode::XYOffset; }
    bool RightwardEnabled() const { return m_moveMode == ElementMoveMode::ElementOffset; }
    // A pad button: its edit's number plus or minus 0.1, written back with three decimals.
    void PressPadButton(int buttonId);
    // A line step of the field's spin (up or down): its number (0 without one) plus or minus the
    // spin's step, held within the spin's range; an edit of the field like any other.
    void StepSpin(int editId, bool up);

    // What "標準に戻す" offers, and its answer: every ticked value becomes "標準".
    ResetParamChoice ResetOffer() const;
    void ApplyReset(const ResetParamChoice& choice);

    // OK: false when a field holds an input error (the dialog stays open and no copy changes);
    // true when the copies carry the changes.
    bool Accept();

private:
    struct ValueInputs;
    struct CoordinateInputs;

    ParamField& MutableField(int editId);
    void FillCoordinates(const model::ElementRecord& record);
    void FillOne(const model::ElementRecord& record);
    void FillSeveral();
    bool ReadCoordinates(CoordinateInputs& inputs);
    bool ReadOffsets();
    bool ReadValues(ValueInputs& inputs);
    void ApplyCoordinates(model::ElementRecord& record, const CoordinateInputs& inputs);
    void ApplyToCutting(model::ElementRecord& record, const ValueInputs& inputs);
    void ApplyToConnecting(model::ElementRecord& record, const ValueInputs& inputs);

    int m_captionId;
    std::vector<model::ElementRecord*> m_copies;
    ElementMoves m_moves;
    // Edits 105 to 109, 110, 111, 242, 243, 244, 245, 246 in this order.
    std::array<ParamField, 12> m_fields;
    std::array<int, 5> m_coordinateLabels{};
    bool m_coordinateLabelsEnabled = true;
    ElementMoveMode m_moveMode = ElementMoveMode::XYOffset;
    double m_offsetX = 0;
    double m_offsetY = 0;
    double m_rightward = 0;
};

} // namespace commands
