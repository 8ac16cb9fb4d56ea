#pragma once
// The read-out fields of the tool bars: what they show of the drawing state, where a click
// lands in them and what it does, and the rules of the layer switches they change.

#include <array>
#include <cstdint>
#include <string>

#include "shell/tool_bar_items.h"

namespace model {
struct DrawingState;
struct LayerDisplayTable;
} // namespace model

namespace shell {

enum CoordinateSystem : int { AbsoluteSystem = 0, RelativeSystem = 1, BasePointSystem = 2 };

inline constexpr int EditLayerBoxCount = 12;

// The texts of the fields.
inline constexpr const char* PenLabel = "PEN";
inline constexpr const char* LineTypeLabel = "STYL";
inline constexpr const char* StepLabel = "STEP";
inline constexpr const char* PitchLabel = "PICH";
inline constexpr const char* ScaleLabel = "倍率";
inline constexpr const char* MainLayerLabel = "ﾒｲﾝﾚｲﾔ";
inline constexpr const char* EditLayerLabel = "編集ﾚｲﾔ";
inline constexpr const char* WriteLayerLabel = "書込ﾚｲﾔ";
inline constexpr const char* BackLayerLabel = "ﾊﾞｯｸﾚｲﾔ";
inline constexpr const char* EditSwitchLabel = "編集";
inline constexpr const char* ShowSwitchLabel = "表示";
const char* CoordinateSystemName(int system);

// What the fields show; read from the loaded drawing state of the active drawing window.
struct BarFieldState {
    bool drawing = false;
    double x = 0; // the cursor in the coordinate system
    double y = 0;
    int coordinateSystem = AbsoluteSystem;
    int pen = 1;
    int lineType = 0;
    double pitch = 0;
    double zoomScale = 1;
    double step = 0.1;
    std::string unitName; // UTF-8
    std::array<uint8_t, EditLayerBoxCount> layerFlags{};
    int writeLayer = 0;
    friend bool operator==(const BarFieldState&, const BarFieldState&) = default;
};

BarFieldState ReadBarFieldState(const model::DrawingState& state);

enum class FieldAction {
    None,
    EnterCoordinates,
    ChoosePenAndLineType,
    CyclePen,
    CycleLineType,
    ChooseStep,
    CycleCoordinateSystem,
    NextStep,
    ToggleMainLayer,
    ToggleBackLayer,
    ToggleBackLayerEdit,
    AskWriteLayer,
    ToggleEditLayer,
    SetWriteLayer,
};

struct FieldClick {
    FieldAction action = FieldAction::None;
    int layer = 0; // of ToggleEditLayer and SetWriteLayer
    friend bool operator==(const FieldClick&, const FieldClick&) = default;
};

// Where the parts of a field lie: the labels end at labelWidth; the switch boxes follow, each
// boxWidth wide with boxGap between them; the field's two lines split its height.
struct FieldGeometry {
    int width = 0;
    int height = 0;
    int labelWidth = 0;
    int boxWidth = 0;
    int boxGap = 1;
};

// What a click at point (relative to the field's top-left corner) asks for.
FieldClick FieldClickAt(int kind, const FieldGeometry& geometry, BarPoint point);

// The view-table command that moves the coordinate system on: absolute, relative, base point.
int CoordinateSystemCommand(int system);
// The view-table command an action runs (the coordinate system's as it stands), 0 for the
// actions that are no view command.
int FieldViewCommand(FieldAction action, int coordinateSystem);

// The layer switches of the fields on the loaded state; false when nothing changed.
// The main and back "表示" boxes flip both the display and the edit flag of their layer.
bool ToggleLayerSwitches(model::DrawingState& state, FieldAction action);
// A layer that is not displayed cannot be made editable; the write layer stays editable.
bool ToggleEditLayer(model::DrawingState& state, int layer);
// Only an editable layer becomes the write layer.
bool SetWriteLayer(model::DrawingState& state, int layer);
// The layer asked for becomes the write layer with every display flag.
void MakeWriteLayerVisible(model::DrawingState& state);

} // namespace shell
