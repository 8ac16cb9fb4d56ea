#pragma once
// Saving a document and the question asked before a modified document closes. Drawings are
// written through the file subsystem's writer with their preview icons, or as DXF files through
// the exchange bridge; an export may write a DWG file or an NC program instead. A save never writes
// over a file another document or program holds, never loses the file it replaces, and after a save
// the document takes the title and the lock of its new file.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "exchange/dxf12/dxf_r12_writer.h"
#include "platform/save_lock.h"

namespace shell {

class Document;
struct SaveSettings;

enum class SaveAnswer { Yes, No, Cancel };

// The save commands by the string of their dialog title.
enum class SaveKind {
    Save = 20008,   // to the document's own file; asks for a name when it has none
    SaveAs = 20009, // asks for a name; the document then belongs to the new file
    Export = 20094, // asks for a name; the document keeps its own file and modified flag
};

// What saving asks of the user interface; the windows implement it, tests answer with a fake.
class DocumentQuestions {
public:
    virtual ~DocumentQuestions() = default;
    // "<title> への変更を保存しますか?" with Yes, No and Cancel.
    virtual SaveAnswer AskSaveChanges(std::string_view title) = 0;
    // The file to write, chosen in a save dialog with the title of titleId and the suggested
    // path preset; nullopt when the user cancelled.
    virtual std::optional<std::filesystem::path>
    ChooseSavePath(int titleId, const std::filesystem::path& suggested) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    // A question with Yes and No under the caption; true for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
    // An error box under its own caption.
    virtual void ShowError(const std::string& text, const std::string& /*caption*/) {
        ShowMessage(text);
    }
    // A prompt bar message (input/prompt_bar_state.h) while the save dialog is up.
    virtual void SendPromptMessage(int /*message*/, long /*argument*/) {}
    // The document whose save dialog comes next: the dialog's memo panel shows its drawing.
    virtual void SetSaveDocument(Document* /*document*/) {}
    // What the confirmed save dialog changed: its data range, DXF text option and type, and
    // whether its memo panel wrote the memo.
    virtual void TakeSaveDialogChoices(SaveSettings& /*settings*/) {}
    // The folder of a chosen target, where the next dialog of the kind starts.
    virtual void RememberSaveFolder(SaveKind /*kind*/, const std::string& /*folder*/) {}
};

struct SaveSettings {
    bool displayedDataOnly = false; // [Condition] "DataSaveLeya", taken only with the dialog
    bool fullPathTitle = false;     // [Condition] "FullPathTitle"
    int strokeTextLayout = 0;       // [Condition] "STFont", for texts of an NC program
    exchange::DxfWriteSettings dxf;
    exchange::DxfTextOption dxfText = exchange::DxfTextOption::AsDrawn; // "DataSaveAutocadOP"
    bool backup = false;            // [SaveOption] "Backup": keep the replaced file as "~"
    bool confirmOverwrite = false;  // [SaveOption] "Upsavecm": a plain save asks too
    bool dialogInOwnFolder = false; // [SaveOption] "Resaveho"
    std::string dataSaveFolder;     // [Directory] "DataSaveDirectory"
    std::string dxfSaveFolder;      // [Directory] "DxfSaveDirectory"
    // The save panel wrote the memo itself: it asked the overwrite question, and the old memo
    // is not copied over.
    bool memoWritten = false;
    // The type picked in the confirmed save dialog, its filter index from 1
    // (files::ExportDialogType for an export); 0 when no dialog said.
    int dialogType = 0;
    bool timer = false; // [SaveOption] "Timer": autoSave runs once the save dialog was confirmed
    // How long a save waits while another save of its target holds it (platform::SaveLock).
    std::chrono::milliseconds saveLockWait = platform::SaveLockWait;
    // The auto-save of every modified document, before the file is touched.
    std::function<void()> autoSave;
    // The save road of symbol documents (Save and Save As); empty: they are saved as drawings.
    std::function<bool(Document&, SaveKind)> symbolSave;
};

// The save commands' road (Save, Save As, Save a Copy As, Export and the framework's saves). The
// document's state must be in its block: the caller saves the active context before and loads it
// after. The target is the document's own file for a plain save of a named document, else the
// user's choice; a typed name is checked, and one without extension gets "VKT" (for an export the
// extension of the dialog's type: "DXF", or "DWG" for the three DWG releases). Native drawings
// (".vkt") and DXF files are written: DXF 2000, or DXF R14 when an export's name took the extension
// of the dialog's type. An export also writes DWG files, in the release of the dialog's type when
// that is a DWG release and as DWG 2000 otherwise, and an NC program for ".dat"; other types are
// refused with a message. The warnings of a written DXF or DWG file (bitmaps not written beside it)
// are shown after it. An existing target is asked about, refused when read-only or held by another
// program or document, written through a temporary name and replaced only once the new file is
// complete, its previous content kept as the "~" backup when [SaveOption] "Backup" is on; the memo
// and CAM settings of the previous file follow a drawing to its new name. After a save the document
// owns and locks its new file; after any failure it keeps its file, its lock and its modified flag.
// From its overwrite question to its end a save shows the wait cursor, lifted while a box waits
// for the user. Two saves of one file take turns (platform::SaveLock), and none holds its turn
// while a box waits: its boxes come before it or after it. True when the file was written. Save
// and Save As of a symbol document take the settings' symbol road instead.
bool SaveDocument(Document& document, SaveKind kind, DocumentQuestions& questions,
                  const SaveSettings& settings);

// The document's path as a save sees it: without the auto-save suffix, and empty for "無題".
std::string DocumentSavePath(const Document& document);

// Before a document closes: an unmodified one closes at once; otherwise the question decides:
// Yes saves (a failed or cancelled save keeps the document open), No closes without saving,
// Cancel keeps it open. True when the document may close.
bool ConfirmCloseDocument(Document& document, DocumentQuestions& questions,
                          const SaveSettings& settings);

} // namespace shell
