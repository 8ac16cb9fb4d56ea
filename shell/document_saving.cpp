#include "shell/document_saving.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <type_traits>
#include <vector>

#include "cam/machine_reach.h"
#include "cam/nc_export.h"
#include "engine/files/document_lock.h"
#include "engine/files/drawing_file.h"
#include "engine/files/file_dialog_rules.h"
#include "engine/files/file_types.h"
#include "engine/files/path_helpers.h"
#include "engine/files/preview_block.h"
#include "engine/files/save_checks.h"
#include "engine/files/save_names.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_host.h"
#include "engine/model/drawing_state.h"
#include "engine/model/layer_display_table.h"
#include "engine/model/missing_glyphs.h"
#include "engine/model/view_update_sink.h"
#include "engine/settings/dialog_texts.h"
#include "engine/settings/shell_texts.h"
#include "exchange/bridge/exchange_bridge.h"
#include "platform/file_access.h"
#include "platform/file_replacement.h"
#include "platform/regular_file.h"
#include "shell/auto_save.h"
#include "shell/export_messages.h"
#include "shell/shell_document.h"
#include "shell/symbol_saving.h"

namespace shell {

namespace fs = std::filesystem;

namespace {

enum class Writer { Native, Dxf, Dwg, Nc, None };

Writer WriterFor(const fs::path& path, SaveKind kind) {
    const std::string extension = files::GetUpperExtension(path.string());
    if (files::IsExtensionText(extension, files::DocumentExtensionText)) {
        return Writer::Native;
    }
    if (files::IsExtensionText(extension, files::DxfExtensionText)) {
        return Writer::Dxf;
    }
    if (kind == SaveKind::Export &&
        files::IsExtensionText(extension, files::NcOutputExtensionText)) {
        return Writer::Nc;
    }
    if (kind == SaveKind::Export && files::IsExtensionText(extension, files::DwgExtensionText)) {
        return Writer::Dwg;
    }
    return Writer::None;
}

std::string Text(int id) {
    return std::string(settings::ShellText(id));
}

// The name of a document without a path: its title, without the auto-save suffix that a
// recovered one bears.
std::string UntitledName(const Document& document) {
    std::string title = document.Title();
    StripAutoSaveSuffix(title);
    return title;
}

// Where the save dialog starts: the folder of the kind's setting ("Resaveho" on: the document's
// own folder) and the document's name.
fs::path SuggestedPath(const Document& document, SaveKind kind, const std::string& own,
                       const SaveSettings& settings) {
    if (kind == SaveKind::Save && !own.empty()) {
        return own;
    }
    std::string name = files::GetFileBaseName(own.empty() ? UntitledName(document) : own);
    std::string folder = kind == SaveKind::Export     ? settings.dxfSaveFolder
                         : settings.dialogInOwnFolder ? files::SplitPathAtLastSeparator(own).folder
                                                      : settings.dataSaveFolder;
    return folder.empty() ? fs::path(name) : fs::path(folder) / name;
}

struct Target {
    fs::path path;
    bool chosen = false; // the save dialog was shown and confirmed
    // The export id of a DXF or DWG file: the release of the export dialog's type, or DXF 2000.
    int typeId = exchange::FileTypeDxf2000Export;
};

// What a type of the export dialog (files::BuildDxfFilter) writes: the extension a name typed
// without one gets, and the export id.
struct ExportType {
    const char* extension;
    int typeId;
};

ExportType ExportTypeOf(int dialogType) {
    switch (dialogType) {
    case files::ExportDwg2000Type:
        return {".DWG", exchange::FileTypeDwg2000Export};
    case files::ExportDwgR14Type:
        return {".DWG", exchange::FileTypeDwgR14Export};
    case files::ExportDwgR13Type:
        return {".DWG", exchange::FileTypeDwgR13Export};
    default:
        return {".DXF", exchange::FileTypeDxfR14Export};
    }
}

// The export id of a name that has its extension: a DWG file in the release of the export
// dialog's DWG type, else as DWG 2000; a DXF file as DXF 2000.
int TypeIdOfNamed(const fs::path& path, SaveKind kind, int dialogType) {
    if (!files::IsExtensionText(files::GetUpperExtension(path.string()), files::DwgExtensionText)) {
        return exchange::FileTypeDxf2000Export;
    }
    const ExportType type = ExportTypeOf(dialogType);
    return kind == SaveKind::Export && std::string_view(type.extension) == ".DWG"
               ? type.typeId
               : exchange::FileTypeDwg2000Export;
}

// The file a save goes to: the document's own for a plain save of a named document, else the
// user's choice, whose name is checked and given the kind's extension when it has none.
std::optional<Target> ChooseTarget(Document& document, SaveKind kind, const std::string& own,
                                   DocumentQuestions& questions, SaveSettings& settings) {
    if (kind == SaveKind::Save && !own.empty() && !files::PathHasWildcard(own)) {
        return Target{own, false};
    }
    const files::PromptSink prompt = [&questions](int message, long argument) {
        questions.SendPromptMessage(message, argument);
    };
    files::BeginFileDialogPrompts(prompt, static_cast<int>(kind));
    questions.SetSaveDocument(&document);
    std::optional<fs::path> chosen = questions.ChooseSavePath(
        static_cast<int>(kind), SuggestedPath(document, kind, own, settings));
    questions.SetSaveDocument(nullptr);
    if (chosen) {
        questions.TakeSaveDialogChoices(settings);
    }
    files::EndFileDialogPrompts(prompt);
    if (!chosen) {
        return std::nullopt;
    }
    if (settings.timer && settings.autoSave) {
        settings.autoSave();
    }
    const std::string name = chosen->filename().string();
    if (files::IsInvalidSaveName(name)) {
        questions.ShowError(Text(settings::InvalidSaveNameText), name);
        return std::nullopt;
    }
    if (!files::GetFileExtension(name).empty()) {
        return Target{*chosen, true, TypeIdOfNamed(*chosen, kind, settings.dialogType)};
    }
    if (kind == SaveKind::Export) {
        const ExportType type = ExportTypeOf(settings.dialogType);
        *chosen += type.extension;
        return Target{*chosen, true, type.typeId};
    }
    *chosen += ".VKT";
    return Target{*chosen, true};
}

bool NameTaken(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Shows why a target may not be written; true when it may.
bool TargetAccepted(const fs::path& target, DocumentQuestions& questions) {
    const std::optional<files::SaveRefusal> refusal = files::RefuseHeldTarget(target);
    if (refusal) {
        questions.ShowError(refusal->message, refusal->caption);
    }
    return !refusal;
}

// Takes the lock of the document's own file again after a save that did not go through; a
// document that held none stays without.
void KeepOwnLock(Document& document, const std::string& own) {
    if (!own.empty() && !document.NoFileLock()) {
        files::LockDocumentFile(own, document.Context().block.state);
    }
}

enum class BackupRoad {
    None,   // no backup is kept
    Rename, // the drawing goes to a temporary name that then takes the target's place
    Drop,   // no temporary name was free: written to the target, and the old backup no longer fits
};

struct SavePlan {
    Writer writer = Writer::None;
    fs::path target;
    fs::path writeName; // the target, or its temporary name on the rename road
    fs::path placed;    // the file the save replaces: a link's end, not the link
    BackupRoad backup = BackupRoad::None;
    platform::SaveLock lock;     // the target's, from the last question until the save ends
    files::WriteNameClaim claim; // the temporary name, held until the save ends
    bool displayedDataOnly = false;
    int typeId = exchange::FileTypeDxf2000Export; // of the DXF and DWG writers
};

// Who may use the file the writer makes: the file it replaces keeps its access, and the file
// under a temporary name has from its creation the access of the file whose place it takes.
platform::FileAccess WrittenAccess(const SavePlan& plan) {
    return plan.backup == BackupRoad::Rename ? platform::FileAccess::Of(plan.placed)
                                             : platform::FileAccess::Shared;
}

// A DWG or DXF file of the plan's export id through the exchange bridge's drawing database, with
// the DXF settings of the save; what the user should know of the written file, or why it was not
// written, goes into warning.
int16_t ExportThroughDatabase(const SavePlan& plan, const SaveSettings& settings,
                              std::string& warning, int& failure) {
    const bool displayedDataOnly = plan.displayedDataOnly;
    exchange::ExportRequest request;
    request.path = plan.writeName.string();
    request.outputName = plan.target.filename().string();
    request.typeId = plan.typeId;
    request.access = WrittenAccess(plan);
    request.layerMask = displayedDataOnly ? model::LayerShown : model::LayerThirdFlag;
    request.displayedOnly = displayedDataOnly ? 1 : 0;
    request.textOption = settings.dxfText;
    request.r12Settings = settings.dxf;
    request.options.dxfsave5Mode = settings.dxf.compatMapping ? 1 : 0;
    request.options.dxfsave8Mode = settings.dxf.keepSingleByte ? 1 : 0;
    request.options.dxfsavemwMode = settings.dxf.narrowTextWidth ? 1 : 0;
    request.options.realDigits = static_cast<int16_t>(settings.dxf.figure);
    exchange::ExportReport report;
    request.report = &report;
    request.failure = &failure;
    const int16_t result = exchange::ExportDrawingFile(request);
    warning = ExportReportMessage(report, plan.target);
    return result;
}

// files::DrawingWritten, or the error code of the failure: the disk-full code for every drawing,
// DXF or DWG file not written (its message asks the user to check both the file's name and the
// disk's room), the write-error code for an NC program.
// warning gets what the user should know of a file that was written: the elements an NC program
// left out, the bitmap files a DXF file could not get beside it; failure the errno of a file that
// could not be made or put in place, where the writer could tell.
int16_t Write(const SavePlan& plan, Document& document, const SaveSettings& settings,
              std::string& warning, int& failure) {
    const Writer writer = plan.writer;
    const fs::path& writeName = plan.writeName;
    const bool displayedDataOnly = plan.displayedDataOnly;
    // The writers refresh the header's layer and pen bits, which go back with the state.
    model::DocumentStateScope scope(&document);
    if (writer == Writer::Dxf || writer == Writer::Dwg) {
        return ExportThroughDatabase(plan, settings, warning, failure) == exchange::ExchangeDone
                   ? files::DrawingWritten
                   : files::DrawingDiskFull;
    }
    if (writer == Writer::Native) {
        return files::WriteDrawingWithPreview(writeName, plan.target, displayedDataOnly,
                                              document.Cam(), WrittenAccess(plan),
                                              &failure) == files::DrawingWritten
                   ? files::DrawingWritten
                   : files::DrawingDiskFull;
    }
    cam::LeftOutElements leftOut;
    model::MissingGlyphs missingGlyphs;
    const bool written =
        cam::ExportNcFile(writeName.string(),
                          {displayedDataOnly, settings.strokeTextLayout, WrittenAccess(plan)},
                          &leftOut, &missingGlyphs, &failure) == cam::NcExportDone;
    const std::string glyphs = settings::StrokeGlyphsMissingWarning(missingGlyphs.Characters());
    warning = leftOut.Warning();
    warning += warning.empty() || glyphs.empty() ? glyphs : "\n" + glyphs;
    return written ? files::DrawingWritten : files::DrawingWriteFailed;
}

std::string TildeName(const fs::path& path) {
    std::string tilde = path.string();
    files::MakeTildeBackupName(tilde);
    return tilde;
}

enum class Placement {
    Placed,    // the target holds the new drawing
    Refused,   // a rename failed, or the write name no longer leads to the file written
    Overtaken, // another save's file took the target's name right after this one's
};

// For a file system without hard links: the previous content moves to the backup name first,
// and back should the new file not take its place.
bool MoveAsideAndPlace(const fs::path& writeName, const fs::path& target, const std::string& tilde,
                       const struct stat& written) {
    if (!platform::NamesFile(writeName, written) || rename(target.c_str(), tilde.c_str()) != 0) {
        return false;
    }
    if (rename(writeName.c_str(), target.c_str()) != 0) {
        rename(tilde.c_str(), target.c_str());
        return false;
    }
    return true;
}

// Whether the backup is already another name of the target's file, as a save killed between its
// two renames leaves it; backup then describes that file. A rename between two names of one file
// does nothing, so the hidden name would stay behind.
bool AlreadyTheBackup(const fs::path& target, const std::string& tilde, struct stat& backup) {
    struct stat placed {};
    return lstat(target.c_str(), &placed) == 0 && lstat(tilde.c_str(), &backup) == 0 &&
           platform::SameFile(placed, backup);
}

enum class BackupStep { Kept, NoLinks, Failed };

// The previous content takes a hidden second name, held locked so that no other save's clean-up
// takes it for a killed one's, and that name then replaces the old backup; previous then
// describes the file backed up. The hidden name never outlives the step: a rename between two
// names of one file (the backup already that file) does nothing, and it is removed then, by its
// name alone, for a share that numbers each name of a file apart (SFTP) cannot tell the two names
// one file; the random name is this save's own.
BackupStep BackUpByLink(const fs::path& target, const std::string& tilde, struct stat& previous) {
    const platform::FileDescriptor held(platform::OpenRegularFile(target));
    if (held.Get() >= 0) {
        flock(held.Get(), LOCK_EX | LOCK_NB);
    }
    const fs::path hidden = platform::LinkUnderUniqueName(
        target, platform::ReplacementSiblingPath(tilde).filename().string() + ".");
    if (hidden.empty()) {
        return BackupStep::NoLinks;
    }
    if (lstat(hidden.c_str(), &previous) != 0 || rename(hidden.c_str(), tilde.c_str()) != 0) {
        unlink(hidden.c_str());
        return BackupStep::Failed;
    }
    unlink(hidden.c_str());
    return BackupStep::Kept;
}

// Gives the written file the target's name in one step, by exchanging the two names, so that
// whatever the target held at that moment is left under the write name: the file backed up (or
// already the backup) goes from there, and a file another save put in place since the backup was
// made becomes the backup instead, as the drawing the target held just before this one. Where the
// file system cannot exchange names (or the target is gone), a plain rename, after which the
// target must still hold the file written.
Placement SwapIntoPlace(const fs::path& writeName, const fs::path& target, const std::string& tilde,
                        const struct stat& written, const struct stat& previous) {
    if (!platform::NamesFile(writeName, written)) {
        return Placement::Refused;
    }
    if (renameat2(AT_FDCWD, writeName.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != ENOENT) {
            return Placement::Refused;
        }
        if (rename(writeName.c_str(), target.c_str()) != 0) {
            return Placement::Refused;
        }
        return platform::NamesFile(target, written) ? Placement::Placed : Placement::Overtaken;
    }
    struct stat displaced {};
    if (lstat(writeName.c_str(), &displaced) != 0) {
        return Placement::Placed;
    }
    if (platform::SameFile(displaced, previous) || platform::NamesFile(tilde, displaced)) {
        platform::RemoveIfSameFile(writeName, displaced.st_dev, displaced.st_ino);
    } else if (platform::NamesFile(writeName, displaced)) {
        rename(writeName.c_str(), tilde.c_str());
    }
    return Placement::Placed;
}

// Puts the complete new file at writeName in the target's place and keeps the target's previous
// content as its tilde backup, both by rename: the target holds a whole drawing all along, and a
// save killed at any point leaves the previous content under the target's name or the backup's.
// The new file has had the target's access since it was made (WrittenAccess), and is not opened
// again: each rename first proves that writeName still leads to the file found there now. When
// refused, the new file stays under writeName.
Placement PutInPlaceWithBackup(const fs::path& writeName, const fs::path& target) {
    struct stat written {};
    if (lstat(writeName.c_str(), &written) != 0 || !S_ISREG(written.st_mode)) {
        return Placement::Refused;
    }
    const std::string tilde = TildeName(target);
    struct stat previous {};
    Placement placed = Placement::Refused;
    if (AlreadyTheBackup(target, tilde, previous)) {
        placed = SwapIntoPlace(writeName, target, tilde, written, previous);
    } else {
        switch (BackUpByLink(target, tilde, previous)) {
        case BackupStep::Kept:
            placed = SwapIntoPlace(writeName, target, tilde, written, previous);
            break;
        case BackupStep::NoLinks:
            placed = MoveAsideAndPlace(writeName, target, tilde, written) ? Placement::Placed
                                                                          : Placement::Refused;
            break;
        case BackupStep::Failed:
            break;
        }
    }
    if (placed == Placement::Placed) {
        platform::SyncFolder(platform::FolderOf(target));
    }
    return placed;
}

// A document that could not lock its file when it opened it, saved to that file: another document
// or program had it, and may have changed it since. False when the target is held or the user
// would rather not write over the other's changes.
bool AcceptOwnFileEditedElsewhere(Document& document, const std::string& own,
                                  const fs::path& target, DocumentQuestions& questions) {
    if (document.Context().block.state.fileLockWord != 0 || own.empty() ||
        target != fs::path(own)) {
        return true;
    }
    return TargetAccepted(target, questions) &&
           questions.AskYesNo(
               settings::FormatShellText(settings::OverwriteOtherEditText, target.string()),
               std::string(settings::ProgramTitle));
}

// The test that nobody else writes the target, with the document's own lock given up; false (the
// lock taken again) when the target may not be written.
bool ClaimTarget(Document& document, const std::string& own, const fs::path& target,
                 DocumentQuestions& questions) {
    files::UnlockDocumentFile(document.Context().block.state);
    if (!TargetAccepted(target, questions)) {
        KeepOwnLock(document, own);
        return false;
    }
    return true;
}

// Writes the plan's file and puts it in place; false (the document's lock taken again, one box
// shown) when that failed.
bool WriteAndPlace(Document& document, const std::string& own, const SavePlan& plan,
                   DocumentQuestions& questions, const SaveSettings& settings) {
    files::RemoveKilledSaveFiles(plan.placed);
    std::string warning;
    int failure = 0;
    const int16_t written = Write(plan, document, settings, warning, failure);
    if (written != files::DrawingWritten) {
        KeepOwnLock(document, own);
        // A writer that named what stopped it says so below the message; a file whose access
        // cannot be kept is refused with that alone, whatever file of the save it was.
        const bool named = !warning.empty() && failure != platform::AccessNotKeptError;
        questions.ShowMessage(files::WriteFailureMessage(plan.target, written, failure) +
                              (named ? "\n" + warning : ""));
        return false;
    }
    const Placement placed = plan.backup == BackupRoad::Rename
                                 ? PutInPlaceWithBackup(plan.writeName, plan.placed)
                                 : Placement::Placed;
    if (placed != Placement::Placed) {
        KeepOwnLock(document, own);
        if (placed == Placement::Overtaken) {
            questions.ShowMessage(files::WriteFailureMessage(plan.target, written, EAGAIN));
        } else {
            questions.ShowError(Text(settings::BackupRenameFailedText),
                                Text(settings::BackupErrorCaptionText));
        }
        return false;
    }
    if (plan.backup == BackupRoad::Drop) {
        std::error_code ignored;
        fs::remove(TildeName(plan.placed), ignored);
    }
    if (plan.writer == Writer::Native) {
        if (!settings.memoWritten) {
            files::CopyMemoFile(plan.target, own);
        }
        files::CopyCamSettingsFile(plan.target, own);
    }
    if (!warning.empty()) {
        questions.ShowMessage(warning);
    }
    return true;
}

// The questions before anything is touched: a type no writer takes, and the overwrite question.
// nullopt when the save stops.
std::optional<SavePlan> AskBeforeSave(SaveKind kind, const Target& target,
                                      DocumentQuestions& questions, const SaveSettings& settings) {
    SavePlan plan;
    plan.writer = WriterFor(target.path, kind);
    plan.target = target.path;
    plan.writeName = target.path;
    plan.displayedDataOnly = target.chosen && settings.displayedDataOnly;
    plan.typeId = target.typeId;
    if (plan.writer == Writer::None) {
        questions.ShowMessage(Text(settings::CannotSaveFormatText));
        return std::nullopt;
    }
    if ((kind != SaveKind::Save || settings.confirmOverwrite) && !settings.memoWritten &&
        files::CanOpenFile(target.path) &&
        !questions.AskYesNo(
            settings::FormatShellText(settings::OverwriteQuestionText, target.path.string()),
            settings::CutAtParenthesis(settings::ShellText(static_cast<int>(kind))))) {
        return std::nullopt;
    }
    return plan;
}

// The name and read-only tests of the target; false, the box shown, when it may not be written.
bool TargetWritable(const fs::path& target, DocumentQuestions& questions) {
    if (const std::optional<files::SaveRefusal> refusal = files::RefuseTargetFile(target)) {
        questions.ShowError(refusal->message, refusal->caption);
        return false;
    }
    return true;
}

// The backup's temporary name, held by a claim of its own, so that it is chosen before the save
// takes its lock; chosen again under the lock where the target had no file before (another save
// was placing its own). Where none is free the user reads that no backup is kept, and the drawing
// is written straight to the target.
void ChooseWriteName(SavePlan& plan, DocumentQuestions& questions, const SaveSettings& settings) {
    if (!settings.backup || plan.backup != BackupRoad::None || !NameTaken(plan.target)) {
        return;
    }
    std::string temporary = plan.placed.string();
    if (files::MakeUnderscoreBackupName(temporary, plan.claim) == 0) {
        plan.backup = BackupRoad::Rename;
        plan.writeName = temporary;
        return;
    }
    plan.backup = BackupRoad::Drop;
    questions.ShowError(Text(settings::NoBackupNameText), Text(settings::BackupErrorCaptionText));
}

// Takes the target's save lock; false, the refusal shown, while another save holds it.
bool TakeSaveLock(SavePlan& plan, DocumentQuestions& questions, const SaveSettings& settings) {
    if (plan.lock.Take(plan.placed, settings.saveLockWait) != platform::SaveLockState::Busy) {
        return true;
    }
    const files::SaveRefusal refusal = files::TargetHeldRefusal(plan.target);
    questions.ShowError(refusal.message, refusal.caption);
    return false;
}

// The save with its lock held: the document's own lock given up, the file written and put in
// place, and the document given its new file.
bool SaveLocked(Document& document, SaveKind kind, const std::string& own, const SavePlan& plan,
                DocumentQuestions& questions, const SaveSettings& settings) {
    if (!ClaimTarget(document, own, plan.target, questions) ||
        !WriteAndPlace(document, own, plan, questions, settings)) {
        return false;
    }
    if (kind == SaveKind::Export) {
        KeepOwnLock(document, own);
        return true;
    }
    document.SetPathName(plan.target, true, settings.fullPathTitle);
    document.SetNoFileLock(files::LockDocumentFile(plan.target, document.Context().block.state) ==
                           files::NoLockHandle);
    document.ClearModified();
    return true;
}

// Passes every question of a save on to the questions it was given; what a save asks differently
// at one of its stages overrides it.
class ForwardedQuestions : public DocumentQuestions {
public:
    explicit ForwardedQuestions(DocumentQuestions& questions) : m_questions(questions) {}

    SaveAnswer AskSaveChanges(std::string_view title) override {
        return m_questions.AskSaveChanges(title);
    }
    std::optional<fs::path> ChooseSavePath(int titleId, const fs::path& suggested) override {
        return m_questions.ChooseSavePath(titleId, suggested);
    }
    void ShowMessage(const std::string& text) override { m_questions.ShowMessage(text); }
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        return m_questions.AskYesNo(text, caption);
    }
    void ShowError(const std::string& text, const std::string& caption) override {
        m_questions.ShowError(text, caption);
    }
    void SendPromptMessage(int message, long argument) override {
        m_questions.SendPromptMessage(message, argument);
    }
    void SetSaveDocument(Document* document) override { m_questions.SetSaveDocument(document); }
    void TakeSaveDialogChoices(SaveSettings& settings) override {
        m_questions.TakeSaveDialogChoices(settings);
    }
    void RememberSaveFolder(SaveKind kind, const std::string& folder) override {
        m_questions.RememberSaveFolder(kind, folder);
    }

protected:
    DocumentQuestions& m_questions;
};

// Keeps the message boxes of a save until ShowKept, so that they are shown once the save has let
// its lock go.
class KeptBoxes : public ForwardedQuestions {
public:
    using ForwardedQuestions::ForwardedQuestions;

