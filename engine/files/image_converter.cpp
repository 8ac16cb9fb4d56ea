#include "engine/files/image_converter.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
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
// The converted bitmaps of one run each: "IMG" and six random characters.
constexpr std::string_view UniqueBitmapPattern = "IMGXXXXXX.BMP";
constexpr int UniqueBitmapSuffixLength = 4;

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

// Runs the converter from source to output and waits for it: false when the source is no regular
// file, the converter is missing or cannot start, or it was ended before it finished.
bool RunConverter(const ImageConverterSetup& setup, const std::string& source,
                  const fs::path& output) {
    if (!FileExists(source)) {
        return false;
    }
    platform::ProgramLauncher launcher(setup.programs);
    const std::array<std::string, 3> arguments = {source, output.string(),
                                                  std::string(ToBitmapWord)};
    const model::WaitCursorScope wait;
    const std::optional<pid_t> pid =
        launcher.Start(platform::OutsideProgram::ImageConverter, arguments);
    return pid && WaitForConverter(setup, launcher, *pid);
}

bool Convert(const ImageConverterSetup& setup, const std::string& source, const fs::path& output) {
    std::error_code error;
    fs::remove(output, error);
    return RunConverter(setup, source, output) && FileExists(output);
}

// A new empty file of a unique name in the folder, made so that no file of that name existed
// before (mode 0600); nullopt when none could be made. A folder that is not absolute would put
// the file wherever the program happens to run.
std::optional<fs::path> ReserveBitmapName(const fs::path& folder) {
    if (!folder.is_absolute()) {
        return std::nullopt;
    }
    std::string name = (folder / UniqueBitmapPattern).string();
    const int descriptor = ::mkstemps(name.data(), UniqueBitmapSuffixLength);
    if (descriptor < 0) {
        return std::nullopt;
    }
    ::close(descriptor);
    return fs::path(name);
}

bool HoldsBytes(const fs::path& path) {
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    return !error && size > 0 && FileExists(path);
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

std::optional<fs::path> ConvertImageToNewBmp(const ImageConverterSetup& setup,
                                             const std::string& source) {
    std::optional<fs::path> output = ReserveBitmapName(setup.dataFolder);
    if (!output) {
        return std::nullopt;
    }
    if (RunConverter(setup, source, *output) && HoldsBytes(*output)) {
        return output;
    }
    std::error_code error;
    fs::remove(*output, error);
    return std::nullopt;
}

} // namespace files
