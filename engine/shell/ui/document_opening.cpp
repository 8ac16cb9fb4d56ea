/*
 * Makes new drawings and opens files as documents, choosing the reader by the file's name. Both
 * readers start from a fresh document, work through the one global drawing state, and store that
 * state back into the document before it is handed out or dropped. A complete read then passes
 * through FinishOpen, which sets the baseline for later changes. A failed open returns a result
 * without a document, with a message id where there is a reason to show. Since the global state is
 * overwritten on the way, a caller with another drawing loaded there must save it first.
 */
#include "engine/shell/ui/document_opening.h"

#include <system_error>

#include "engine/files/drawing_file.h"
#include "engine/model/drawing_state.h"
#include "engine/shell/document_rules.h"
#include "engine/shell/shell_texts.h"
#include "exchange/simple/dxf_header_extents.h"
#include "exchange/simple/dxf_r12_reader.h"
#include "exchange/simple/dxf_read_options.h"

namespace shell {

namespace fs = std::filesystem;

namespace {

void CopyCam(const files::CamParameterTables& from, CamOutputParams& to) {
    to.integers = from.integers;
    to.reals = from.reals;
}

files::CamParameterTables CamTables(const CamOutputParams& cam) {
    files::CamParameterTables tables;
    tables.integers = cam.integers;
    tables.reals = cam.reals;
    return tables;
}

// After a complete read: the header becomes the saved header copy, nothing is modified yet.
void FinishOpen(Document& document) {
    // The header copy is made in the global state, so the document is loaded into it and stored
    // back; storing only the first half would lose the copy.
    model::LoadStateFromDocument(&document);
    model::DrawingState& state = model::GlobalDrawingState();
    state.document.savedHeader = state.document.header;
    model::SaveStateToDocument(&document);
    document.ClearModified();
}

OpenResult Refused(int messageId, std::string detail = {}) {
    OpenResult result;
    result.messageId = messageId;
    result.messageDetail = std::move(detail);
    return result;
}

OpenResult OpenNative(const fs::path& path, const model::FontCatalog& fonts, bool fullPathTitle) {
    std::unique_ptr<Document> document = NewDrawingDocument();
    if (!document) {
        return {};
    }
    // -1 marks an open in progress. It becomes 0 at the end only if it is still -1, so an error
    // recorded in between survives.
    document->SetPendingOpenError(-1);
    // The reader works on a copy of the CAM tables, which goes back into the document only after a
    // complete read.
    files::CamParameterTables cam = CamTables(document->Cam());
    files::SilentReadProgress progress;
    const int16_t read = files::OpenDrawingFile(document.get(), path, cam, progress, fonts);
    const std::string extension = UpperExtension(path.string());
    if (read != files::DrawingReadComplete) {
        model::SaveStateToDocument(document.get());
        if (extension == "BPS") {
            // A backup that cannot be read is renamed out of the way. The message names the new
            // path, or the original one when the rename failed.
            fs::path aside = AsideName(path);
            std::error_code error;
            fs::rename(path, aside, error);
            return Refused(BackupMovedAsideText, error ? path.string() : aside.string());
        }
        return {};
    }
    model::SaveStateToDocument(document.get());
    CopyCam(cam, document->Cam());
    FinishOpen(*document);
    const FileLockRule lock = FileLockRuleFor(path.string());
    document->SetNoFileLock(lock != FileLockRule::Lock);
    // A hand-over file is deleted only here, after a complete read; a failed read has already
    // returned and leaves it on disk. A failed deletion does not fail the open.
    if (lock == FileLockRule::NoLockDeleteAfterRead) {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    document->SetPathName(path, true, fullPathTitle);
    if (document->PendingOpenError() == -1) {
        document->SetPendingOpenError(0);
    }
    OpenResult result;
    result.document = std::move(document);
    return result;
}

OpenResult OpenDxf(const fs::path& path) {
    std::unique_ptr<Document> document = NewDrawingDocument();
    if (!document) {
        return {};
    }
    model::LoadStateFromDocument(document.get());
    exchange::DxfExtentsResult extents;
    exchange::DxfImportSheet sheet;
    // The extents pass comes first and shares its sheet with the entity read. If it fails, the
    // second pass is skipped and its code falls through to the check below.
    int16_t result = exchange::ReadDxfExtents(path.string(), true, extents, sheet);
    if (result == exchange::DxfExtentsDone) {
        result = exchange::ReadDxfR12(nullptr, path.string(), {}, sheet);
    }
    model::SaveStateToDocument(document.get());
    if (result != exchange::DxfReadDone) {
        return Refused(OpenFailedText, path.string());
    }
    FinishOpen(*document);
    // The drawing is new: it has no file of its own until it is saved under a name.
    document->SetTitle(path.filename().string());
    OpenResult opened;
    opened.document = std::move(document);
    return opened;
}

} // namespace

// Returns null when the document could not be created, before the global drawing state is touched.
// The modified mark is cleared last, so that setting up the sheet does not count as an edit.
std::unique_ptr<Document> NewDrawingDocument() {
    auto document = std::make_unique<Document>();
    if (!document->Created()) {
        return nullptr;
    }
    model::InitNewDrawing();
    model::SetUpDrawingSheet(document.get(), model::OriginAtPaperCorner);
    model::SaveStateToDocument(document.get());
    document->ClearModified();
    return document;
}

OpenResult OpenDrawingDocument(const fs::path& path, const model::FontCatalog& fonts,
                               bool fullPathTitle) {
    switch (OpenRouteFor(path.string())) {
    case OpenRoute::NativeDrawing:
        return OpenNative(path, fonts, fullPathTitle);
    case OpenRoute::DxfImport:
        return OpenDxf(path);
    case OpenRoute::NotYetSupported:
        break;
    }
    // Spreadsheets get a message of their own without a path; other names without a reader, such
    // as "a.dwg", are refused with their path.
    const std::string extension = UpperExtension(path.string());
    if (extension == "XLS" || extension == "XLSX") {
        return Refused(SpreadsheetNotSupportedText);
    }
    return Refused(FormatNotYetOpenableText, path.string());
}

// Appends to the whole name and counts up until one is free: "a.bps" gives "a.bps.unreadable",
// then "a.bps.unreadable1". If the existence check itself fails, it reports false and the loop
// ends with the current name.
fs::path AsideName(const fs::path& path) {
    fs::path aside = path;
    aside += ".unreadable";
    std::error_code error;
    for (int number = 1; fs::exists(aside, error); ++number) {
        aside = path;
        aside += ".unreadable" + std::to_string(number);
    }
    return aside;
}

} // namespace shell
