#include "shell/document_saving.h"

#include <system_error>

#include "cam/nc_export.h"
#include "engine/files/document_lock.h"
#include "engine/files/drawing_file.h"
#include "engine/files/file_types.h"
#include "engine/files/path_helpers.h"
#include "engine/files/preview_block.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_host.h"
#include "engine/model/drawing_state.h"
#include "engine/model/layer_display_table.h"
#include "engine/settings/dialog_texts.h"
#include "engine/settings/shell_texts.h"
#include "platform/file_replacement.h"
#include "shell/shell_document.h"

namespace shell {

namespace fs = std::filesystem;

namespace {

enum class Writer { Native, Dxf, Nc, None };

Writer WriterFor(const fs::path& path, SaveKind kind) {
    const std::string extension = files::GetUpperExtension(path.string());
    if (files::IsExtensionText(extension, files::DocumentExtensionText)) {
        return Writer::Native;
    }
    if (kind != SaveKind::Export) {
        return Writer::None;
    }
    if (files::IsExtensionText(extension, files::DxfExtensionText)) {
        return Writer::Dxf;
    }
    if (files::IsExtensionText(extension, files::NcOutputExtensionText)) {
        return Writer::Nc;
    }
    return Writer::None;
}

// The user's choice of file, a name without extension taking the drawing extension.
std::optional<fs::path> AskTargetPath(SaveKind kind, DocumentQuestions& questions,
                                      const fs::path& suggested) {
    std::optional<fs::path> chosen = questions.ChooseSavePath(static_cast<int>(kind), suggested);
    if (chosen && chosen->extension().empty()) {
        chosen->replace_extension(".vkt");
    }
    return chosen;
}

// "<path> は、書き込み禁止属性のファイルです。..."
std::string ReadOnlyMessage(const fs::path& target) {
    std::string text(settings::ShellText(settings::ReadOnlyTargetText));
    const size_t slot = text.find("%s");
    return text.substr(0, slot) + target.string() + text.substr(slot + 2);
}

// The file a save goes to: the document's own for a plain save of a named document, else the
// user's choice. A file that may not be written is refused with a message, and another name is
// asked for until the user gives one or cancels.
std::optional<fs::path> TargetPath(const Document& document, SaveKind kind,
                                   DocumentQuestions& questions) {
    const fs::path& own = document.Path();
    std::optional<fs::path> target;
    if (kind == SaveKind::Save && !own.empty() && !files::PathHasWildcard(own.string())) {
        target = own;
    } else {
        target =
            AskTargetPath(kind, questions,
                          own.empty() ? fs::path(document.Title()).replace_extension(".vkt") : own);
    }
    while (target && platform::IsReadOnlyFile(*target)) {
        questions.ShowMessage(ReadOnlyMessage(*target));
        target = AskTargetPath(kind, questions, *target);
    }
    return target;
}

// True when nobody else writes or holds the target.
bool TargetIsFree(const fs::path& target) {
    std::error_code error;
    if (!fs::exists(target, error)) {
        return !error;
    }
    model::DocumentState probe;
    const bool free = files::LockDocumentFile(target, probe) != files::NoLockHandle;
    files::UnlockDocumentFile(probe);
    return free;
}

// files::DrawingWritten, or the error code of the failure: the disk-full code where the native
// writer could tell, else the write-error code.
int16_t Write(Writer writer, const fs::path& target, Document& document,
              const SaveSettings& settings) {
    bool written = false;
    if (writer == Writer::Dxf) {
        const uint16_t mask =
            settings.displayedDataOnly ? model::LayerShown : model::LayerThirdFlag;
        written = exchange::WriteDxfR12(target.string(), mask, settings.displayedDataOnly,
                                        exchange::DxfTextOption::AsDrawn,
                                        settings.dxf) == exchange::DxfWriteDone;
    } else if (writer == Writer::Nc) {
        written = cam::ExportNcFile(target.string(),
                                    {settings.displayedDataOnly, settings.strokeTextLayout}) ==
                  cam::NcExportDone;
    } else {
        const fs::path previous = document.Path().empty() ? target : document.Path();
        const int16_t result = files::WriteDrawingWithPreview(
            target, previous, settings.displayedDataOnly, document.Cam());
        if (result == files::DrawingDiskFull) {
            return result;
        }
        written = result == files::DrawingWritten;
    }
    return written ? files::DrawingWritten : files::DrawingWriteFailed;
}

// The message of a write error code.
std::string WriteErrorMessage(int16_t code) {
    return std::string(settings::DialogText(settings::ErrorCodeTextId(code)));
}

// Takes the lock of the document's file again, or leaves it without one.
void Relock(Document& document, model::DocumentState& state) {
    if (document.Path().empty() || document.NoFileLock()) {
        return;
    }
    files::LockDocumentFile(document.Path(), state);
}

enum class SaveOutcome { InUse, Failed, Written };

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Failed;
    int16_t error = 0; // the write's error code when it failed
};

// The write itself, with the document's drawing loaded; messages come after, once the drawing
// is stored back.
SaveResult WriteTarget(Document& document, SaveKind kind, Writer writer, const fs::path& target,
                       const SaveSettings& settings) {
    model::DocumentStateScope scope(&document);
    model::DocumentState& state = model::GlobalDrawingState().document;
    // The document's own lock would refuse the test of its own file: it is given up for the time
    // of the save and taken again on the file the document has afterwards.
    files::UnlockDocumentFile(state);
    if (!TargetIsFree(target)) {
        Relock(document, state);
        return {SaveOutcome::InUse};
    }
    const int16_t written = Write(writer, target, document, settings);
    if (written != files::DrawingWritten) {
        Relock(document, state);
        return {SaveOutcome::Failed, written};
    }
    if (kind == SaveKind::Export) {
        Relock(document, state);
        return {SaveOutcome::Written};
    }
    document.SetPathName(target, true, settings.fullPathTitle);
    document.SetNoFileLock(files::LockDocumentFile(target, state) == files::NoLockHandle);
    return {SaveOutcome::Written};
}

} // namespace

bool SaveDocument(Document& document, SaveKind kind, DocumentQuestions& questions,
                  const SaveSettings& settings) {
    const std::optional<fs::path> target = TargetPath(document, kind, questions);
    if (!target) {
        return false;
    }
    const Writer writer = WriterFor(*target, kind);
    if (writer == Writer::None) {
        questions.ShowMessage(std::string(settings::ShellText(settings::CannotSaveFormatText)));
        return false;
    }
    const SaveResult result = WriteTarget(document, kind, writer, *target, settings);
    switch (result.outcome) {
    case SaveOutcome::InUse:
        questions.ShowMessage(std::string(settings::ShellText(settings::FileInUseText)));
        return false;
    case SaveOutcome::Failed:
        questions.ShowMessage(WriteErrorMessage(result.error));
        return false;
    case SaveOutcome::Written:
        break;
    }
    if (kind != SaveKind::Export) {
        document.ClearModified();
    }
    return true;
}

bool ConfirmCloseDocument(Document& document, DocumentQuestions& questions,
                          const SaveSettings& settings) {
    if (!document.IsModified()) {
        return true;
    }
    switch (questions.AskSaveChanges(document.Title())) {
    case SaveAnswer::Yes:
        return SaveDocument(document, SaveKind::Save, questions, settings);
    case SaveAnswer::No:
        return true;
    case SaveAnswer::Cancel:
        break;
    }
    return false;
}

} // namespace shell
