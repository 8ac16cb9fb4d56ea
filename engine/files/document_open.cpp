/*
 * Opens a native drawing into a document and leaves its state, lock and fonts ready for editing.
 * The work goes through the global drawing state: the steps change it, and it is then stored back
 * into the document. The file is loaded first, a file of zero bytes is set up by its extension,
 * and only then are the header copy and the lock taken. The lock step can delete the file, so it
 * must not run before the load.
 */
#include "engine/files/document_open.h"

#include <algorithm>
#include <initializer_list>
#include <system_error>

#include "engine/files/auto_save_file.h"
#include "engine/files/document_lock.h"
#include "engine/files/file_types.h"
#include "engine/files/path_helpers.h"
#include "engine/model/default_fonts.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "engine/model/new_drawing.h"

namespace files {
namespace {

// Extensions whose documents hold no lock: spreadsheets and PDF files are read through other
// roads, auto-save and symbol-library files are not the document's own file.
constexpr std::string_view UnlockedExtensions[] = {"PDF", "XLS", "XLSX"};

// The extension is expected in upper case, as GetUpperExtension returns it; one match among the
// string ids is enough.
bool MatchesAny(const std::string& extension, std::initializer_list<int> stringIds) {
    return std::any_of(stringIds.begin(), stringIds.end(),
                       [&](int id) { return IsExtensionText(extension, id); });
}

// Each kind's enumerator value is also its index in the words and companions arrays, so a new
// order of the enumerators would mix up the fonts. The face name is demanded by the call but
// dropped here.
void ResetCurrentTextFonts(model::DrawingState& s) {
    constexpr model::DefaultFontKind Kinds[] = {
        model::DefaultFontKind::Font, model::DefaultFontKind::Font2, model::DefaultFontKind::SFont};
    for (model::DefaultFontKind kind : Kinds) {
        int index = static_cast<int>(kind);
        std::string face;
        model::GetDefaultFont(kind, s.document.defaultFonts.words[index],
                              s.document.defaultFonts.companions[index], face);
    }
}

// An older drawing format gets a fresh sheet with its paper at the origin.
void SetUpOlderDrawing(model::DrawingDocument* document) {
    model::InitNewDrawing();
    model::SetUpDrawingSheet(document, model::OriginAtPaperCorner);
    // The kind is set before the state is saved, so that the document's stored copy carries it;
    // the load afterwards makes the global state match that copy.
    model::GlobalDrawingState().document.documentKind = DrawingDocumentKind;
    model::SaveStateToDocument(document);
    model::LoadStateFromDocument(document);
}

// A variant of an older format only gets a fresh drawing state.
void SetUpOlderVariant(model::DrawingDocument* document) {
    model::InitNewDrawing();
    model::SaveStateToDocument(document);
    model::LoadStateFromDocument(document);
}

void SetUpTextDrawing(model::DrawingDocument* document) {
    model::InitNewDrawing();
    model::SetUpDrawingSheet(document, model::OriginAtPaperCorner);
    model::GlobalDrawingState().document.documentKind = DrawingDocumentKind;
    model::SaveStateToDocument(document);
}

void SetUpSymbol(model::DrawingDocument* document) {
    // The scope makes this document's state the global one and stores it back on leaving, so no
    // explicit save follows.
    model::DocumentStateScope scope(document);
    model::InitNewDrawing();
    model::GlobalDrawingState().document.documentKind = SymbolDocumentKind;
}

// A foreign drawing format starts from the sheet and layers the new-drawing dialog last chose.
void SetUpForeignDrawing(model::DrawingDocument* document,
                         const model::DocumentBlock& newDrawingTemplate) {
    // The template is copied before the scope begins, so that the scope works on the template's
    // sheet and layers and not on the document's former state.
    model::CopyDocumentState(*document, newDrawingTemplate);
    model::DocumentStateScope scope(document);
    model::SetUpDrawingSheet(document, model::OriginAtPaperCorner);
    model::GlobalDrawingState().document.documentKind = DrawingDocumentKind;
}

bool IsEmptyRegularFile(const std::filesystem::path& path) {
    // The error_code forms keep a missing or unreadable file from throwing; file_size then returns
    // its maximum value, so the answer is false.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) &&
           std::filesystem::file_size(path, error) == 0 && !error;
}

} // namespace

bool LoadNativeDocument(model::DrawingDocument* document, const std::filesystem::path& path,
                        NativeLoadContext& context) {
    int16_t result = ReadDrawingFile(document, path, context.cam, context.progress, context.fonts);
    // Only this one result stops the load; a cancelled read goes on below like a complete one.
    if (result == DrawingReadFailed) {
        return false;
    }
    model::DrawingState& s = model::GlobalDrawingState();
    s.document.documentKind = DrawingDocumentKind;
    ResetCurrentTextFonts(s);
    model::SaveStateToDocument(document);
    model::LoadStateFromDocument(document);
    return true;
}

// The extension decides first and the open type only fills in for the rest: with open type 11 a
// symbol library still becomes a symbol document, while an extension unknown here gets the foreign
// set-up. On false the document is untouched.
bool PrepareDocumentForOpen(model::DrawingDocument* document, const std::string& path, int openType,
                            const model::DocumentBlock& newDrawingTemplate) {
    std::string extension = GetUpperExtension(path);
    if (MatchesAny(extension, {StandardExtensionText, StandardTwinText, OlderDrawingText,
                               OlderDrawingTwinText})) {
        SetUpOlderDrawing(document);
    } else if (MatchesAny(extension, {StandardVariantText, OlderVariantText})) {
        SetUpOlderVariant(document);
    } else if (MatchesAny(extension, {TextDrawingText, TextDrawingTwinText})) {
        SetUpTextDrawing(document);
    } else if (MatchesAny(extension, {SymbolLibraryText, SymbolLibraryTwinText})) {
        SetUpSymbol(document);
    } else if (MatchesAny(extension, {DxfExtensionText, DxfTwinText, DwgExtensionText, DwgTwinText,
                                      JwwExtensionText, JwwTwinText, SfcExtensionText, SfcTwinText,
                                      P21ExtensionText, P21TwinText, IllustrationText,
                                      IllustrationTwinText, V3ExtensionText, V3TwinText}) ||
               openType == FirstForeignOpenType || openType == LastForeignOpenType) {
        SetUpForeignDrawing(document, newDrawingTemplate);
    } else {
        return false;
    }
    return true;
}

bool TakeOpenLock(const std::string& path, model::DocumentState& document) {
    if (path.empty()) {
        SetNoFileLock(document);
        return false;
    }
    std::string extension = GetUpperExtension(path);
    // Both the extension and the base name must match, so an ordinary backup with the same
    // extension goes on to the normal lock below.
    if (IsExtensionText(extension, BackupExtensionText) &&
        UpperAscii(GetFileBaseName(path)) == HandOverBaseName) {
        SetNoFileLock(document);
        std::error_code ignored;
        // A failed removal is ignored, and the document becomes untitled all the same.
        std::filesystem::remove(path, ignored);
        return true;
    }
    bool unlocked = std::find(std::begin(UnlockedExtensions), std::end(UnlockedExtensions),
                              extension) != std::end(UnlockedExtensions) ||
                    IsExtensionText(extension, AutoSaveExtensionText) ||
                    IsExtensionText(extension, SymbolLibraryText);
    if (unlocked) {
        SetNoFileLock(document);
    } else {
        // A refused lock does not stop the open. It shows only in the state, where fileLockWord
        // stays 0 and fileWord is NoLockHandle, while the unlocked kinds above have the flag 1
        // with no descriptor.
        LockDocumentFile(path, document);
    }
    return false;
}

DocumentOpenResult OpenDrawingDocument(model::DrawingDocument* document, const OpenPlan& plan,
                                       NativeLoadContext& context, int openType,
                                       const model::DocumentBlock& newDrawingTemplate) {
    // Set before the load, so that the test at the end can tell whether a reader left a message of
    // its own.
    document->SetPendingOpenError(-1);
    // Lives until the function returns, so the early returns below store the state back too.
    model::DocumentStateScope scope(document);
    if (!plan.Native()) {
        return {};
    }
    if (!LoadNativeDocument(document, plan.path, context)) {
        // Only the auto-save route moves its file; a drawing that fails to load by another route
        // stays where it is.
        if (plan.route == OpenRoute::AutoSaveBackup) {
            MoveAutoSaveAside(plan.path);
        }
        return {};
    }
    const std::string path = plan.path.string();
    if (IsEmptyRegularFile(plan.path)) {
        // The result is not used: an extension without a set-up keeps the state the load left.
        PrepareDocumentForOpen(document, path, openType, newDrawingTemplate);
    }
    model::DrawingState& s = model::GlobalDrawingState();
    // Copied after the set-up of an empty file, so that the copy holds the header of the fresh
    // sheet in that case.
    s.document.savedHeader = s.document.header;

    DocumentOpenResult result{true, TakeOpenLock(path, s.document)};
    model::ApplyDefaultFonts(document);
    // Still -1 means that no reader left a message; another value is kept for the caller.
    if (document->PendingOpenError() == -1) {
        document->SetPendingOpenError(0);
    }
    return result;
}

} // namespace files
