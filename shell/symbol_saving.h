#pragma once
// The save road of symbol documents: every save of a document that shows a symbol stores its
// drawing into a symbol library, in place into the slot that bears the document's symbol name,
// or into the library and under the name chosen in the save-symbol dialog.

#include <optional>
#include <string>

#include "shell/document_saving.h"

namespace files {
class SymbolCommandHost;
struct SymbolFileSettings;
} // namespace files

namespace shell {

class Document;

// The title of a document without a library yet: its path counts as empty.
inline constexpr std::string_view UntitledSymbolText = "無題のシンボル";

// True for a document that shows a symbol (drawing kind 2).
bool IsSymbolDocument(Document& document);

// The symbol name a document shows in its title, as its last store or open set it; nullopt when
// the title carries none.
std::optional<std::string> SymbolNameOf(const Document& document);

struct SymbolSaveOptions {
    bool askBeforeOverwrite = true; // [SaveOption] "Upsavecm"
    bool fullPathTitle = false;     // [Condition] "FullPathTitle"
};

// Saves the symbol document (its state in its block) by kind: Save stores in place when the
// document has a library and a symbol name, into the first slot whose name equals it (nothing
// when none does); SaveAs, and Save of a document without either, run the save-symbol dialog on
// "SBLFilePack", which a confirmed library and name update even when the store then fails. A new
// name goes into the library's first free slot; a full library refuses it with a message. After a
// store the document is not modified, its path is the library (not for the recent-file list) and
// its title names the symbol as stored. 1 when a symbol was stored, 0 otherwise (the document
// keeps its modified flag, path and title).
int SaveSymbolCommand(Document& document, SaveKind kind, files::SymbolFileSettings& settings,
                      files::SymbolCommandHost& host, const SymbolSaveOptions& options);

} // namespace shell
