#pragma once
// The dialogs of the interactive commands on screen: the shell's small input dialogs and the
// commands' own dialogs, owned by the main window and keeping the active view's drawing.

#include "engine/input/command_dialogs.h"

class QWidget;

namespace shell {

class ViewDirectory;

class ShellCommandDialogs final : public input::CommandDialogs {
public:
    // parent may be null.
    ShellCommandDialogs(QWidget* parent, ViewDirectory& views) : m_parent(parent), m_views(views) {}

    int AskAngle(int titleId, int labelId, double& value) override;
    int AskElementAngleBothSides(int titleId, const std::array<int, 2>& labelIds,
                                 std::span<double, 2> values) override;
    int AskElementAngle(int titleId, const std::array<int, 2>& labelIds,
                        std::span<double, 2> values) override;
    int Confirm(input::ConfirmKind kind) override;
    int ShowInfoDialog(int titleId,
                       const std::vector<std::pair<std::string, std::string>>& rows) override;
    void ShowInfoDialog2(int titleId, const std::array<int, 2>& labelIds,
                         const std::array<std::string, 2>& values) override;
    bool AskArcCenterRadius(input::ArcCenterRadiusValues& values) override;

private:
    QWidget* m_parent;
    ViewDirectory& m_views;
};

} // namespace shell
