/*
 * Shows the dialogs that interactive commands ask for. Callers pass text ids; the methods look the
 * texts up, gather the parent, the active view and, for some dialogs, message boxes into an
 * environment, and hand over to the shell's free dialog functions. The arc dialog is the
 * exception, being built and run here directly.
 */
#include "shell/ui/command_dialogs.h"

#include "engine/settings/command_texts.h"
#include "shell/ui/arc_center_radius_dialog.h"
#include "shell/ui/command_router.h"
#include "shell/ui/dialog_inputs.h"
#include "shell/ui/dialog_support.h"

namespace shell {

namespace {

std::string TextOf(int id) {
    return std::string(settings::CommandText(id));
}

std::array<std::string, 2> TextsOf(const std::array<int, 2>& ids) {
    return {TextOf(ids[0]), TextOf(ids[1])};
}

// Translates the command layer's question kinds into the shell's own, so a new kind needs a case
// here.
Confirmation ConfirmationOf(input::ConfirmKind kind) {
    switch (kind) {
    case input::ConfirmKind::PickedElement:
        return Confirmation::PickedElement;
    case input::ConfirmKind::PickedElement2:
        return Confirmation::PickedElement2;
    case input::ConfirmKind::ChainDirection:
        return Confirmation::ChainDirection;
    case input::ConfirmKind::SetPosition:
        return Confirmation::SetPosition;
    case input::ConfirmKind::DeleteElement:
        return Confirmation::DeleteElement;
    }
    // A value that matches no case ends up here and is asked as the picked-element question.
    return Confirmation::PickedElement;
}

} // namespace

int ShellCommandDialogs::AskAngle(int titleId, int labelId, double& value) {
    QtMessageBoxes boxes(m_parent);
    // Built on each call, so the dialog works with the view that is active now and not with the
    // one active when this object was made.
    const DialogEnvironment environment{m_parent, m_views.ActiveView(), &boxes};
    // The shell:: prefix is needed: inside the class the plain name would find the member of the
    // same name and hide the free function.
    return shell::AskAngle(environment, TextOf(titleId), TextOf(labelId), value);
}

int ShellCommandDialogs::AskElementAngle(int titleId, const std::array<int, 2>& labelIds,
                                         std::span<double, 2> values) {
    QtMessageBoxes boxes(m_parent);
    const DialogEnvironment environment{m_parent, m_views.ActiveView(), &boxes};
    return shell::AskElementAngle(environment, TextOf(titleId), TextsOf(labelIds), values);
}

// Differs from AskElementAngle only in the final true, which the shared free function takes as an
// extra argument.
int ShellCommandDialogs::AskElementAngleBothSides(int titleId, const std::array<int, 2>& labelIds,
                                                  std::span<double, 2> values) {
    QtMessageBoxes boxes(m_parent);
    const DialogEnvironment environment{m_parent, m_views.ActiveView(), &boxes};
    return shell::AskElementAngle(environment, TextOf(titleId), TextsOf(labelIds), values, true);
}

int ShellCommandDialogs::Confirm(input::ConfirmKind kind) {
    const DialogEnvironment environment{m_parent, m_views.ActiveView(), nullptr};
    return shell::Confirm(environment, ConfirmationOf(kind));
}

int ShellCommandDialogs::ShowInfoDialog(
    int titleId, const std::vector<std::pair<std::string, std::string>>& rows) {
    const DialogEnvironment environment{m_parent, m_views.ActiveView(), nullptr};
    return shell::ShowInfoDialog(environment, TextOf(titleId), rows);
}

void ShellCommandDialogs::ShowInfoDialog2(int titleId, const std::array<int, 2>& labelIds,
                                          const std::array<std::string, 2>& values) {
    const DialogEnvironment environment{m_parent, m_views.ActiveView(), nullptr};
    shell::ShowInfoDialog2(environment, TextOf(titleId), TextsOf(labelIds), values);
}

// True needs two things: the dialog was accepted, and Values then succeeded in delivering the
// entries. A cancelled dialog returns before Values is called.
bool ShellCommandDialogs::AskArcCenterRadius(input::ArcCenterRadiusValues& values) {
    QtMessageBoxes boxes(m_parent);
    ArcCenterRadiusDialog dialog(values, m_parent, &boxes);
    if (RunModalDialog(dialog, m_views.ActiveView()) != QDialog::Accepted) {
        return false;
    }
    return dialog.Values(values);
}

} // namespace shell
