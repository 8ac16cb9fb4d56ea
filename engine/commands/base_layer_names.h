#pragma once
// The base layer names: the 128 names that new drawings give their layers. Section "LeyaName"
// of the profile keeps them ("LeyaNo1" to "LeyaNo128") with the pattern chosen last
// ("PaturnNo", 0 to 2); sections "LeyaNameP1" to "LeyaNameP3" keep three named sets of them, the
// patterns, under "No1" to "No128". A missing or empty name stands for the layer's number.
//
// The command "ベースレイヤ名の変更" (1164) edits them in dialog 254: choosing a pattern shows
// its names, a rename goes at once into the pattern shown, and OK makes the shown names the base
// names and stores them into that pattern. Drawings already open keep their layer names.
//
// Names are Shift-JIS of at most 79 bytes, as the drawing's layer-name table keeps them.

#include <array>
#include <string>
#include <string_view>

#include "engine/model/layer_display_table.h"

namespace commands {

inline constexpr std::string_view BaseLayerNamesSection = "LeyaName";
constexpr int LayerNamePatternCount = 3;
constexpr size_t BaseLayerNameBytes = 79;
inline constexpr int EditLayerNamesCommandText = 1164;

using BaseLayerNameList = std::array<std::string, model::LayerCount>;

// The profile section of pattern 0 to 2: "LeyaNameP1" to "LeyaNameP3".
std::string LayerNamePatternSection(int pattern);
// "LeyaNo%d" of section "LeyaName" for layers 1 to 128.
BaseLayerNameList ReadBaseLayerNames();
// "No%d" of a pattern's section.
BaseLayerNameList ReadLayerNamePattern(int pattern);

// The program's base names, which new drawings copy: the table the shell loads at start-up and
// writes back at shut-down.
BaseLayerNameList BaseLayerNames();
void SetBaseLayerNames(const BaseLayerNameList& names);

// Dialog 254: the list of the 128 names, the edit that shows the selected one, the rename button
// and the three pattern buttons.
class BaseLayerNamesDialogModel {
public:
    BaseLayerNamesDialogModel(int pattern, BaseLayerNameList names);

    const BaseLayerNameList& Names() const { return m_names; }
    int Pattern() const { return m_pattern; }
    // The position a rename works on: the list's last selection, 0 at the start of a run.
    int SelectedPosition() const { return m_selected; }
    // Whether the list shows its selection; a pattern's new list shows none.
    bool ListSelectionShown() const { return m_selectionShown; }
    // The edit's text: the selected name, empty after a pattern was chosen.
    const std::string& ShownName() const { return m_shownName; }

    // The list's selection changed (-1: none).
    void SelectName(int position);
    // The name the rename question starts from.
    const std::string& NameToRename() const;
    // The user confirmed a new name for the selected position: it is shown and written at once to
    // the pattern shown; the base names change only on OK.
    void Rename(std::string_view name);
    // Pattern 0 to 2 was chosen: its names replace the list.
    void SelectPattern(int pattern);

private:
    int m_pattern;
    BaseLayerNameList m_names;
    int m_selected = 0;
    bool m_selectionShown = true;
    std::string m_shownName;
};

// Runs dialog 254 modally; true when it closed with OK.
class BaseLayerNamesDialog {
public:
    virtual ~BaseLayerNamesDialog() = default;
    virtual bool Run(BaseLayerNamesDialogModel& dialog) = 0;
};

// Command 1164: reads the base names and the pattern again from the profile, runs the dialog and,
// on OK, makes its names the base names and writes them to "LeyaName" and to the chosen pattern
// with "PaturnNo". Returns 1.
int EditLayerNamesCommand(BaseLayerNamesDialog& dialog);

} // namespace commands
