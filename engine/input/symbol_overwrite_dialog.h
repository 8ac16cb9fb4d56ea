#pragma once
// The logic of the symbol overwrite dialog "シンボル上書き保存": before a symbol replaces the one
// in an occupied slot of a library, the user sees the slot's icon and the library and may give
// the new symbol another name. Names are stored in code page 932 and take at most 12 bytes
// there; the dialog edits them in UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

namespace input {

inline constexpr std::string_view SymbolOverwriteTitle = "シンボル上書き保存";
inline constexpr std::string_view SymbolOverwriteLabel = "上書きシンボル名";
inline constexpr size_t SymbolNameBytes = 12;

class SymbolOverwriteDialogModel {
public:
    // name: code page 932.
    SymbolOverwriteDialogModel(std::string libraryPath, std::string name, int16_t slot);

    const std::string& LibraryPath() const { return m_libraryPath; }
    int16_t Slot() const { return m_slot; }
    // The name as the field shows it (UTF-8).
    std::string FieldText() const;

    // Whether the field may hold the text: its code page 932 form fits 12 bytes. A character
    // without a code page 932 form is refused too, since the library could not store it.
    static bool FitsName(std::string_view utf8);

    // OK: the field's text becomes the name; false (nothing changes) for a text that does not
    // fit.
    bool Accept(std::string_view utf8);
    // The name to hand back (code page 932): the edited one after OK, else the one given.
    const std::string& Name() const { return m_name; }

private:
    std::string m_libraryPath;
    std::string m_name;
    int16_t m_slot;
};

} // namespace input
