/*
 * Lets the general settings and coordinate capture commands run in the program, with one object
 * acting as host for both. Construction binds the two commands in the router's tables; when one
 * runs, it calls back here for its dialog, prompts and marks, and these calls are passed to the
 * router, the active view's context or a modal dialog.
 */
#include "shell/ui/cam_settings_windows.h"

#include "cam/ui/coord_capture_dialog.h"
#include "cam/ui/general_settings_dialog.h"
#include "engine/display/cursor_commands.h"
#include "engine/display/view_host.h"
#include "engine/display/view_transform.h"
#include "engine/model/document_context.h"
#include "engine/settings/shell_settings.h"
#include "shell/ui/command_router.h"
#include "shell/ui/dialog_support.h"

namespace shell {
namespace {

void PlaceByPlacementSetting(QWidget* dialog) {
    PlaceDialog(dialog, 0);
}

// The marked point a capture shows: a plain cross.
constexpr int16_t PlainMark = 0;
// The marked points redrawn in this mode leave the views.
constexpr int16_t MarksOffMode = 0;

} // namespace

// m_devices is loaded from m_parts.administratorFile because parts has already been moved from by
// then. This relies on m_parts being declared before m_devices in the class, since members are
// initialised in declaration order.
CamSettingsWindows::CamSettingsWindows(CamSettingsParts parts)
    : m_parts(std::move(parts)), m_devices(cam::LoadDeviceLibraryPaths(m_parts.administratorFile)) {
    input::CommandTables& tables = m_parts.router.Dispatcher().Tables();
    // The bound routine keeps this, so the object must live as long as the tables can run the
    // command.
    tables.Bind(cam::GeneralSettingsCommandId, [this] {
        return cam::GeneralSettingsCommand(*this,
                                           {m_parts.settings.condition, m_parts.settings.search});
    });
    cam::BindCoordinateCaptureCommand(tables, m_capture);
}

void CamSettingsWindows::SendPromptMessage(int message, long argument) {
    m_parts.router.SendPromptMessage(message, argument);
}

void CamSettingsWindows::SetCommandButtonsPressed(int first, int last, int commandId) {
    m_parts.router.SetCommandButtonsPressed(first, last, commandId);
}

// True only when the dialog is accepted. The message boxes and the store are locals, so the dialog
// must not outlive this call.
bool CamSettingsWindows::ShowGeneralSettingsDialog(cam::GeneralSettingsModel& model) {
    QtMessageBoxes boxes(m_parts.window);
    cam::ProfileSettingsStore store;
    cam::GeneralSettingsDialog dialog(model, boxes, store, PlaceByPlacementSetting, m_parts.window);
    return RunModalDialog(dialog, m_parts.router.ActiveView()) == QDialog::Accepted;
}

bool CamSettingsWindows::RunCaptureDialog(cam::CoordCaptureValues& values) {
    cam::CoordCaptureDialog dialog(values, PlaceByPlacementSetting, m_parts.window);
    return RunModalDialog(dialog, m_parts.router.ActiveView()) == QDialog::Accepted;
}

// The router is asked for the active view at the moment of the call, so a capture saves whichever
// drawing is active then.
void CamSettingsWindows::SaveDocumentContext() {
    model::SaveDocumentContext(m_parts.router.ActiveView());
}

void CamSettingsWindows::LoadDocumentContext() {
    model::LoadDocumentContext(m_parts.router.ActiveView());
}

void CamSettingsWindows::AddMarkedPoint(double x, double y) {
    display::AddAuxiliaryPoint(m_parts.router, x, y, PlainMark);
}

void CamSettingsWindows::RemoveMarkedPoints() {
    display::RedrawAuxiliaryPoints(m_parts.router, MarksOffMode);
}

void CamSettingsWindows::Beep() {
    display::CommandBeep(static_cast<display::CursorCommandHost&>(m_parts.router));
}

void CamSettingsWindows::UpdateViewsAfterCapture() {
    m_parts.router.ApplyZoom(display::RecomputeMappingOnly);
}

void CamSettingsWindows::ApplyZoom(double code) {
    m_parts.router.ApplyZoom(code);
}

void CamSettingsWindows::RefreshAllViews() {
    m_parts.router.RefreshAllViews();
}

} // namespace shell