    void ShowMessage(const std::string& text) override { m_kept.push_back({text, std::nullopt}); }
    void ShowError(const std::string& text, const std::string& caption) override {
        m_kept.push_back({text, caption});
    }

    void ShowKept() {
        for (const Box& box : m_kept) {
            if (box.caption) {
                m_questions.ShowError(box.text, *box.caption);
            } else {
                m_questions.ShowMessage(box.text);
            }
        }
        m_kept.clear();
    }

private:
    struct Box {
        std::string text;
        std::optional<std::string> caption;
    };
    std::vector<Box> m_kept;
};

// Shows the wait cursor for as long as it lives, and lifts it while each box of the save waits
// for the user, so that the box shows its own pointer.
class WaitCursorQuestions : public ForwardedQuestions {
public:
    explicit WaitCursorQuestions(DocumentQuestions& questions) : ForwardedQuestions(questions) {}
    WaitCursorQuestions(const WaitCursorQuestions&) = delete;
    WaitCursorQuestions& operator=(const WaitCursorQuestions&) = delete;

    SaveAnswer AskSaveChanges(std::string_view title) override {
        return Lifted([&] { return ForwardedQuestions::AskSaveChanges(title); });
    }
    std::optional<fs::path> ChooseSavePath(int titleId, const fs::path& suggested) override {
        return Lifted([&] { return ForwardedQuestions::ChooseSavePath(titleId, suggested); });
    }
    void ShowMessage(const std::string& text) override {
        Lifted([&] { ForwardedQuestions::ShowMessage(text); });
    }
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        return Lifted([&] { return ForwardedQuestions::AskYesNo(text, caption); });
    }
    void ShowError(const std::string& text, const std::string& caption) override {
        Lifted([&] { ForwardedQuestions::ShowError(text, caption); });
    }

private:
    template <typename Box> std::invoke_result_t<Box> Lifted(Box box) {
        const model::LiftedWaitCursor lifted;
        return box();
    }

