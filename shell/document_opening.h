#pragma once
// Making a document's drawing: an empty new drawing, a native drawing read from its file, or a
// new drawing filled by the DXF reader. Plain C++ over the file and exchange readers; the caller
// has saved the active view's context before and owns the windows.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "exchange/bridge/exchange_bridge.h"
#include "exchange/dxf12/dxf_read_options.h"
#include "shell/shell_document.h"

namespace files {
struct ImageConverterSetup;
class ReadProgress;
struct OpenPlan;
} // namespace files
namespace model {
class DrawingDocument;
class FontCatalog;
} // namespace model

namespace input {
class BusyDialogs;
}

namespace shell {

// The file-read busy dialog a native drawing is read under, and the progress its reader reports
// to. Cancel ends the open with nothing opened.
struct ReadBusyDialog {
    input::BusyDialogs& busy;
    files::ReadProgress& progress;
};

// A new document with an empty drawing on the sheet of the last confirmed new drawing dialog (the
// default sheet before one was confirmed); null when the drawing could not be made (the error box
// has been shown).
std::unique_ptr<Document> NewDrawingDocument();
// The same for a new symbol: the sheet centred on the origin, which is the symbol's base point.
std::unique_ptr<Document> NewSymbolDocument();
// A new symbol document holding the symbol of the library's slot: the library as its path (not
// for the recent-file list), no file lock, the default fonts, not modified. Null when the symbol
// could not be loaded (its message has been shown).
std::unique_ptr<Document> LoadSymbolDocument(const std::filesystem::path& library, int slot,
                                             bool fullPathTitle);

struct OpenResult {
    std::unique_ptr<Document> document; // null when nothing opened
    int messageId = 0;                  // the message to show when nothing opened (0: none)
    std::string messageDetail;          // appended to the message (a reason, a path)
    // Shown on the prompt bar after an open (OpenNotes).
    std::string promptNote;
    // Shown in one message box once the drawing is open (OpenNotes); empty when there is nothing
    // to show.
    std::string openedMessage;
};

// The message of an open that opened nothing: its text, then its detail on a line of its own;
// empty when the open shows none.
std::string OpenResultMessage(const OpenResult& result);

struct OpenOptions {
    bool fullPathTitle = false; // [Condition] "FullPathTitle"
    // The full-scale switch of the open commands: a DXF drawing keeps its real size, the sheet
    // fitted around it.
    bool fullScale = false;
    exchange::DxfReadOptions dxf;
    // The options of the DWG and DXF reader of the exchange bridge.
    exchange::ExchangeOptions exchange;
    // The converter of the images' JPEG files; null: JPEG images give nothing.
    const files::ImageConverterSetup* imageConverter = nullptr;
    // Asks which page of a PDF file of more pages to open (the count given): 1 to the count, 0
    // to open nothing. Unset: the first page.
    std::function<int(int)> choosePdfPage;
    // Null: the drawing is read without a dialog and cannot be cancelled.
    ReadBusyDialog* reading = nullptr;
};

// Opens path by the route its plan gives: native drawings through the drawing reader, DWG and DXF
// files as a new, untitled drawing through the exchange bridge (DXF files that its reader does not
// take through the R12 reader), one page of a PDF file as a new, untitled drawing through the
// exchange bridge, every other format refused with a message. The prompt note names
// the DXF entity kinds passed over and the damaged DWG records left out. An
// unreadable auto-save backup is moved aside by the file subsystem, never deleted; the hand-over
// file is deleted once read. A read the user cancelled opens nothing, shows no message and leaves
// the file as it was (no lock kept, a backup or hand-over file where it lies).
OpenResult OpenDocument(const std::filesystem::path& path, const model::FontCatalog& fonts,
                        const OpenOptions& options);

// Reads a DWG or DXF file (the plan's route) through the exchange bridge into the current drawing,
// as the open does: DWG by the DWG reader, DXF R13 and later by the DXF reader and every other DXF
// by the R12 reader, shifted by the extents minimum the file gives, the sheet fitted around the
// drawing for the full-scale open and for a file that marks its extents empty. The reader's
// result (exchange::ExchangeDone, ExchangeFailed, ExchangeCancelled or the R12 reader's code); a
// cancel of the busy dialog counts as the reader's.
int16_t ReadExchangeDrawing(const files::OpenPlan& plan, const OpenOptions& options,
                            model::DrawingDocument* document, exchange::ImportReport& report);

// The entity kinds a read left out as the prompt note names them: "NAME COUNT" for each kind,
// separated by ", ".
std::string KindsLeftOutList(const exchange::DxfSkippedKinds& kinds);

// What the open of a DWG or DXF file tells the user of what it left out or could not load.
struct OpenNotes {
    // The prompt-bar note: the kinds passed over, the damaged records left out, the block
    // references cut short and the external references not loaded; empty when none.
    std::string promptNote;
    // The message once the drawing is open: the image files not loaded; empty when none.
    std::string openedMessage;
};
OpenNotes OpenNotesOf(const exchange::ImportReport& report);

// Reads page (from 1) of a PDF file through the exchange bridge into the current drawing, as the
// open does: the page's lines and texts on a sheet of the page's size. ExchangeDone,
// ExchangeCancelled (also for a cancel of the busy dialog), ExchangeFailed (also for content that
// ran short of operands), or print::PdfOpenEncrypted / PdfOpenUnsupportedStructure.
int16_t ReadPdfPage(const std::string& path, int page, const OpenOptions& options,
                    model::DrawingDocument* document);

// Brings an auto-save file back as a modified document: the path it was saved from (none for an
// untitled one), that path and "(自動保存されたファイル)" as title, and the file as the
// document's auto-save file. An unreadable file is moved aside (the message says where).
OpenResult RecoverAutoSaveDocument(const std::filesystem::path& autoSaveFile,
                                   const model::FontCatalog& fonts,
                                   ReadBusyDialog* reading = nullptr);

} // namespace shell
