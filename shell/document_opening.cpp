#include "shell/document_opening.h"

#include <optional>
#include <system_error>

#include "engine/files/auto_save_file.h"
#include "engine/files/document_lock.h"
#include "engine/files/document_open.h"
#include "engine/files/drawing_file.h"
#include "engine/files/file_types.h"
#include "engine/files/path_helpers.h"
#include "engine/input/busy_dialogs.h"
#include "engine/model/drawing_state.h"
#include "engine/model/new_drawing.h"
#include "engine/settings/shell_texts.h"
#include "exchange/dxf12/dxf_header_extents.h"
#include "exchange/dxf12/dxf_r12_reader.h"
#include "exchange/dxf12/dxf_read_options.h"
#include "exchange/dxf12/dxf_sheet_fit.h"
#include "shell/auto_save.h"
#include "shell/document_rules.h"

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
    model::LoadStateFromDocument(&document);
    model::DrawingState& state = model::GlobalDrawingState();
    state.document.savedHeader = state.document.header;
    model::SaveStateToDocument(&document);
    document.ClearModified();
}

// A native read under the file-read busy dialog, when the caller gave one.
class DialogRead {
public:
    explicit DialogRead(ReadBusyDialog* reading) : m_reading(reading) {
        if (m_reading != nullptr) {
            m_reading->busy.ShowFileReadBusyDialog();
        }
    }
    ~DialogRead() { End(); }
    DialogRead(const DialogRead&) = delete;
    DialogRead& operator=(const DialogRead&) = delete;

    files::ReadProgress& Progress() {
        return m_reading != nullptr ? m_reading->progress : m_silent;
    }
    // Closes the dialog; true when the user cancelled the read.
    bool End() {
        if (m_reading == nullptr) {
            return false;
        }
        const bool cancelled = m_reading->busy.EndBusyDialog() != 0;
        m_reading = nullptr;
        return cancelled;
    }

private:
    ReadBusyDialog* m_reading;
    files::SilentReadProgress m_silent;
};

// The DXF reader's progress shown on the file-read busy dialog.
class DxfDialogProgress final : public exchange::DxfProgressReporter {
public:
    DxfDialogProgress(files::ReadProgress& progress, model::DrawingDocument* document)
        : m_progress(progress), m_document(document) {}

    bool ReportProgress(uint64_t position, uint64_t fileSize) override {
        m_progress.DrawProgressBar(fileSize, position);
        m_progress.YieldToMessagesKeepDocument(m_document);
        return m_progress.BusyNotCancelled();
    }

private:
    files::ReadProgress& m_progress;
    model::DrawingDocument* m_document;
};

// A cancelled open keeps nothing: the lock the open took on the file goes with the document.
void DropCancelledOpen(Document& document) {
    model::LoadStateFromDocument(&document);
    files::UnlockDocumentFile(model::GlobalDrawingState().document);
    model::SaveStateToDocument(&document);
}

OpenResult Refused(int messageId, std::string detail = {}) {
    OpenResult result;
    result.messageId = messageId;
    result.messageDetail = std::move(detail);
    return result;
}

// The hand-over file ("$O$U$T$.ZM~" or "$O$U$T$.VK~") is a native drawing under another name:
// read it, delete it, and leave the document untitled and unlocked.
OpenResult OpenHandOver(const fs::path& path, const model::FontCatalog& fonts,
                        ReadBusyDialog* reading) {
    std::unique_ptr<Document> document = NewDrawingDocument();
    if (!document) {
        return {};
    }
    files::CamParameterTables cam = CamTables(document->Cam());
    DialogRead dialog(reading);
    const int16_t read =
        files::OpenDrawingFile(document.get(), path, cam, dialog.Progress(), fonts);
    const bool cancelled = dialog.End();
    model::SaveStateToDocument(document.get());
    // The file stays for another try unless it was read whole.
    if (read != files::DrawingReadComplete || cancelled) {
        return {};
    }
    CopyCam(cam, document->Cam());
    FinishOpen(*document);
    model::LoadStateFromDocument(document.get());
    files::SetNoFileLock(model::GlobalDrawingState().document);
    model::SaveStateToDocument(document.get());
    document->SetNoFileLock(true);
    std::error_code ignored;
    fs::remove(path, ignored);
    document->SetPathName(path, false, false);
    OpenResult result;
    result.document = std::move(document);
    return result;
}

// The open of the file subsystem takes "$O$U$T$.VK~" for the hand-over file too and deletes it
// even after a cancelled read; both spellings are read here, where the file goes only once it
// was read whole.
bool IsEitherHandOverFile(const std::string& path) {
    return IsHandOverFile(path) ||
           (files::UpperAscii(files::GetFileBaseName(path)) == files::HandOverBaseName &&
            files::IsExtensionText(files::GetUpperExtension(path), files::BackupExtensionText));
}

