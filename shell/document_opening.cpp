#include "shell/document_opening.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/files/auto_save_file.h"
#include "engine/files/document_lock.h"
#include "engine/files/document_open.h"
#include "engine/files/drawing_file.h"
#include "engine/files/file_types.h"
#include "engine/files/new_drawing.h"
#include "engine/files/open_plan.h"
#include "engine/files/path_helpers.h"
#include "engine/files/symbol_library.h"
#include "engine/input/busy_dialogs.h"
#include "engine/model/default_fonts.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "engine/model/new_drawing.h"
#include "engine/settings/dialog_texts.h"
#include "engine/settings/shell_texts.h"
#include "exchange/bridge/dwg_placement.h"
#include "exchange/bridge/exchange_bridge.h"
#include "exchange/dxf12/dxf_header_extents.h"
#include "exchange/dxf12/dxf_r12_reader.h"
#include "print/pdf_page_import.h"
#include "shell/auto_save.h"
#include "shell/document_rules.h"

namespace shell {

namespace fs = std::filesystem;

namespace {

// After a complete read: the header becomes the saved header copy, nothing is modified yet.
void FinishOpen(Document& document) {
    {
        model::DocumentStateScope scope(&document);
        model::DrawingState& state = model::GlobalDrawingState();
        state.document.savedHeader = state.document.header;
    }
    document.ClearModified();
}

// A new document that starts from the new-drawing settings: the template of the last confirmed
// new drawing dialog, or without one the defaults of a new drawing (the default header, the base
// layer names and the titles). Nothing of the drawing loaded before it comes along, so an open's
// reader fills a clean drawing. The default fonts only where no file read follows that applies
// them. Null when the drawing could not be made (the error box has been shown). A symbol's sheet
// is centred on the origin.
std::unique_ptr<Document> MakeDocument(bool defaultFonts,
                                       int16_t originMode = model::OriginAtPaperCorner) {
    auto document = std::make_unique<Document>();
    if (!document->Created()) {
        return nullptr;
    }
    {
        model::DocumentStateScope scope(document.get());
        model::ClearDocumentWorkingValues();
        model::InitNewDrawing();
        if (const std::optional<files::NewDrawingTemplate>& from =
                files::NewDrawingTemplateStore()) {
            files::ApplyNewDrawingTemplate(*from, *document);
        } else {
            model::SetDrawingDefaults();
        }
        if (defaultFonts) {
            model::SetUpDrawingSheet(document.get(), originMode);
        } else {
            model::SetUpSheet(originMode);
        }
        model::GlobalDrawingState().document.documentKind = files::DrawingDocumentKind;
        // The state the document was made from may still name another document's lock; closing
        // this one must never close that.
        files::SetNoFileLock(model::GlobalDrawingState().document);
    }
    document->ClearModified();
    return document;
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

// A cancelled open keeps nothing: the lock the open took on the file goes with the document.
void DropCancelledOpen(Document& document) {
    model::DocumentStateScope scope(&document);
    files::UnlockDocumentFile(model::GlobalDrawingState().document);
}

OpenResult Refused(int messageId, std::string detail = {}) {
    OpenResult result;
    result.messageId = messageId;
    result.messageDetail = std::move(detail);
    return result;
}

// The hand-over file is a native drawing under another name: read it, delete it, and leave the
// document untitled and unlocked. The file stays for another try unless it was read whole.
OpenResult OpenHandOver(const files::OpenPlan& plan, const model::FontCatalog& fonts,
                        ReadBusyDialog* reading) {
    std::unique_ptr<Document> document = MakeDocument(true);
    if (!document) {
        return {};
    }
    files::CamParameterTables cam = document->Cam();
    {
        DialogRead dialog(reading);
        model::DocumentStateScope scope(document.get());
        const int16_t read =
            files::ReadDrawingFile(document.get(), plan.path, cam, dialog.Progress(), fonts);
        if (dialog.End() || read != files::DrawingReadComplete) {
            return {};
        }
    }
    document->Cam() = cam;
    FinishOpen(*document);
    {
        model::DocumentStateScope scope(document.get());
        files::SetNoFileLock(model::GlobalDrawingState().document);
    }
    document->SetNoFileLock(true);
    std::error_code ignored;
    fs::remove(plan.path, ignored);
    document->SetPathName(plan.path, false, false);
    OpenResult result;
    result.document = std::move(document);
    return result;
}

OpenResult OpenNative(const files::OpenPlan& plan, const model::FontCatalog& fonts,
                      bool fullPathTitle, ReadBusyDialog* reading) {
    std::unique_ptr<Document> document = MakeDocument(false);
    if (!document) {
        return {};
    }
    files::CamParameterTables cam = document->Cam();
    DialogRead dialog(reading);
    files::NativeLoadContext context{cam, dialog.Progress(), fonts};
    const model::DocumentBlock newDrawing = document->Context().block;
    const files::DocumentOpenResult opened = files::OpenDrawingDocument(
        document.get(), plan, context, files::SingleTypeOpenFilter, newDrawing);
    // The file reader counts a cancelled read as loaded with what it read so far; a document
    // holding part of its file would be saved over the whole one, so it is not kept.
    if (dialog.End()) {
        DropCancelledOpen(*document);
        return {};
    }
    if (!opened.opened) {
        std::error_code error;
        if (plan.route == files::OpenRoute::AutoSaveBackup && !fs::exists(plan.path, error)) {
            return Refused(settings::BackupMovedAsideText, plan.path.string());
        }
        return {};
    }
    document->Cam() = cam;
    document->ClearModified();
    document->SetNoFileLock(document->Context().block.state.fileWord == files::NoLockHandle);
    document->SetPathName(opened.untitled ? fs::path() : plan.path, !opened.untitled,
                          fullPathTitle);
    OpenResult result;
    result.document = std::move(document);
    return result;
}

// The whole read's result for a failed read of the header.
int16_t ExtentsFailure(int16_t result) {
    switch (result) {
    case exchange::DxfExtentsNotDxf:
        return exchange::DxfReadNotDxf;
    case exchange::DxfExtentsCutOff:
        return exchange::DxfReadCutOff;
    case exchange::DxfExtentsBinary:
        return exchange::DxfReadBinaryDxf;
    default:
        return exchange::DxfReadFailed;
    }
}

// The bridge's progress target of a read under the busy dialog; none without one.
exchange::ExchangeProgressTarget ProgressTarget(const OpenOptions& options,
                                                model::DrawingDocument* document) {
    return {options.reading != nullptr ? &options.reading->busy : nullptr, document};
}

// The bridge's import under the file-read busy dialog; the new drawing is dropped on a cancel,
// whatever the reader had read.
// A file whose reading runs out of memory ends that read with the memory box; the drawings that
// are open, and the program, go on.
int16_t ImportUnderDialog(const exchange::ImportRequest& request, const OpenOptions& options) {
    DialogRead dialog(options.reading);
    int16_t result = exchange::ExchangeFailed;
    try {
        result = exchange::ImportExchangeFile(request);
    } catch (const std::bad_alloc&) {
        result = files::NoMemoryError;
    }
    if (dialog.End() && result == exchange::ExchangeDone) {
        result = exchange::ExchangeCancelled;
    }
    return result;
}

// Why a DXF read failed.
std::string_view DxfFailureReason(int16_t result) {
    switch (result) {
    case exchange::DxfReadBinaryDxf:
        return settings::ShellText(settings::BinaryDxfText);
    case exchange::DxfReadNotDxf:
        return settings::ShellText(settings::NotDxfFileText);
    case exchange::DxfReadCutOff:
        return settings::ShellText(settings::DxfCutOffText);
    case exchange::DxfReadNestingTooDeep:
        return settings::ShellText(settings::DxfNestingTooDeepText);
    case exchange::DxfReadDrawingFull:
        return settings::ShellText(settings::DxfDrawingFullText);
    case exchange::DxfReadTooMuchWork:
        return settings::ShellText(settings::DxfTooMuchWorkText);
    case files::NoMemoryError:
        return settings::DialogText(settings::ErrorCodeTextId(files::NoMemoryError));
    default:
        return {};
    }
}

// Why a DWG or DXF read failed, as the line before the path; empty when there is nothing more
// to say than that the file could not be opened.
std::string FailureReason(int16_t result, const exchange::ImportReport& report) {
    if (!report.refusedRelease.empty()) {
        return settings::FormatShellText(settings::DwgReleaseNotReadText, report.refusedRelease);
    }
    return std::string(DxfFailureReason(result));
}

// "HATCH 12, IMAGE 1 ...": the kinds passed over with their counts; empty when there were none.
std::string KindsNotReadNote(const exchange::DxfSkippedKinds& kinds) {
    if (kinds.empty()) {
        return {};
    }
    const std::string list = KindsLeftOutList(kinds);
    std::string text(settings::ShellText(settings::DxfKindsNotReadText));
    size_t slot = text.find("%s");
    return text.substr(0, slot) + list + text.substr(slot + 2);
}

// The prompt of a DWG open that left damaged records out, with their count; empty for none.
std::string RecordsLeftOutNote(const exchange::ImportReport& report) {
    return report.damagedRecords > 0
               ? settings::FormatShellText(settings::DwgRecordsLeftOutText,
                                           std::to_string(report.damagedRecords))
               : std::string();
}

// The prompt of an open whose block references were cut short; empty otherwise.
std::string BlocksCutNote(const exchange::ImportReport& report) {
    return report.blocksCut ? std::string(settings::ShellText(settings::DwgBlocksCutText))
                            : std::string();
}

// The prompt of an open whose external references could not be loaded, naming their files;
// empty when all loaded.
std::string ReferencesNotLoadedNote(const exchange::ImportReport& report) {
    std::string files;
    for (const std::string& file : report.unloadedReferences) {
        files += files.empty() ? file : ", " + file;
    }
    return files.empty() ? std::string()
                         : settings::FormatShellText(settings::DwgReferencesNotLoadedText, files);
}

// The message of an open whose images could not be loaded, naming their files; empty when all
// loaded.
std::string ImagesNotLoadedMessage(const exchange::ImportReport& report) {
    std::string files;
    for (const std::string& file : report.unloadedImages) {
        files += files.empty() ? file : "\n" + file;
    }
    return files.empty() ? std::string()
                         : settings::FormatShellText(settings::DwgImagesNotLoadedText, files);
}

} // namespace

std::string KindsLeftOutList(const exchange::DxfSkippedKinds& kinds) {
    std::string list;
    for (const exchange::DxfSkippedKind& kind : kinds) {
        list += (list.empty() ? "" : ", ") + kind.name + " " + std::to_string(kind.count);
    }
    return list;
}

OpenNotes OpenNotesOf(const exchange::ImportReport& report) {
    OpenNotes notes;
    for (const std::string& part :
         {KindsNotReadNote(report.skippedKinds), RecordsLeftOutNote(report), BlocksCutNote(report),
          ReferencesNotLoadedNote(report)}) {
        notes.promptNote += notes.promptNote.empty() || part.empty() ? part : " " + part;
    }
    notes.openedMessage = ImagesNotLoadedMessage(report);
    return notes;
}

namespace {

OpenResult OpenExchangeDrawing(const files::OpenPlan& plan, const OpenOptions& options) {
    std::unique_ptr<Document> document = MakeDocument(true);
    if (!document) {
        return {};
    }
    int16_t result = 0;
    exchange::ImportReport report;
    {
        model::DocumentStateScope scope(document.get());
        result = ReadExchangeDrawing(plan, options, document.get(), report);
    }
    // A cancelled read took its elements back out; the new drawing goes with nothing to keep.
    if (result == exchange::DxfReadCancelled) {
        return {};
    }
    if (result != exchange::DxfReadDone) {
        const std::string reason = FailureReason(result, report);
        return Refused(settings::OpenFailedText,
                       (reason.empty() ? "" : reason + "\n") + plan.path.string());
    }
    FinishOpen(*document);
    // The drawing is new: it has no file of its own until it is saved under a name.
    document->SetTitle(plan.path.filename().string());
    OpenResult opened;
    opened.document = std::move(document);
    OpenNotes notes = OpenNotesOf(report);
    opened.promptNote = std::move(notes.promptNote);
    opened.openedMessage = std::move(notes.openedMessage);
    return opened;
}

// The page of the file to import: 1, or the user's choice when the file has more; 0 when the
// choice was cancelled, a PdfOpen result when the file has no readable page.
int ChoosePdfPage(const std::string& path, const OpenOptions& options) {
    const int count = print::CountPdfPages(path);
    if (count <= 1) {
        return count;
    }
    return options.choosePdfPage ? std::clamp(options.choosePdfPage(count), 0, count) : 1;
}

// A PDF page that did not open: what stopped it for an encrypted file, for one whose objects lie
// in streams the reader cannot decode and for a page holding far more content, or costing more,
// than a file of its size may, the memory message when the memory ran out, the read error for
// every other failure (also a page whose content ran short).
OpenResult PdfRefused(int result, const std::string& path) {
    const std::pair<int, int> reasons[] = {
        {print::PdfOpenUnsupportedStructure, settings::PdfObjectsUnreadableText},
        {print::PdfOpenTooMuchContent, settings::PdfTooMuchContentText},
        {print::PdfImportTooManyElements, settings::PdfTooManyElementsText},
    };
    for (const auto& [code, text] : reasons) {
        if (result == code) {
            return Refused(settings::OpenFailedText,
                           std::string(settings::ShellText(text)) + "\n" + path);
        }
    }
    const int code = result == print::PdfOpenEncrypted || result == files::NoMemoryError
                         ? result
                         : files::ReadFailedError;
    return Refused(settings::OpenFailedText,
                   std::string(settings::DialogText(settings::ErrorCodeTextId(code))) + "\n" +
                       path);
}

// One page of a PDF file as a new, untitled drawing on a sheet of the page's size, read under
// the file-read busy dialog through the exchange bridge.
OpenResult OpenPdf(const files::OpenPlan& plan, const OpenOptions& options) {
    const std::string path = plan.path.string();
    const int page = ChoosePdfPage(path, options);
    if (page == 0) {
        return {};
    }
    if (page < 0) {
        return PdfRefused(page, path);
    }
    std::unique_ptr<Document> document = MakeDocument(true);
    if (!document) {
        return {};
    }
    int16_t result = 0;
    {
        model::DocumentStateScope scope(document.get());
        result = ReadPdfPage(path, page, options, document.get());
    }
    if (result == exchange::ExchangeCancelled) {
        return {};
    }
    if (result != exchange::ExchangeDone) {
        return PdfRefused(result, path);
    }
    FinishOpen(*document);
    document->SetTitle(plan.path.filename().string());
    OpenResult opened;
    opened.document = std::move(document);
    return opened;
}

} // namespace

int16_t ReadExchangeDrawing(const files::OpenPlan& plan, const OpenOptions& options,
                            model::DrawingDocument* document, exchange::ImportReport& report) {
    exchange::ImportRequest request;
    request.path = plan.path.string();
    request.options = options.exchange;
    request.r12Options = options.dxf;
    request.imageConverter = options.imageConverter;
    request.report = &report;
    request.progress = ProgressTarget(options, document);
    if (plan.route == files::OpenRoute::Dwg) {
        request.typeId = exchange::FileTypeDwgImport;
        request.placementMode = exchange::ShiftExactExtents;
    } else {
        exchange::DxfExtentsResult extents;
        const int16_t result = exchange::ReadDxfExtents(request.path, true, extents, request.sheet);
        if (result != exchange::DxfExtentsDone) {
            return ExtentsFailure(result);
        }
        request.typeId = exchange::FileTypeDxfImport;
        request.placementMode = exchange::ShiftPrescanExtents;
    }
    request.fitSheet = options.fullScale || request.sheet.extentsEmpty;
    request.fitSheetWhenOutside = true;
    request.placeOwnBySheet = true;
    return ImportUnderDialog(request, options);
}

int16_t ReadPdfPage(const std::string& path, int page, const OpenOptions& options,
                    model::DrawingDocument* document) {
    print::PdfImportModules modules(page);
    exchange::ImportRequest request;
    request.path = path;
    request.typeId = exchange::FileTypePdfImport;
    request.placementMode = 0;
    request.modules = &modules;
    request.progress = ProgressTarget(options, document);
    return ImportUnderDialog(request, options);
}

std::string OpenResultMessage(const OpenResult& result) {
    if (result.messageId == 0) {
        return {};
    }
    std::string text(settings::ShellText(result.messageId));
    if (!result.messageDetail.empty()) {
        // Messages that introduce their detail already end their line.
        text += (text.ends_with('\n') ? "" : "\n") + result.messageDetail;
    }
    return text;
}

std::unique_ptr<Document> NewDrawingDocument() {
    return MakeDocument(true);
}

std::unique_ptr<Document> NewSymbolDocument() {
    std::unique_ptr<Document> document = MakeDocument(true, model::OriginAtPaperCentre);
    if (document) {
        model::DocumentStateScope scope(document.get());
        model::GlobalDrawingState().document.documentKind = files::SymbolDocumentKind;
    }
    return document;
}

std::unique_ptr<Document> LoadSymbolDocument(const fs::path& library, int slot,
                                             bool fullPathTitle) {
    std::unique_ptr<Document> document = MakeDocument(false, model::OriginAtPaperCentre);
    if (!document) {
        return nullptr;
    }
    {
        model::DocumentStateScope scope(document.get());
        // The program's layer order, in which a library's layer codes are read.
        model::GlobalDrawingState().document.layerDisplay.SetStandardOrder();
        if (files::LoadSymbol(library, slot) != files::SymbolLoaded) {
            return nullptr;
        }
        model::DocumentState& state = model::GlobalDrawingState().document;
        state.documentKind = files::SymbolDocumentKind;
        state.savedHeader = state.header;
        files::SetNoFileLock(state);
        model::ApplyDefaultFonts(document.get());
    }
    document->SetNoFileLock(true);
    document->SetPathName(library, false, fullPathTitle);
    document->ClearModified();
    return document;
}

namespace {

OpenResult OpenByRoute(const files::OpenPlan& plan, const model::FontCatalog& fonts,
                       const OpenOptions& options) {
    const fs::path& path = plan.path;
    switch (plan.route) {
    case files::OpenRoute::NativeDrawing:
    case files::OpenRoute::AutoSaveBackup:
        return OpenNative(plan, fonts, options.fullPathTitle, options.reading);
    case files::OpenRoute::HandOver:
        return OpenHandOver(plan, fonts, options.reading);
    case files::OpenRoute::Dxf:
    case files::OpenRoute::Dwg:
        return OpenExchangeDrawing(plan, options);
    case files::OpenRoute::Pdf:
        return OpenPdf(plan, options);
    case files::OpenRoute::Spreadsheet:
        return Refused(settings::SpreadsheetNotSupportedText);
    case files::OpenRoute::NotYetSupported:
        break;
    }
    return Refused(settings::FormatNotYetOpenableText, path.string());
}

} // namespace

// Whatever reader runs out of memory, that open ends with the memory box; the open drawings and
// the program go on.
OpenResult OpenDocument(const fs::path& path, const model::FontCatalog& fonts,
                        const OpenOptions& options) {
    try {
        return OpenByRoute(files::PlanOpen(path), fonts, options);
    } catch (const std::bad_alloc&) {
        return Refused(
            settings::OpenFailedText,
            std::string(settings::DialogText(settings::ErrorCodeTextId(files::NoMemoryError))) +
                "\n" + path.string());
    }
}

OpenResult RecoverAutoSaveDocument(const fs::path& autoSaveFile, const model::FontCatalog& fonts,
                                   ReadBusyDialog* reading) {
    const std::optional<files::AutoSaveOrigin> origin = files::ReadAutoSaveOrigin(autoSaveFile);
    const files::OpenPlan plan{autoSaveFile, files::OpenRoute::AutoSaveBackup};
    OpenResult result = OpenNative(plan, fonts, false, reading);
    if (!result.document) {
        return result;
    }
    Document& document = *result.document;
    const std::string originPath = origin ? origin->documentPath : std::string();
    if (origin &&
        (origin->kind == files::DrawingDocumentKind || origin->kind == files::SymbolDocumentKind)) {
        model::DocumentStateScope scope(&document);
        model::GlobalDrawingState().document.documentKind = origin->kind;
    }
    document.SetPathName(originPath, false, false);
    document.SetTitle(RecoveredTitle(originPath));
    document.SetAutoSavePath(autoSaveFile);
    document.SetModified();
    return result;
}

} // namespace shell
