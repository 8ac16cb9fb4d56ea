/*
 * Carries a finished work file to where its run should end: an output file, the preview viewer, an
 * outside tool or the printer spooler. With an output file set, finishing the destination closes
 * the work file and then replaces the output file with a copy of it. A preview borrows the same
 * path: the directory settings are redirected before the run and restored once the viewer step is
 * over, so the two preview calls must be paired around the run. A run without file output leaves
 * its work file in place, and a separate test decides whether it is handed over.
 */
#include "cam/output_files.h"

#include <fstream>
#include <vector>

#include "cam/cam_output_ui.h"
#include "cam/cam_texts.h"
#include "cam/raw_spooler.h"
#include "engine/settings/shell_settings.h"
#include "platform/file_replacement.h"
#include "platform/program_launcher.h"

namespace cam {
namespace {

namespace fs = std::filesystem;

constexpr size_t CopyChunk = 1 << 16;

bool CanOpenFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return file.is_open();
}

// Copies in pieces of 65536 bytes, so a 70000-byte file takes two writes, of 65536 and 4464 bytes.
// The short last read sets the stream's fail state, which ends the loop only after its bytes are
// written.
bool CopyInto(std::ifstream& in, platform::FileReplacement& out) {
    std::vector<char> piece(CopyChunk);
    while (in) {
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        // Tests bad() alone because reaching the end of the file also sets failbit, which is no
        // error here.
        if (in.bad()) {
            return false;
        }
        if (!out.Write(std::string_view(piece.data(), static_cast<size_t>(in.gcount())))) {
            return false;
        }
    }
    return true;
}

} // namespace

fs::path OutputFilePath(const settings::DirectorySettings& directories) {
    return fs::path(directories.pct) / directories.pctName;
}

bool CopyWorkFileToOutput(const fs::path& workFile, const fs::path& outputFile) {
    std::ifstream in(workFile, std::ios::binary);
    if (!in) {
        return false;
    }
    platform::FileReplacement out(outputFile, platform::FileAccess::Shared);
    // Commit comes last, so a failed read or write returns before the output file is replaced.
    if (!out.IsOpen() || !CopyInto(in, out) || !out.Commit()) {
        return false;
    }
    in.close();
    // The copy is already committed, so failing to delete the work file does not change the
    // result.
    std::error_code ignored;
    fs::remove(workFile, ignored);
    return true;
}

WorkFileDestination::WorkFileDestination(const fs::path& workFile,
                                         std::optional<fs::path> outputFile)
    : m_file(workFile), m_outputFile(std::move(outputFile)) {}

// The copy reopens the work file by its path, so it must be closed first; a failed close leaves
// the output file alone. Without an output file, closing is all there is to do.
bool WorkFileDestination::Finish() {
    if (!m_file.Close()) {
        return false;
    }
    return !m_outputFile || CopyWorkFileToOutput(m_file.Path(), *m_outputFile);
}

SavedOutputFile PreparePreviewFile(settings::DirectorySettings& directories,
                                   const fs::path& dataFolder) {
    SavedOutputFile saved{directories.pct, directories.pctName};
    directories.pct = dataFolder.string();
    directories.pctName = PreviewFileName;
    std::error_code ignored;
    // Removed so that a file found after the run is taken as that run's output.
    fs::remove(dataFolder / PreviewFileName, ignored);
    return saved;
}

std::optional<pid_t> LaunchPreviewViewer(settings::DirectorySettings& directories,
                                         const SavedOutputFile& saved, const fs::path& dataFolder,
                                         platform::ProgramLauncher& launcher,
                                         CamMessageSink& messages) {
    std::optional<pid_t> started;
    const fs::path previewFile = dataFolder / PreviewFileName;
    // The settings still point at the preview file here, so they may be restored only after this
    // check.
    if (CanOpenFile(OutputFilePath(directories))) {
        const std::string argument = previewFile.string();
        started = launcher.Start(platform::OutsideProgram::Viewer, std::span(&argument, 1));
        if (!started) {
            messages.ShowMessage({ViewerMissingText, 0, std::string(CamText(ViewerMissingText)),
                                  CamMessageIcon::Warning});
        }
    } else {
        messages.ShowMessage(
            {NoPreviewDataId, 0, "表示するデータが見つかりません。", CamMessageIcon::Information});
    }
    directories.pct = saved.folder;
    directories.pctName = saved.name;
    return started;
}

bool ShowOutputFolder(bool fileOutput, const settings::DirectorySettings& directories,
                      platform::ProgramLauncher& launcher) {
    if (!fileOutput) {
        return false;
    }
    const std::string folder = directories.pct;
    return launcher.Start(platform::OutsideProgram::FolderViewer, std::span(&folder, 1))
        .has_value();
}

bool HandsOverWorkFile(const CamJobParams& job, const CamRunResult& result) {
    return result.status == CamRunDone && !job.estimateMode && !job.preview && !job.fileOutput &&
           job.machine.rsPrn == WorkFilePortKind;
}

void HandOverWorkFile(const fs::path& workFile, platform::ProgramLauncher& launcher,
                      CamMessageSink& messages) {
    if (launcher.Find(platform::OutsideProgram::OutputTool)) {
        const std::string argument = workFile.string();
        launcher.Start(platform::OutsideProgram::OutputTool, std::span(&argument, 1));
        return;
    }
    PrintTextFile(workFile, messages);
}

bool StartVectorizingTool(platform::ProgramLauncher& launcher) {
    return launcher.Start(platform::OutsideProgram::VectorizingTool, {}).has_value();
}

} // namespace cam
