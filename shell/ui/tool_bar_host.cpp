/*
 * Connects the tool bars to the active view and the command dispatcher. For display it gathers
 * field values and button switches from the global drawing state, the view and the dispatcher's
 * routing. A click on a field is first offered as a view command; what has no command opens a
 * dialog or changes layer flags here. Changes to the drawing state are made inside a view context
 * scope, which is opened after a dialog has closed.
 */
#include "shell/ui/tool_bar_host.h"

#include "engine/commands/layer_inputs.h"
#include "engine/display/cursor_commands.h"
#include "engine/display/ui/drawing_view_widget.h"
#include "engine/input/command_dispatcher.h"
#include "engine/model/document_context.h"
#include "shell/ui/dialog_inputs.h"
#include "shell/ui/tool_bar_dialogs.h"

namespace shell {

// The link may be unset or may return null, so callers have to check the result. It is asked anew
// at each call, since the active view can change in between.
display::DrawingViewWidget* ApplicationToolBarHost::ActiveView() const {
    return m_links.activeView ? m_links.activeView() : nullptr;
}

input::CommandDispatcher* ApplicationToolBarHost::Dispatcher() const {
    return m_links.dispatcher ? m_links.dispatcher() : nullptr;
}

BarFieldState ApplicationToolBarHost::FieldState() {
    if (ActiveView() == nullptr) {
        return {};
    }
    // At rest the global state holds the active view's context.
    return ReadBarFieldState(model::GlobalDrawingState());
}

ButtonSwitches ApplicationToolBarHost::Switches() {
    // The view and the dispatcher are looked up independently. If one is missing, its switches
    // keep their default values while the other's are still filled in.
    ButtonSwitches switches;
    display::DrawingViewWidget* view = ActiveView();
    if (view != nullptr) {
        switches.drawing = true;
        model::DrawingDocument* document = view->Document();
        switches.modified = document != nullptr && document->IsModified();
        switches.runningCommand = view->Context().state.runningCommand.commandId;
        const auto& flags = model::GlobalDrawingState().document.layerDisplay.layerFlags;
        switches.mainLayerShown = (flags[model::MainLayer] & model::LayerShown) != 0;
        switches.subLayerShown = (flags[model::SubLayer] & model::LayerShown) != 0;
        switches.subLayerEditable = (flags[model::SubLayer] & model::LayerEditable) != 0;
    }
    if (const input::CommandDispatcher* dispatcher = Dispatcher()) {
        const input::CommandRoutingState& routing = dispatcher->Routing();
        switches.selectionMode = routing.selectionMode;
        switches.selectionModeMask = model::GlobalDrawingState().selectionModeMask;
        switches.snap = routing.snapSwitch != 0;
        switches.specifiedLayer = routing.specifiedLayer != 0;
        switches.detailDisplay = routing.detailDisplay != 0;
        switches.lineWidthDisplay = routing.lineWidthDisplay != 0;
    }
    return switches;
}

void ApplicationToolBarHost::RunViewCommand(int commandId) {
    if (input::CommandDispatcher* dispatcher = Dispatcher()) {
        dispatcher->DispatchViewTableCommand(static_cast<unsigned>(commandId), true);
    }
}

void ApplicationToolBarHost::RunFieldAction(const FieldClick& click) {
    display::DrawingViewWidget* view = ActiveView();
    if (view == nullptr) {
        return;
    }
    // The coordinate system is passed along because the command for an action can depend on it. A
    // result of 0 means that no view command exists and the action is handled below.
    const int viewCommand = FieldViewCommand(
        click.action, ReadBarFieldState(model::GlobalDrawingState()).coordinateSystem);
    if (viewCommand != 0) {
        RunViewCommand(viewCommand);
        return;
    }
    switch (click.action) {
    case FieldAction::ChoosePenAndLineType:
        ChoosePenAndLineType(view);
        break;
    case FieldAction::ChooseStep:
        ChooseStep(view);
        break;
    case FieldAction::AskWriteLayer:
        AskWriteLayer(view);
        break;
    case FieldAction::None:
        break;
    default:
        // Actions not named above land here, and ChangeLayers in turn treats what it does not name
        // as a show or edit switch. A new field action therefore needs its own case unless it is
        // such a switch.
        ChangeLayers(view, click);
        break;
    }
}

void ApplicationToolBarHost::ChoosePenAndLineType(display::DrawingViewWidget* view) {
    const model::CurrentAttributes current = model::GlobalDrawingState().currentAttributes;
    PenLineTypeDialog dialog(m_links.parent);
    // Rows count from 0 and pens from 1: pen 3 selects row 2, and the 1 is added back when the
    // choice is stored. Line types are row numbers already.
    dialog.SetSelection(current.pen - 1, current.lineType);
    int result = QDialog::Rejected;
    {
        // The kept context spans just the dialog's event loop. It ends with this block, before the
        // view context scope below is opened, so the two do not overlap.
        model::KeptViewContext kept(view);
        result = dialog.exec();
    }
    if (result != QDialog::Accepted) {
        return;
    }
    model::ViewContextScope scope(view);
    model::SetCurrentPen(model::GlobalDrawingState(), dialog.PenIndex() + 1);
    model::SetCurrentLineType(model::GlobalDrawingState(), dialog.LineType());
}

void ApplicationToolBarHost::ChooseStep(display::DrawingViewWidget* view) {
    // This is a reference to the program's own settings, so the index written below stays in force
    // after the dialog is gone.
    display::CursorCommandSettings& settings = display::ProgramCursorCommands();
    StepValueDialog dialog(settings.cursorSteps, m_links.parent);
    dialog.SetSelection(settings.cursorStepIndex);
    int result = QDialog::Rejected;
    {
        model::KeptViewContext kept(view);
        result = dialog.exec();
    }
    if (result != QDialog::Accepted) {
        return;
    }
    model::ViewContextScope scope(view);
    // The new index has to be stored before the next call, which is handed these settings.
    settings.cursorStepIndex = static_cast<uint16_t>(dialog.Selection());
    display::StepCursorStep(model::GlobalDrawingState(), settings, 3);
}

void ApplicationToolBarHost::AskWriteLayer(display::DrawingViewWidget* view) {
    // AskAngle reports OK as 0, while the caller of this function wants true for an accepted
    // value; the number itself comes back through the reference.
    auto ask = [this, view](double& value) {
        const DialogEnvironment environment{m_links.parent, view, nullptr};
        return AskAngle(environment, WriteLayerLabel, WriteLayerLabel, value) == 0;
    };
    commands::AskWriteLayer(ask);
    model::ViewContextScope scope(view);
    // Runs after a cancelled question too, since the outcome of the question is not looked at
    // here.
    MakeWriteLayerVisible(model::GlobalDrawingState());
}

void ApplicationToolBarHost::ChangeLayers(display::DrawingViewWidget* view,
                                          const FieldClick& click) {
    // Declared outside the block so that the scope can close before the views are refreshed. A
    // click that changed nothing causes no refresh.
    bool changed = false;
    {
        model::ViewContextScope scope(view);
        model::DrawingState& state = model::GlobalDrawingState();
        if (click.action == FieldAction::ToggleEditLayer) {
            changed = ToggleEditLayer(state, click.layer);
        } else if (click.action == FieldAction::SetWriteLayer) {
            changed = SetWriteLayer(state, click.layer);
        } else {
            changed = ToggleLayerSwitches(state, click.action);
        }
    }
    if (changed && Dispatcher() != nullptr) {
        Dispatcher()->RefreshAllViews();
    }
}

} // namespace shell