OpenResult OpenNative(const fs::path& path, const model::FontCatalog& fonts, bool fullPathTitle,
                      ReadBusyDialog* reading) {
    if (IsEitherHandOverFile(path.string())) {
        return OpenHandOver(path, fonts, reading);
    }
    std::unique_ptr<Document> document = NewDrawingDocument();
    if (!document) {
        return {};
    }
    files::CamParameterTables cam = CamTables(document->Cam());
    DialogRead dialog(reading);
    files::NativeLoadContext context{cam, dialog.Progress(), fonts};
    model::LoadStateFromDocument(document.get());
    const model::DocumentBlock newDrawing = document->Context().block;
    const files::DocumentOpenResult opened = files::OpenDrawingDocument(
        document.get(), path.string(), context, files::SingleTypeOpenFilter, newDrawing);
    // The file reader counts a cancelled read as loaded with what it read so far; a document
    // holding part of its file would be saved over the whole one, so it is not kept.
    if (dialog.End()) {
        DropCancelledOpen(*document);
        return {};
    }
    if (!opened.opened) {
        std::error_code error;
        if (files::IsExtensionText(files::GetUpperExtension(path.string()),
                                   files::AutoSaveExtensionText) &&
            !fs::exists(path, error)) {
            return Refused(settings::BackupMovedAsideText, path.string());
        }
        return {};
    }
    CopyCam(cam, document->Cam());
    document->ClearModified();
    model::LoadStateFromDocument(document.get());
    document->SetNoFileLock(model::GlobalDrawingState().document.fileWord == files::NoLockHandle);
    model::SaveStateToDocument(document.get());
    document->SetPathName(opened.untitled ? fs::path() : path, !opened.untitled, fullPathTitle);
    OpenResult result;
    result.document = std::move(document);
    return result;
}

OpenResult OpenDxf(const fs::path& path, const OpenOptions& options) {
    std::unique_ptr<Document> document = NewDrawingDocument();
    if (!document) {
        return {};
    }
    model::LoadStateFromDocument(document.get());
    exchange::DxfExtentsResult extents;
    exchange::DxfImportSheet sheet;
    int16_t result = exchange::ReadDxfExtents(path.string(), true, extents, sheet);
    if (result == exchange::DxfExtentsDone) {
        DialogRead dialog(options.reading);
        DxfDialogProgress progress(dialog.Progress(), document.get());
        result = exchange::ReadDxfR12(&progress, path.string(), options.dxf, sheet);
        if (dialog.End() && result == exchange::DxfReadDone) {
            result = exchange::DxfReadCancelled;
        }
    }
    if (result == exchange::DxfReadCancelled) {
        // The reader took its elements back out; the new drawing goes with nothing to keep.
        model::SaveStateToDocument(document.get());
        return {};
    }
    if (result == exchange::DxfReadDone && options.fullScale) {
        exchange::FitSheetToImportedDrawing();
    }
    model::SaveStateToDocument(document.get());
    if (result != exchange::DxfReadDone) {
        return Refused(settings::OpenFailedText, path.string());
    }
    FinishOpen(*document);
    // The drawing is new: it has no file of its own until it is saved under a name.
    document->SetTitle(path.filename().string());
    OpenResult opened;
    opened.document = std::move(document);
    return opened;
}

} // namespace

std::unique_ptr<Document> NewDrawingDocument() {
    auto document = std::make_unique<Document>();
    if (!document->Created()) {
        return nullptr;
    }
    model::InitNewDrawing();
    model::SetUpDrawingSheet(document.get(), model::OriginAtPaperCorner);
    // The state the document was made from may still name another document's lock; closing
    // this one must never close that.
    files::SetNoFileLock(model::GlobalDrawingState().document);
    model::SaveStateToDocument(document.get());
    document->ClearModified();
    return document;
}

OpenResult OpenDrawingDocument(const fs::path& path, const model::FontCatalog& fonts,
                               const OpenOptions& options) {
    switch (OpenRouteFor(path.string())) {
    case OpenRoute::NativeDrawing:
        return OpenNative(path, fonts, options.fullPathTitle, options.reading);
    case OpenRoute::DxfImport:
        return OpenDxf(path, options);
    case OpenRoute::NotYetSupported:
        break;
    }
    const std::string extension = files::GetUpperExtension(path.string());
    if (extension == "XLS" || extension == "XLSX") {
        return Refused(settings::SpreadsheetNotSupportedText);
    }
    return Refused(settings::FormatNotYetOpenableText, path.string());
}

OpenResult RecoverAutoSaveDocument(const fs::path& autoSaveFile, const model::FontCatalog& fonts,
                                   ReadBusyDialog* reading) {
    const std::optional<files::AutoSaveOrigin> origin = files::ReadAutoSaveOrigin(autoSaveFile);
    OpenResult result = OpenNative(autoSaveFile, fonts, false, reading);
    if (!result.document) {
        return result;
    }
    Document& document = *result.document;
    const std::string originPath = origin ? origin->documentPath : std::string();
    if (origin &&
        (origin->kind == files::DrawingDocumentKind || origin->kind == files::SymbolDocumentKind)) {
        model::LoadStateFromDocument(&document);
        model::GlobalDrawingState().document.originMode = origin->kind;
        model::SaveStateToDocument(&document);
    }
    document.SetPathName(originPath, false, false);
    document.SetTitle(RecoveredTitle(originPath));
    document.SetAutoSavePath(autoSaveFile);
    document.SetModified();
    return result;
}

} // namespace shell
