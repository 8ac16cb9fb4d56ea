/*
 * Tracks library, list selection, name and slot for a symbol dialog. List clicks, thumbnail
 * choices and new libraries go through OnSymbolSelChange, which passes the entry's name to
 * OnSymbolNameChange, where selection and slot are settled together. Accept must run before
 * SelectedText is read.
 */
#include "engine/files/symbol_dialog.h"

#include <optional>

#include "engine/files/path_helpers.h"
#include "platform/cp932.h"

namespace files {

SymbolDialogModel::SymbolDialogModel(SymbolDialogKind kind, std::string libraryPath, int slot,
                                     std::string& startFolder)
    : m_kind(kind), m_libraryPath(std::move(libraryPath)), m_slot(slot),
      m_startFolder(startFolder) {}

std::string_view SymbolDialogModel::Caption() const {
    return m_kind == SymbolDialogKind::Open ? SymbolOpenCaption : SymbolSaveCaption;
}

void SymbolDialogModel::Start() {
    m_selection = -1;
    if (!m_libraryPath.empty()) {
        ListSymbolNames(m_libraryPath);
        // The given slot serves as a list position here; selecting then replaces it with the
        // entry's own slot. With 0, the first entry is picked, and if that lies in library slot 3,
        // m_slot becomes 3.
        if (m_slot >= 0 && m_slot < static_cast<int>(m_entries.size())) {
            m_selection = m_slot;
        }
    }
    OnSymbolSelChange(m_selection);
}

bool SymbolDialogModel::ListSymbolNames(const std::string& libraryPath) {
    m_selection = -1;
    return files::ListSymbolNames(libraryPath, m_entries);
}

void SymbolDialogModel::OnSymbolSelChange(int position) {
    if (position < 0 || position >= static_cast<int>(m_entries.size())) {
        m_selection = -1;
        if (m_kind == SymbolDialogKind::Save) {
            m_slot = -1;
        }
        return;
    }
    m_selection = position;
    m_slot = m_entries[position].slot;
    // Setting the field finds the entry again, as the field's change does.
    OnSymbolNameChange(platform::Cp932ToUtf8Lossy(m_entries[position].name));
}

void SymbolDialogModel::OnSymbolNameChange(std::string_view utf8) {
    m_name = std::string(utf8);
    m_selection = -1;
    m_slot = -1;
    // Names are compared as CP932 bytes, so text that cannot be converted matches nothing and
    // leaves selection and slot at -1.
    const std::optional<std::string> cp932 = platform::Utf8ToCp932(utf8);
    if (!cp932) {
        return;
    }
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].name == *cp932) {
            m_selection = static_cast<int>(i);
            m_slot = m_entries[i].slot;
            return;
        }
    }
}

void SymbolDialogModel::OnChooseLibraryFile(const std::string& path) {
    m_libraryPath = path;
    ListSymbolNames(path);
    std::string folder = SplitPathAtLastSeparator(path).folder;
    TrimTrailingBackslash(folder);
    m_startFolder = folder;
    OnSymbolSelChange(m_entries.empty() ? -1 : 0);
}

void SymbolDialogModel::OnShowSymbolThumbnails(int position) {
    OnSymbolSelChange(position);
}

// The index is valid whenever it is not -1, because ListSymbolNames resets the selection before
// refilling the entries.
void SymbolDialogModel::Accept() {
    m_selectedText =
        m_selection >= 0 ? platform::Cp932ToUtf8Lossy(m_entries[m_selection].name) : std::string();
}

int SymbolDialogModel::IconSlot() const {
    return m_selection >= 0 ? m_entries[m_selection].slot : -1;
}

} // namespace files
