#include "engine/files/image_converter.h"

#include <unistd.h>

#include <array>
#include <thread>

#include "engine/input/busy_dialogs.h"
#include "engine/model/drawing_host.h"
#include "engine/model/view_update_sink.h"
#include "platform/regular_file.h"

namespace files {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds PollInterval{10};

// Waits for the converter to end: false when the user cancelled or the time ran out, and the
// converter was ended.
bool WaitForConverter(const ImageConverterSetup& setup, platform::ProgramLauncher& launcher,
                      pid_t pid) {
    const Clock::time_point deadline = Clock::now() + setup.timeLimit;
    input::SilentBusyDialogs silent;
    input::BusyDialogs& busy = setup.busy != nullptr ? *setup.busy : silent;
    busy.ShowBusyDialog();
    bool ended = false;
    while (!(ended = launcher.HasEnded(pid))) {
        if (busy.YieldToMessages() == 0 || Clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(PollInterval);
    }
    if (!ended) {
        launcher.Stop(pid);
    }
    busy.EndBusyDialog();
    return ended;
}

bool Convert(const ImageConverterSetup& setup, const std::string& source, const fs::path& output) {
    std::error_code error;
    fs::remove(output, error);
    if (!FileExists(source)) {
        return false;
    }
    platform::ProgramLauncher launcher(setup.programs);
    const std::array<std::string, 3> arguments = {source, output.string(),
                                                  std::string(ToBitmapWord)};
    model::ViewUpdateSink& views = model::ActiveViewUpdates();
    views.ShowWaitCursor();
    const std::optional<pid_t> pid =
        launcher.Start(platform::OutsideProgram::ImageConverter, arguments);
    const bool finished = pid && WaitForConverter(setup, launcher, *pid);
    views.RestoreCursor();
    return finished && FileExists(output);
}

} // namespace

bool FileExists(const fs::path& path) {
    const int descriptor = platform::OpenRegularFile(path);
    if (descriptor < 0) {
        return false;
    }
    ::close(descriptor);
    return true;
}

fs::path ConvertedBitmapPath(const fs::path& dataFolder) {
    return dataFolder / ConvertedBitmapName;
}

int16_t RunImageConverter(const ImageConverterSetup& setup, const std::string& source,
                          bool report) {
    if (Convert(setup, source, ConvertedBitmapPath(setup.dataFolder))) {
        return ImageConverted;
    }
    if (report) {
        model::ActiveDrawingHost().ShowErrorCode(FileOperationError);
    }
    return ImageNotConverted;
}

int16_t ConvertImageToBmp(const ImageConverterSetup& setup, const std::string& source) {
    return RunImageConverter(setup, source, false);
}

} // namespace files
