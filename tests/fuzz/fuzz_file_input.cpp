#include "tests/fuzz/fuzz_file_input.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/file_replacement.h"
#include "tests/tools/probe_formats.h"
#include "tests/tools/probe_session.h"

namespace fuzz {
namespace {

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvex-fuzz-XXXXXX").string();
        return std::filesystem::path(mkdtemp(pattern.data()) != nullptr ? pattern : ".");
    }();
    return folder;
}

} // namespace

std::filesystem::path WriteInput(const uint8_t* data, size_t size, std::string_view extension) {
    const std::filesystem::path path = Folder() / ("input" + std::string(extension));
    const bool written = platform::ReplaceFileContents(
        path, {reinterpret_cast<const char*>(data), size}, platform::FileAccess::Private);
    return written ? path : std::filesystem::path();
}

void ReadAsFile(const uint8_t* data, size_t size, std::string_view extension) {
    const std::filesystem::path path = WriteInput(data, size, extension);
    if (path.empty()) {
        return;
    }
    // Other extensions than the main program's are read as the viewer reads NC programs.
    const probe::ReadFunction read = probe::FindViewerReader(path);
    probe::ProbeSession session;
    read(session, path);
}

} // namespace fuzz
