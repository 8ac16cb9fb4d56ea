#pragma once
// What becomes of the work file of a CAM output run: with file output it is copied onto the
// output file named by the settings "PctDirectory" and "PctName" of section "Directory" (during a
// preview, the preview file "PREVIEW.DAT" of the data folder, on which the viewer is started);
// otherwise it is handed to the outside output tool when that is installed, or spooled to the
// machine's printer driver. A run that was cancelled or failed hands nothing on.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "cam/command_generator.h"
#include "cam/command_stream.h"

namespace platform {
class ProgramLauncher;
}
namespace settings {
struct DirectorySettings;
}

namespace cam {

class CamMessageSink;

inline constexpr std::string_view PreviewFileName = "PREVIEW.DAT";

// "PctDirectory" and "PctName" joined.
std::filesystem::path OutputFilePath(const settings::DirectorySettings& directories);

// Copies the work file onto the output file through a temporary sibling, so an old output file
// stays whole until the copy is complete, then deletes the work file; false when the copy failed
// (the work file is kept then).
bool CopyWorkFileToOutput(const std::filesystem::path& workFile,
                          const std::filesystem::path& outputFile);

// A run's stream in the work file, copied onto the output file at the end when one is given.
class WorkFileDestination final : public CamOutputDestination {
public:
    WorkFileDestination(const std::filesystem::path& workFile,
                        std::optional<std::filesystem::path> outputFile);

    bool Create() override { return m_file.Create(); }
    CamCommandStream& Stream() override { return m_file; }
    bool Finish() override;
    void Abandon() override { m_file.Close(); }

private:
    CamWorkFile m_file;
    std::optional<std::filesystem::path> m_outputFile;
};

// The output file settings as they were before a preview.
struct SavedOutputFile {
    std::string folder;
    std::string name;
};

// Points the output file at the preview file of the data folder and deletes an old preview file;
// the settings as they were, for LaunchPreviewViewer to put back.
SavedOutputFile PreparePreviewFile(settings::DirectorySettings& directories,
                                   const std::filesystem::path& dataFolder);

// Starts the viewer on the preview file when the run wrote one, else shows that there is no data
// (string 26514); puts the saved output file settings back in every case. The viewer's process
// when it was started.
std::optional<pid_t> LaunchPreviewViewer(settings::DirectorySettings& directories,
                                         const SavedOutputFile& saved,
                                         const std::filesystem::path& dataFolder,
                                         platform::ProgramLauncher& launcher,
                                         CamMessageSink& messages);

// With file output, shows the output folder in the file manager; true when it was started.
bool ShowOutputFolder(bool fileOutput, const settings::DirectorySettings& directories,
                      platform::ProgramLauncher& launcher);

// True when the work file of the run goes on to the output tool or the spooler: a completed
// output (neither an estimate nor a preview) without file output, to the work-file port kind. A
// cancelled or failed run hands nothing to a machine.
bool HandsOverWorkFile(const CamJobParams& job, const CamRunResult& result);

// After a completed run without file output: starts the output tool on the work file when it is
// installed (without waiting), otherwise spools the work file (PrintTextFile).
void HandOverWorkFile(const std::filesystem::path& workFile, platform::ProgramLauncher& launcher,
                      CamMessageSink& messages);

// Command 1300: starts the vectorising tool; true when it was started.
bool StartVectorizingTool(platform::ProgramLauncher& launcher);

} // namespace cam
