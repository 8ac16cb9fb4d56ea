#pragma once
// The model of the two symbol dialogs, "シンボルを開く" (a symbol to open) and "シンボル保存" (the
// library and name a drawing is stored under): the library's path, the names of its used slots
// in slot order, the symbol name field and the slot chosen. The windows (shell/ui) hand every
// change of their controls to the model and show what it then holds, so the rules of selection,
// name matching and slots are here and testable without a display.
//
// The slot is the library slot of the chosen name, never its list position: a library with empty
// slots between used ones opens, shows and overwrites the symbol that bears the name.

#include <string>
#include <string_view>
#include <vector>

#include "engine/files/thumbnail_grid_items.h"

namespace files {

enum class SymbolDialogKind {
    Open, // open-file choice from "SBLPathChange"; no selection keeps the slot
    Save, // save-file choice from "SBLPathPack"; no selection makes the slot -1
};

inline constexpr std::string_view SymbolOpenCaption = "シンボルを開く";
inline constexpr std::string_view SymbolSaveCaption = "シンボル保存";

class SymbolDialogModel {
public:
    // startFolder: the setting in which the dialog's file choice starts; a confirmed choice
    // writes the chosen file's folder there.
    SymbolDialogModel(SymbolDialogKind kind, std::string libraryPath, int slot,
                      std::string& startFolder);

    SymbolDialogKind Kind() const { return m_kind; }
    std::string_view Caption() const;
    const std::string& LibraryPath() const { return m_libraryPath; }
    // The name field (UTF-8).
    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    // The text of the entry selected when the dialog ended with OK (UTF-8); empty without one.
    const std::string& SelectedText() const { return m_selectedText; }
    int Slot() const { return m_slot; }
    const std::vector<SymbolListEntry>& Entries() const { return m_entries; }
    // The list position selected, -1 none.
    int Selection() const { return m_selection; }
    const std::string& StartFolder() const { return m_startFolder; }

    // The dialog starts: the library's names are listed and the position of the slot given
    // (counted as a list position) is selected, then shown as a selection change shows it.
    void Start();
    // Fills the list from the library; true when all 200 index entries were read.
    bool ListSymbolNames(const std::string& libraryPath);
    // The list's selection became position (-1 none): the entry's slot and name are taken and
    // the name field finds its entry again.
    void OnSymbolSelChange(int position);
    // The name field changed: the first entry whose name equals it exactly (letter case
    // included) is selected and its slot taken; none clears the selection and gives slot -1.
    void OnSymbolNameChange(std::string_view utf8);
    // A library chosen in the file dialog: listed, its first entry selected and shown; the
    // folder of the path becomes the start folder.
    void OnChooseLibraryFile(const std::string& path);
    // The graphic list ended with OK on position (-1 none).
    void OnShowSymbolThumbnails(int position);
    // OK: the selected entry's text is taken.
    void Accept();

    // The library slot whose icon the dialog shows, -1 none.
    int IconSlot() const;

private:
    SymbolDialogKind m_kind;
    std::string m_libraryPath;
    std::string m_name;
    std::string m_selectedText;
    int m_slot;
    int m_selection = -1;
    std::vector<SymbolListEntry> m_entries;
    std::string& m_startFolder;
};

} // namespace files
