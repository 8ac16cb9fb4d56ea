/*
 * Holds a symbol name in CP932 and exchanges it with the dialog as UTF-8. FitsName tests a text
 * without storing it, while Accept makes the same test and then replaces the name.
 */
#include "engine/input/symbol_overwrite_dialog.h"

#include <optional>

#include "platform/cp932.h"

namespace input {

SymbolOverwriteDialogModel::SymbolOverwriteDialogModel(std::string libraryPath, std::string name,
                                                       int16_t slot)
    : m_libraryPath(std::move(libraryPath)), m_name(std::move(name)), m_slot(slot) {}

std::string SymbolOverwriteDialogModel::FieldText() const {
    return platform::Cp932ToUtf8Lossy(m_name);
}

bool SymbolOverwriteDialogModel::FitsName(std::string_view utf8) {
    const std::optional<std::string> cp932 = platform::Utf8ToCp932(utf8);
    return cp932 && cp932->size() <= SymbolNameBytes;
}

bool SymbolOverwriteDialogModel::Accept(std::string_view utf8) {
    const std::optional<std::string> cp932 = platform::Utf8ToCp932(utf8);
    // The limit counts CP932 bytes, not characters; on refusal the earlier name stays.
    if (!cp932 || cp932->size() > SymbolNameBytes) {
        return false;
    }
    m_name = *cp932;
    return true;
}

} // namespace input
