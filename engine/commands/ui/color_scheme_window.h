#pragma once
// The window of the pen and background colour dialog (dialog 684 "ペン・背景色") over its logic
// (color_scheme_dialog.h): the scheme list 601, the part list 602, the preview 221, the buttons
// 230 (colour), 225 (register), 223 (delete), OK, Cancel and help, and the name dialog 676
// "配色の登録". Both programs run it with their own family of schemes.

#include <QDialog>
#include <functional>

#include "engine/commands/color_scheme_dialog.h"

class QComboBox;
class QPushButton;

namespace commands {

class ColorPreviewButton;

// The questions of the dialog as message boxes, the name dialog and Qt's colour chooser.
class WindowColorSchemePrompts : public ColorSchemePrompts {
public:
    explicit WindowColorSchemePrompts(QWidget* owner) : m_owner(owner) {}
    std::optional<std::string> AskSchemeName(std::string_view proposed) override;
    void ShowProtectedName(std::string_view name) override;
    bool AskOverwrite(std::string_view name) override;
    bool AskDelete(std::string_view name) override;
    std::optional<platform::Color> ChooseColor(platform::Color initial,
                                               PaletteColors& custom) override;

private:
    QWidget* m_owner;
};

struct ColorSchemeWindowActions {
    // Receives the colours of the scheme to apply when the dialog ends with OK.
    std::function<void(const DisplayColors&)> apply;
    // Button 999.
    std::function<void()> help;
};

class ColorSchemeWindow : public QDialog {
    Q_OBJECT
public:
    // prompts null: the window's own boxes and dialogs.
    ColorSchemeWindow(const ColorSchemeFamily& family, ColorSchemeWindowActions actions,
                      ColorSchemePrompts* prompts = nullptr, QWidget* parent = nullptr);
    ~ColorSchemeWindow() override;

    const ColorSchemeDialog& Logic() const { return m_logic; }
    QComboBox* SchemeList() const { return m_schemes; }
    QComboBox* PartList() const { return m_parts; }
    QWidget* Preview() const;
    QPushButton* ColorButton() const { return m_color; }
    QPushButton* RegisterButton() const { return m_register; }
    QPushButton* DeleteButton() const { return m_delete; }

    // Runs the dialog modally; true when it ended with OK.
    static bool Run(const ColorSchemeFamily& family, ColorSchemeWindowActions actions,
                    QWidget* owner);

    void accept() override;

private:
    void FillSchemeList();
    void Refresh();
    ColorSchemePrompts& Prompts();

    ColorSchemeDialog m_logic;
    ColorSchemeWindowActions m_actions;
    WindowColorSchemePrompts m_windowPrompts;
    ColorSchemePrompts* m_prompts;
    QComboBox* m_schemes = nullptr;
    QComboBox* m_parts = nullptr;
    ColorPreviewButton* m_preview = nullptr;
    QPushButton* m_color = nullptr;
    QPushButton* m_register = nullptr;
    QPushButton* m_delete = nullptr;
};

} // namespace commands
