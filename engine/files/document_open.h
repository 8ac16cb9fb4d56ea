#pragma once
// Opening a document: which files a drawing document accepts, the load of a native drawing into
// the document, the set-up of a document whose file is empty, and the lock taken at the end.
// A drawing document opens only native drawing files ("VKT", the backup and hand-over twin "VK~",
// and auto-save files "BPS"); every other format comes in through the Import command.
//
// The document's open state lives in its part of the drawing state and is swapped with it:
// - the document kind is the origin-mode word: 1 a drawing (paper at the origin), 2 a symbol
//   (paper centred on the origin), 0 neither (an auto-save file that carried no kind);
// - the lock is fileLockWord and fileWord (document_lock.h);
// - the header copy taken at the open is savedHeader, whose sheet scale the save writes in.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/files/drawing_file.h"
#include "engine/files/open_plan.h"
#include "engine/model/drawing_state.h"

namespace model {
class DrawingDocument;
class FontCatalog;
struct DocumentBlock;
struct DocumentState;
} // namespace model

namespace files {

using model::DrawingDocumentKind;
using model::NeitherDocumentKind;
using model::SymbolDocumentKind;

// The base name of the hand-over file "$O$U$T$.VK~", which another program leaves for this one to
// open untitled.
constexpr std::string_view HandOverBaseName = "$O$U$T$";

// What a native load needs of the document and the program around it.
struct NativeLoadContext {
    CamParameterTables& cam; // the document's CAM output parameters
    ReadProgress& progress;  // the file-read busy dialog, shown by the caller
    const model::FontCatalog& fonts;
};

// The load of a native drawing into a document that holds a new drawing (its caller set it up):
// false when the reader failed (it showed its box). A read
// the user cancelled counts as loaded, with the elements read so far. On success the document is
// a drawing, its current text fonts are reset from the default-font settings, and the global
// state holds the document's state.
bool LoadNativeDocument(model::DrawingDocument* document, const std::filesystem::path& path,
                        NativeLoadContext& context);

// Sets up the drawing of a document whose file exists and is empty, by the file's extension:
// older drawing formats get a fresh sheet, foreign drawing formats (and unknown extensions with
// the open type 11 or 12) copy the new-drawing template, an empty symbol library makes a symbol
// document. False when the extension means nothing here.
bool PrepareDocumentForOpen(model::DrawingDocument* document, const std::string& path, int openType,
                            const model::DocumentBlock& newDrawingTemplate);

// The lock step of the open, by the file's base name and extension: no path, auto-save,
// symbol-library, PDF and spreadsheet files hold no lock (flag 1); the hand-over file holds none
// either and is deleted; every other file is locked. True when the file was the hand-over file,
// so the document stays untitled.
bool TakeOpenLock(const std::string& path, model::DocumentState& document);

struct DocumentOpenResult {
    bool opened = false;
    bool untitled = false; // the hand-over file: no path, the untitled name as title
};

// The open of a drawing document by its plan, everything but the framework's part (title,
// modified flag, buttons), into a document that holds a new drawing: refuses routes the native
// reader does not take silently; loads the file; an auto-save file that
// fails to load is moved aside (MoveAutoSaveAside), never deleted; an empty file is set up by
// PrepareDocumentForOpen with openType; then the header copy, the lock and the default fonts.
// The document's pending open error is -1 while the open runs and 0 afterwards unless a reader
// left a message there. The document's drawing is the global state while the open runs and is
// stored back into the document whichever way the open ends.
DocumentOpenResult OpenDrawingDocument(model::DrawingDocument* document, const OpenPlan& plan,
                                       NativeLoadContext& context, int openType,
                                       const model::DocumentBlock& newDrawingTemplate);

} // namespace files
