#include "tests/fuzz/fuzz_file_input.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/model/document_context.h"
#include "platform/file_replacement.h"
#include "tests/tools/probe_formats.h"
#include "tests/tools/probe_session.h"

namespace fuzz {
namespace {

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "corvex-fuzz-XXXXXX").string();
        return std::filesystem::path(mkdtemp(pattern.data()) != nullptr ? pattern : ".");
    }();
    return folder;
}

void Read(probe::ProbeSession& session, const std::filesystem::path& path) {
    const probe::FileFormat* format = probe::FindFileFormat(path);
    if (format != nullptr && format->read != nullptr) {
        format->read(session, path);
        return;
    }
    probe::OpenForViewer(session, path);
    // The viewer's documents are gone: the session's drawing is the current one again, so that
    // the session frees it.
    model::LoadStateFromDocument(&session.Document());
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
    if (!path.empty()) {
        probe::ProbeSession session;
        Read(session, path);
    }
}

void ReadAsDxfR12(const uint8_t* data, size_t size) {
    const std::filesystem::path path = WriteInput(data, size, ".dxf");
    if (!path.empty()) {
        probe::ProbeSession session;
        session.UseDxfR12Reader();
        Read(session, path);
    }
}

} // namespace fuzz
