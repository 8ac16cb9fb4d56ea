#pragma once
// The general settings command (1589) and the coordinate capture command (4205) in the running
// program: their hosts over the router, the main window and the shell's settings, the device
// libraries an administrator installed, and the commands bound to their rows.

#include <QWidget>
#include <filesystem>
#include <functional>

#include "cam/coordinate_capture.h"
#include "cam/general_settings.h"
#include "cam/tool_position.h"
#include "engine/commands/display_colors.h"

namespace settings {
struct ShellSettings;
}

namespace shell {

class CommandRouter;

struct CamSettingsParts {
    CommandRouter& router;
    QWidget* window;
    settings::ShellSettings& settings;
    // The administrator's file of outside programs, which names the device libraries.
    std::filesystem::path administratorFile;
    // Repaints every drawing window, after the screen colours changed.
    std::function<void()> repaintViews;
};

class CamSettingsWindows final : public cam::GeneralSettingsHost,
                                 public cam::CoordCaptureHost,
                                 public commands::ScreenColorSink {
public:
    // Binds commands 1589 and 4205 in the router's tables.
    explicit CamSettingsWindows(CamSettingsParts parts);

    // Both hosts.
    void SendPromptMessage(int message, long argument) override;

    // cam::GeneralSettingsHost.
    void SetCommandButtonsPressed(int first, int last, int commandId) override;
    bool ShowGeneralSettingsDialog(cam::GeneralSettingsModel& model) override;
    commands::ScreenColorSink& Screen() override { return *this; }

    // cam::CoordCaptureHost.
    bool RunCaptureDialog(cam::CoordCaptureValues& values) override;
    cam::ToolPositionDevices& Devices() override { return m_devices; }
    void SaveDocumentContext() override;
    void LoadDocumentContext() override;
    void AddMarkedPoint(double x, double y) override;
    void RemoveMarkedPoints() override;
    void Beep() override;
    void UpdateViewsAfterCapture() override;
    void ApplyZoom(double code) override;
    void RefreshAllViews() override;

    // commands::ScreenColorSink: every view is drawn again on the new background.
    void ColorsChanged(platform::Color) override { m_parts.repaintViews(); }

private:
    CamSettingsParts m_parts;
    cam::LibraryToolPositionDevices m_devices;
    cam::CoordinateCaptureCommand m_capture{*this};
};

} // namespace shell
