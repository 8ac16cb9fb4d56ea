/*
 * Links the tool bars' read-out fields to the drawing state in both directions. ReadBarFieldState
 * copies what the fields show into a snapshot that can be compared with an earlier one. In the
 * other direction FieldClickAt turns a click into an action. FieldViewCommand gives the command
 * number for some actions, while the layer functions carry out others directly on the layer flags
 * and report whether they did. Nothing here draws or sends a command; that is left to the caller.
 */
#include "shell/tool_bar_fields.h"

#include "engine/model/drawing_state.h"
#include "platform/cp932.h"

namespace shell {
namespace {

constexpr int EnterCoordinatesCommand = 8145;
constexpr int CyclePenCommand = 8127;
constexpr int CycleLineTypeCommand = 8128;
constexpr int NextStepCommand = 8139;
constexpr int RelativeOriginCommand = 8143;
constexpr int BasePointCommand = 8144;
constexpr int FieldInset = 2;

// Finds the switch box under x, or -1 on the labels or in a gap. With labelWidth 40, boxWidth 12
// and boxGap 1 the pitch is 13: x = 66 gives 26 / 13 = box 2, while x = 65 leaves remainder 12 and
// falls in the gap. There is no upper limit, so callers check the box number.
int BoxAt(const FieldGeometry& geometry, int x) {
    const int along = x - geometry.labelWidth;
    const int pitch = geometry.boxWidth + geometry.boxGap;
    // Negative distances must go first, as -5 / 13 would round to box 0. The pitch test keeps the
    // remainder from dividing by zero.
    if (along < 0 || pitch <= 0 || along % pitch >= geometry.boxWidth) {
        return -1;
    }
    return along / pitch;
}

bool ValidLayer(int layer) {
    return layer >= 0 && layer < model::LayerCount;
}

} // namespace

const char* CoordinateSystemName(int system) {
    switch (system) {
    case RelativeSystem:
        return "相対系";
    case BasePointSystem:
        return "基準系";
    // Any other value is shown as the absolute system.
    default:
        return "絶対系";
    }
}

BarFieldState ReadBarFieldState(const model::DrawingState& state) {
    BarFieldState fields;
    fields.drawing = true;
    const model::RelativeOrigin& origin = state.document.relativeOrigin;
    fields.x = state.view.cursor.x;
    fields.y = state.view.cursor.y;
    // The relative origin wins when both switches are on, and only the value 1 counts as on. With
    // the cursor at 120 and the origin at 100 the field shows 20; with both off it shows the
    // cursor unchanged.
    if (origin.originOn == 1) {
        fields.coordinateSystem = RelativeSystem;
        fields.x -= origin.origin.x;
        fields.y -= origin.origin.y;
    } else if (origin.basePointOn == 1) {
        fields.coordinateSystem = BasePointSystem;
        fields.x -= origin.basePoint.x;
        fields.y -= origin.basePoint.y;
    }
    fields.pen = state.currentAttributes.pen;
    fields.lineType = state.currentAttributes.lineType;
    fields.pitch = state.currentPitch;
    fields.zoomScale = state.view.zoomScale;
    fields.step = state.document.cursorStep;
    fields.unitName = platform::Cp932ToUtf8Lossy(state.document.header.unitName.View());
    // Copies only the layers that have a box in the field, the first EditLayerBoxCount of the
    // table.
    for (int layer = 0; layer < EditLayerBoxCount; ++layer) {
        fields.layerFlags[layer] = state.document.layerDisplay.layerFlags[layer];
    }
    fields.writeLayer = state.currentAttributes.layer;
    return fields;
}

FieldClick FieldClickAt(int kind, const FieldGeometry& geometry, BarPoint point) {
    // The right and bottom edges still count as inside.
    if (point.x < 0 || point.y < 0 || point.x > geometry.width || point.y > geometry.height) {
        return {};
    }
    // Integer division sets the border between the lines: at height 25, y = 11 is the first line
    // and y = 12 the second.
    const bool firstLine = point.y < geometry.height / 2;
    const bool onLabels = point.x < geometry.labelWidth;
    switch (kind) {
    case CoordinateFieldItem:
        // A border of FieldInset on each side does not react: in a field 100 wide, x from 2 to 98
        // counts.
        if (point.x >= FieldInset && point.x <= geometry.width - FieldInset &&
            point.y >= FieldInset && point.y <= geometry.height - FieldInset) {
            return {FieldAction::EnterCoordinates};
        }
        return {};
    case PenFieldItem:
        if (onLabels) {
            return {FieldAction::ChoosePenAndLineType};
        }
        return {firstLine ? FieldAction::CyclePen : FieldAction::CycleLineType};
    case ScaleFieldItem:
        if (onLabels) {
            return {FieldAction::ChooseStep};
        }
        return {firstLine ? FieldAction::CycleCoordinateSystem : FieldAction::NextStep};
    case LayerFieldItem: {
        // On the labels BoxAt gives -1, which matches no case below, so a click there does
        // nothing.
        const int box = BoxAt(geometry, point.x);
        if (firstLine && box == 0) {
            return {FieldAction::ToggleMainLayer};
        }
        // The second line has two boxes for the back layer: box 0 switches display and editing
        // together, box 1 editing alone.
        if (!firstLine && (box == 0 || box == 1)) {
            return {box == 0 ? FieldAction::ToggleBackLayer : FieldAction::ToggleBackLayerEdit};
        }
        return {};
    }
    case EditLayerFieldItem: {
        if (onLabels) {
            return {FieldAction::AskWriteLayer};
        }
        const int box = BoxAt(geometry, point.x);
        if (box < 0 || box >= EditLayerBoxCount) {
            return {};
        }
        // The box number is the layer number, and the line decides between switching editing and
        // choosing the write layer.
        return {firstLine ? FieldAction::ToggleEditLayer : FieldAction::SetWriteLayer, box};
    }
    default:
        return {};
    }
}

int CoordinateSystemCommand(int system) {
    // Absolute to relative sets the relative origin; relative to base point and base point back
    // to absolute both flip the base point, which also ends the relative origin.
    return system == AbsoluteSystem ? RelativeOriginCommand : BasePointCommand;
}

int FieldViewCommand(FieldAction action, int coordinateSystem) {
    switch (action) {
    case FieldAction::EnterCoordinates:
        return EnterCoordinatesCommand;
    case FieldAction::CyclePen:
        return CyclePenCommand;
    case FieldAction::CycleLineType:
        return CycleLineTypeCommand;
    case FieldAction::NextStep:
        return NextStepCommand;
    case FieldAction::CycleCoordinateSystem:
        return CoordinateSystemCommand(coordinateSystem);
    default:
        return 0;
    }
}

bool ToggleLayerSwitches(model::DrawingState& state, FieldAction action) {
    // This has to be a reference; flipping bits in a copy would leave the drawing state unchanged.
    auto& flags = state.document.layerDisplay.layerFlags;
    switch (action) {
    case FieldAction::ToggleMainLayer:
        flags[model::MainLayer] ^= model::LayerShown | model::LayerEditable;
        return true;
    case FieldAction::ToggleBackLayer:
        flags[model::SubLayer] ^= model::LayerShown | model::LayerEditable;
        return true;
    case FieldAction::ToggleBackLayerEdit:
        flags[model::SubLayer] ^= model::LayerEditable;
        return true;
    default:
        return false;
    }
}

bool ToggleEditLayer(model::DrawingState& state, int layer) {
    if (!ValidLayer(layer)) {
        return false;
    }
    uint8_t& flags = state.document.layerDisplay.layerFlags[layer];
    const bool editable = (flags & model::LayerEditable) != 0;
    // The write layer must not lose its edit flag, as SetWriteLayer accepts only editable layers.
    if (editable && layer == state.currentAttributes.layer) {
        return false;
    }
    // The display flag matters only for switching editing on. A hidden layer that is still
    // editable can be switched off.
    if (!editable && (flags & model::LayerShown) == 0) {
        return false;
    }
    flags ^= model::LayerEditable;
    return true;
}

bool SetWriteLayer(model::DrawingState& state, int layer) {
    // The range test stands first because the layer is used as an index right after it.
    if (!ValidLayer(layer) ||
        (state.document.layerDisplay.layerFlags[layer] & model::LayerEditable) == 0) {
        return false;
    }
    state.currentAttributes.layer = static_cast<uint16_t>(layer);
    return true;
}

// Acts on the write layer already held in currentAttributes, so a newly chosen layer has to be
// stored there before the call. SetWriteLayer cannot do that for a layer that is not editable,
// because it refuses one.
void MakeWriteLayerVisible(model::DrawingState& state) {
    const int layer = state.currentAttributes.layer;
    if (ValidLayer(layer)) {
        // Assigns the whole set, so the layer's earlier flags are replaced, not merged.
        state.document.layerDisplay.layerFlags[layer] = model::AllDisplayFlags;
    }
}

} // namespace shell