    model::WaitCursorScope m_wait;
};

// The save from the target's checks on, under the wait cursor: the read-only test, the temporary
// name, the folder stored for the next dialog and the foreign writer's question, then the lock,
// taken once no box is left to wait for the user; its file written and put in place, and the
// document given its new file. What it has to say once it holds its lock goes to boxes, which the
// caller shows after the plan, and with it the lock and the temporary name's claim, is let go on
// return.
bool SaveUnderWaitCursor(Document& document, SaveKind kind, const std::string& own, SavePlan plan,
                         DocumentQuestions& questions, KeptBoxes& boxes,
                         const SaveSettings& settings) {
    if (!TargetWritable(plan.target, questions)) {
        return false;
    }
    plan.placed = platform::ReplacementTarget(plan.target);
    ChooseWriteName(plan, questions, settings);
    questions.RememberSaveFolder(kind, platform::FolderOf(plan.target).string());
    if (!AcceptOwnFileEditedElsewhere(document, own, plan.target, questions) ||
        !TakeSaveLock(plan, questions, settings)) {
        return false;
    }
    ChooseWriteName(plan, boxes, settings);
    return SaveLocked(document, kind, own, plan, boxes, settings);
}

} // namespace

bool SaveDocument(Document& document, SaveKind kind, DocumentQuestions& questions,
                  const SaveSettings& given) {
    if (kind != SaveKind::Export && given.symbolSave && IsSymbolDocument(document)) {
        return given.symbolSave(document, kind);
    }
    SaveSettings settings = given;
    const std::string own = DocumentSavePath(document);
    const std::optional<Target> target = ChooseTarget(document, kind, own, questions, settings);
    if (!target) {
        return false;
    }
    std::optional<SavePlan> plan = AskBeforeSave(kind, *target, questions, settings);
    if (!plan) {
        return false;
    }
    WaitCursorQuestions waiting(questions);
    KeptBoxes boxes(waiting);
    const bool saved =
        SaveUnderWaitCursor(document, kind, own, std::move(*plan), waiting, boxes, settings);
    boxes.ShowKept();
    return saved;
}

std::string DocumentSavePath(const Document& document) {
    std::string path = document.Path().string();
    StripAutoSaveSuffix(path);
    return path == settings::ShellText(settings::UntitledText) ? std::string() : path;
}

bool ConfirmCloseDocument(Document& document, DocumentQuestions& questions,
                          const SaveSettings& settings) {
    if (!document.IsModified()) {
        return true;
    }
    switch (questions.AskSaveChanges(document.Title())) {
    case SaveAnswer::Yes:
        // An untitled document is saved as Save As: its dialog and its overwrite question.
        return SaveDocument(document,
                            DocumentSavePath(document).empty() ? SaveKind::SaveAs : SaveKind::Save,
                            questions, settings);
    case SaveAnswer::No:
        return true;
    case SaveAnswer::Cancel:
        break;
    }
    return false;
}

} // namespace shell
