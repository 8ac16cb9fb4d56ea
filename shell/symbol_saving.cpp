/*
 * Stores a symbol document's drawing in a symbol library and then brings the document's path,
 * title and modified flag into line with what was stored. SaveSymbolCommand chooses between saving
 * in place and asking through the dialog. Both ways go through StoreSymbol and, only if that
 * succeeds, through TakeStoredSymbol. Names are UTF-8 in the document and the dialog but code page
 * 932 in the library, so they are converted on the way in and out.
 */
#include "shell/symbol_saving.h"

#include "engine/files/document_open.h"
#include "engine/files/symbol_commands.h"
#include "engine/files/symbol_dialog.h"
#include "engine/files/symbol_library.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "platform/cp932.h"
#include "shell/shell_document.h"

namespace shell {

namespace fs = std::filesystem;

namespace {

// Stores the document's drawing (its paper, base point (0, 0)) as the symbol name (code page 932)
// in the slot; the name as stored after a rename in the overwrite dialog.
std::optional<std::string> StoreSymbol(Document& document, const fs::path& library,
                                       const std::string& name, int slot,
                                       files::SymbolCommandHost& host,
                                       const SymbolSaveOptions& options) {
    int16_t result = files::SymbolNotRegistered;
    {
        // The paper limits below come from the global drawing state, so they are read inside the
        // scope made for this document.
        model::DocumentStateScope scope(&document);
        const model::WindowLimits& paper = model::GlobalDrawingState().document.paperLimits;
        const files::SymbolSource source{
            paper.x0, paper.y0, paper.x1, paper.y1, 0, 0, options.askBeforeOverwrite};
        result = files::RegisterSymbol(library, name, slot, source, host.Prompts());
    }
    // Every other result becomes nullopt, on which both callers return 0 before they touch the
    // document.
    if (result != files::SymbolRegistered) {
        return std::nullopt;
    }
    std::string stored;
    // The name is read back from the slot because it can differ from the one passed in. If the
    // read yields nothing, the requested name stands in.
    if (files::ReadSymbolName(library, slot, stored) == 0) {
        stored = name;
    }
    return platform::Cp932ToUtf8Lossy(stored);
}

// Call this only after a successful store, since it drops the modified flag.
void TakeStoredSymbol(Document& document, const fs::path& library, const std::string& name,
                      files::SymbolCommandHost& host, const SymbolSaveOptions& options) {
    document.ClearModified();
    // The flag is cleared before this line because the button takes its state from it.
    host.EnableSaveButton(document.IsModified());
    document.SetPathName(library, false, options.fullPathTitle);
    // The suffix is set last, after SetPathName has applied the path's title rules. It is also the
    // key by which the next in-place save finds the slot.
    document.SetTitleSuffix(name);
}

// The library's first free slot, which for the libraries this program writes is the count of
// used slots; SymbolSlotCount for a full library, 0 for one that does not exist yet or cannot be
// read (the registration reports that).
int FirstFreeSlot(const fs::path& library) {
    const std::optional<files::SymbolIndex> index = files::ReadSymbolIndex(library);
    if (!index) {
        return 0;
    }
    for (int slot = 0; slot < files::SymbolSlotCount; ++slot) {
        // The lowest empty slot wins: with 0 to 4 used the result is 5, but an empty slot 2 would
        // be taken first.
        if ((*index)[slot].Empty()) {
            return slot;
        }
    }
    return files::SymbolSlotCount;
}

int SaveInPlace(Document& document, const fs::path& library, const std::string& name,
                files::SymbolCommandHost& host, const SymbolSaveOptions& options) {
    // The strict conversion is used for the lookup: a name that code page 932 cannot hold ends the
    // save with 0 instead of matching an altered name.
    const std::optional<std::string> cp932 = platform::Utf8ToCp932(name);
    const int16_t slot = cp932 ? files::FindSymbol(library, *cp932) : int16_t{-1};
    if (slot < 0) {
        return 0;
    }
    const std::optional<std::string> stored =
        StoreSymbol(document, library, *cp932, slot, host, options);
    if (!stored) {
        return 0;
    }
    TakeStoredSymbol(document, library, *stored, host, options);
    return 1;
}

int SaveThroughDialog(Document& document, files::SymbolFileSettings& settings,
                      files::SymbolCommandHost& host, const SymbolSaveOptions& options) {
    files::SymbolDialogModel dialog(files::SymbolDialogKind::Save, settings.filePack, 0,
                                    settings.pathPack);
    bool ok = false;
    // The dialog comes back while it is confirmed without a library or a name, so only a cancel or
    // a complete answer leaves the loop.
    do {
        ok = host.RunSymbolDialog(dialog);
    } while (ok && (dialog.LibraryPath().empty() || dialog.Name().empty()));
    if (!ok) {
        return 0;
    }
    settings.filePack = files::CutSymbolSetting(dialog.LibraryPath());
    const fs::path library = dialog.LibraryPath();
    // A negative slot means that the dialog named no existing one. For a full library the number
    // passed on is SymbolSlotCount, one past the last slot, which the registration has to refuse.
    const int slot = dialog.Slot() >= 0 ? dialog.Slot() : FirstFreeSlot(library);
    // The name may be altered or shortened here, which is one more reason why the title takes the
    // stored name and not the dialog's.
    const std::string cp932 = platform::Utf8ToCp932Lossy(dialog.Name(), files::SymbolNameChars);
    const std::optional<std::string> stored =
        StoreSymbol(document, library, cp932, slot, host, options);
    if (!stored) {
        return 0;
    }
    TakeStoredSymbol(document, library, *stored, host, options);
    return 1;
}

} // namespace

bool IsSymbolDocument(Document& document) {
    // Reads the document's own block, not the global drawing state, so the block has to be up to
    // date.
    return document.Context().block.state.documentKind == files::SymbolDocumentKind;
}

std::optional<std::string> SymbolNameOf(const Document& document) {
    return document.TitleSuffix();
}

int SaveSymbolCommand(Document& document, SaveKind kind, files::SymbolFileSettings& settings,
                      files::SymbolCommandHost& host, const SymbolSaveOptions& options) {
    files::BeginSymbolDialog(host, static_cast<int>(kind));
    // The save runs with no mode at all; the mode word comes back with the prompt bar.
    model::GlobalDrawingState().modeWord = 0;
    std::string library = document.Path().string();
    // The placeholder text is not a library path. Left in place, it would send a Save to a library
    // of that name.
    if (library == UntitledSymbolText) {
        library.clear();
    }
    const std::optional<std::string> name = SymbolNameOf(document);
    // An in-place save that finds no slot returns 0 and does not fall back to the dialog.
    const int result = kind != SaveKind::SaveAs && !library.empty() && name
                           ? SaveInPlace(document, library, *name, host, options)
                           : SaveThroughDialog(document, settings, host, options);
    // Pairs with BeginSymbolDialog above. Both ways of saving return to this point, whether they
    // stored, failed or were cancelled.
    files::EndSymbolDialog(host);
    return result;
}

} // namespace shell
