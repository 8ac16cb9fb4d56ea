#pragma once
// Images the program cannot read itself (JPG) become a bitmap in the per-user data folder through
// the outside image converter: "TMP.BMP", or a file of a unique name of its own for each image.
// The converter is started with an argument vector, never through a shell, and only from the
// program's install folder (or an administrator's absolute path); it runs under the busy dialog,
// whose Cancel and a time limit end it.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/program_launcher.h"

namespace input {
class BusyDialogs;
}

namespace files {

inline constexpr std::string_view ConvertedBitmapName = "TMP.BMP";
// The converter's last argument: convert to a bitmap.
inline constexpr std::string_view ToBitmapWord = "TOBMP";
constexpr std::chrono::milliseconds ConverterTimeLimit{60000};

constexpr int16_t ImageConverted = 0;
constexpr int16_t ImageNotConverted = -1;
// The error box of a failed conversion: "ファイル操作中に異常が発生しました。..."
constexpr int FileOperationError = -9;

struct ImageConverterSetup {
    platform::OutsidePrograms programs; // where the converter is installed
    std::filesystem::path dataFolder;   // where "TMP.BMP" is written
    input::BusyDialogs* busy = nullptr; // the wait with Cancel; null: none shown
    std::chrono::milliseconds timeLimit = ConverterTimeLimit;
};

// True when path is a regular file that can be opened for reading.
bool FileExists(const std::filesystem::path& path);

// The bitmap the converter writes.
std::filesystem::path ConvertedBitmapPath(const std::filesystem::path& dataFolder);

// Deletes any old bitmap, runs the converter on source and waits for it: ImageConverted when the
// bitmap exists afterwards, ImageNotConverted when the source is no regular file, the converter
// is missing or cannot start, it was cancelled or ran out of time (it is then ended), or it wrote
// nothing. With report a failure also shows error -9.
int16_t RunImageConverter(const ImageConverterSetup& setup, const std::string& source, bool report);
// The same without the error box.
int16_t ConvertImageToBmp(const ImageConverterSetup& setup, const std::string& source);

// The bitmap of source in a file of its own: a new file of a unique name made exclusively in the
// data folder before the converter starts, so that neither another run nor another user can put
// their file in its place. Its path, or nullopt (and no file left) when RunImageConverter would
// fail, the data folder is not an absolute path or the converter left the file empty. The caller
// removes the file once it is read.
std::optional<std::filesystem::path> ConvertImageToNewBmp(const ImageConverterSetup& setup,
                                                          const std::string& source);

} // namespace files
