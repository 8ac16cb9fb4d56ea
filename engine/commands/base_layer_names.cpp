/*
 * Moves layer names between three places: profile sections, the drawing state's default name table
 * and the model behind the rename dialog. Layers count from 1 in profile keys but from 0 in
 * arrays, so each crossing shifts by one. The command loads the profile into the table, gives the
 * dialog a copy, and on OK passes that copy back through the table to the profile. Renames skip
 * this path and reach the pattern's section immediately, so they outlast a cancelled dialog.
 */
#include "engine/commands/base_layer_names.h"

#include <algorithm>

#include "engine/model/drawing_state.h"
#include "platform/profile.h"

namespace commands {
namespace {

constexpr std::string_view PatternKey = "PaturnNo";
constexpr size_t NameBufferBytes = BaseLayerNameBytes + 1;

std::string BaseNameKey(int layer) {
    return "LeyaNo" + std::to_string(layer);
}

std::string PatternNameKey(int layer) {
    return "No" + std::to_string(layer);
}

// An absent and an empty entry give the same result: layer 7 without a name reads as "7".
std::string ReadName(std::string_view section, const std::string& key, int layer) {
    std::string name = platform::ProfileGetText(section, key, "", NameBufferBytes);
    return name.empty() ? std::to_string(layer) : name;
}

// Keeps a stray pattern number from the profile usable: 9 becomes 2 and -1 becomes 0, so section
// suffixes stay within P1 to P3.
int ClampPattern(int pattern) {
    return std::clamp(pattern, 0, LayerNamePatternCount - 1);
}

// A Shift-JIS character can take two bytes, so a flat cut at the byte limit could leave half of
// one at the end.
std::string CutName(std::string_view name) {
    return std::string(name.substr(0, model::ShiftJisCutLength(name, BaseLayerNameBytes)));
}

} // namespace

std::string LayerNamePatternSection(int pattern) {
    return std::string(BaseLayerNamesSection) + "P" + std::to_string(ClampPattern(pattern) + 1);
}

BaseLayerNameList ReadBaseLayerNames() {
    BaseLayerNameList names;
    for (int layer = 1; layer <= model::LayerCount; ++layer) {
        names[layer - 1] = ReadName(BaseLayerNamesSection, BaseNameKey(layer), layer);
    }
    return names;
}

BaseLayerNameList ReadLayerNamePattern(int pattern) {
    const std::string section = LayerNamePatternSection(pattern);
    BaseLayerNameList names;
    for (int layer = 1; layer <= model::LayerCount; ++layer) {
        names[layer - 1] = ReadName(section, PatternNameKey(layer), layer);
    }
    return names;
}

BaseLayerNameList BaseLayerNames() {
    BaseLayerNameList names;
    const model::LayerNameTable& table = model::GlobalDrawingState().defaultLayerNames;
    for (size_t layer = 0; layer < names.size(); ++layer) {
        names[layer] = std::string(table[layer].View());
    }
    return names;
}

void SetBaseLayerNames(const BaseLayerNameList& names) {
    model::LayerNameTable& table = model::GlobalDrawingState().defaultLayerNames;
    for (size_t layer = 0; layer < names.size(); ++layer) {
        table[layer].Set(names[layer]);
    }
}

BaseLayerNamesDialogModel::BaseLayerNamesDialogModel(int pattern, BaseLayerNameList names)
    : m_pattern(ClampPattern(pattern)), m_names(std::move(names)) {
    SelectName(0);
}

// An out-of-range position is stored too, leaving the shown name as it was; renaming checks the
// range itself.
void BaseLayerNamesDialogModel::SelectName(int position) {
    m_selected = position;
    m_selectionShown = true;
    if (position >= 0 && position < model::LayerCount) {
        m_shownName = m_names[static_cast<size_t>(position)];
    }
}

// Returns a reference into the name list, so a later rename or pattern change alters the text
// behind it.
const std::string& BaseLayerNamesDialogModel::NameToRename() const {
    static const std::string none;
    if (m_selected < 0 || m_selected >= model::LayerCount) {
        return none;
    }
    return m_names[static_cast<size_t>(m_selected)];
}

void BaseLayerNamesDialogModel::Rename(std::string_view name) {
    // Without a selection there is no entry to rename.
    if (m_selected < 0 || m_selected >= model::LayerCount) {
        return;
    }
    const std::string cut = CutName(name);
    m_names[static_cast<size_t>(m_selected)] = cut;
    m_selectionShown = true;
    m_shownName = cut;
    platform::ProfilePutText(LayerNamePatternSection(m_pattern), PatternNameKey(m_selected + 1),
                             cut);
}

// The selected position survives the switch, so a rename right afterwards still applies to it
// although the list shows no selection.
void BaseLayerNamesDialogModel::SelectPattern(int pattern) {
    m_pattern = ClampPattern(pattern);
    m_names = ReadLayerNamePattern(m_pattern);
    m_shownName.clear();
    m_selectionShown = false;
}

int EditLayerNamesCommand(BaseLayerNamesDialog& dialog) {
    SetBaseLayerNames(ReadBaseLayerNames());
    const int pattern = platform::ProfileGetInt(BaseLayerNamesSection, PatternKey, 0);
    BaseLayerNamesDialogModel model(pattern, BaseLayerNames());
    if (!dialog.Run(model)) {
        return 1;
    }
    SetBaseLayerNames(model.Names());
    // Read back from the table so that the profile receives the names as the table holds them.
    const BaseLayerNameList names = BaseLayerNames();
    platform::ProfileWriteBatch batch;
    for (int layer = 1; layer <= model::LayerCount; ++layer) {
        platform::ProfilePutText(BaseLayerNamesSection, BaseNameKey(layer), names[layer - 1]);
    }
    platform::ProfilePutInt(BaseLayerNamesSection, PatternKey, model.Pattern());
    const std::string section = LayerNamePatternSection(model.Pattern());
    for (int layer = 1; layer <= model::LayerCount; ++layer) {
        platform::ProfilePutText(section, PatternNameKey(layer), names[layer - 1]);
    }
    batch.Commit();
    return 1;
}

} // namespace commands
