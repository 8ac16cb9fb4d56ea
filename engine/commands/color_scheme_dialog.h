#pragma once
// The logic of the pen and background colour dialog (dialog 684 "ペン・背景色"): the scheme list,
// the part list, the preview of the working colours and the buttons that pick a colour, register
// and delete schemes, and OK and Cancel. The window (commands/ui) shows what this holds and hands
// the user's questions to a ColorSchemePrompts; both programs run it, each with its own family of
// schemes.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/commands/color_schemes.h"

namespace commands {

inline constexpr std::string_view PaletteSection = "ColorPallet";

using PaletteColors = std::array<platform::Color, PaletteColorCount>;

// What the dialog asks the user. Names are in code page 932.
class ColorSchemePrompts {
public:
    virtual ~ColorSchemePrompts() = default;
    // Dialog 676 "配色の登録" with the proposed name; nullopt when cancelled.
    virtual std::optional<std::string> AskSchemeName(std::string_view proposed) = 0;
    // Message 21033: the name belongs to a scheme that cannot be changed.
    virtual void ShowProtectedName(std::string_view name) = 0;
    // Whether the scheme of that name may be overwritten.
    virtual bool AskOverwrite(std::string_view name) = 0;
    // Message 26709 "%s 配色を削除しますか？", caption 26702 "登録の削除".
    virtual bool AskDelete(std::string_view name) = 0;
    // The colour chooser with the sixteen custom colours, which it may change; nullopt when
    // cancelled.
    virtual std::optional<platform::Color> ChooseColor(platform::Color initial,
                                                       PaletteColors& custom) = 0;
};

// The preview in button 221: one horizontal line per part entry 1 to n - 1 across the shrunk
// rectangle, the height divided into n rows for n entries.
struct PreviewRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct PreviewLine {
    int entry = 0; // the part entry the line shows
    int y = 0;
    platform::Color color = 0; // the colour the line shows on the preview's background
};

struct PreviewLayout {
    PreviewRect client;
    int left = 0; // the lines' horizontal extent, after shrinking by the margin
    int right = 0;
    platform::Color background = 0;
    std::vector<PreviewLine> lines;
};

// A click within this many pixels of a line picks its entry.
inline constexpr int PreviewHitDistance = 3;

// The 16 custom colours of the chooser ("Pallet1" to "Pallet16", white when missing).
PaletteColors ReadPaletteColors();
bool WritePaletteColors(const PaletteColors& colors);

class ColorSchemeDialog {
public:
    // Opening the dialog: the part list (entry 0 selected) and LoadColorSchemes.
    explicit ColorSchemeDialog(const ColorSchemeFamily& family);

    const ColorSchemeList& Schemes() const { return m_schemes; }
    // The scheme list's entries, in code page 932, and the selected entry (-1 none).
    std::vector<std::string> SchemeNames() const;
    int SelectedListIndex() const;
    const std::vector<ColorPart>& Parts() const { return m_schemes.Family().parts; }
    int SelectedPart() const { return m_part; }
    bool DeleteEnabled() const { return m_schemes.CanDelete(m_schemes.SelectedSchemeNumber()); }
    // The colour of the preview's background (its brush).
    platform::Color PreviewBackground() const { return m_previewBackground; }

    // The scheme list's selection changed.
    void ChooseScheme(int listIndex);
    void SelectPart(int entry);
    // Button 230: the chooser for the selected part's slot of the working colours; the custom
    // colours are stored after every confirmed pick. True when a colour was taken.
    bool PickColor(ColorSchemePrompts& prompts);
    // Button 225: asks a name until it is one that may be stored; true when a scheme took the
    // working colours.
    bool RegisterScheme(ColorSchemePrompts& prompts);
    // Button 223: removes the selected user scheme after asking.
    bool DeleteScheme(ColorSchemePrompts& prompts);
    // OK: writes the schemes and hands the colours of the scheme to apply to the program. False
    // when the settings could not be written (the colours are applied all the same).
    bool Accept(const std::function<void(const DisplayColors&)>& apply) const;

    // DrawColorSchemePreview's geometry for the button's client rectangle; margin is the shrink
    // on the left and the right (two horizontal dialog base units).
    PreviewLayout LayoutPreview(const PreviewRect& client, int margin) const;

private:
    void ShowScheme(int number);

    ColorSchemeList m_schemes;
    int m_part = 0;
    platform::Color m_previewBackground = 0;
};

// HitTestColorSchemePreview: the part entry a click at (x, y) selects: the first line less than
// PreviewHitDistance pixels away inside the lines' extent, else 0 (the background); -1 outside
// the client rectangle.
int HitTestColorSchemePreview(const PreviewLayout& layout, int x, int y);

} // namespace commands
